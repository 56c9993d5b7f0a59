unit Shapes;

interface

uses Classes, Forms;

type
  TColorKind = (ckRed, ckGreen);
  TShapeEvent = procedure(Sender: TObject) of object;
  TShape = class;

  TShape = class(TPersistent)
  public
    procedure Draw;
  private
    FWidth: Integer;
    FDepth: Integer;
    function GetArea: Integer;
    property Area: Integer read GetArea;
  protected
    property Depth: Integer read FDepth write FDepth;
  end;

  TPlain = class(TPersistent)
  end;

  TFull = class(TPersistent)
  private
    FA: Integer;
    procedure DoIt;
  protected
    property PA: Integer read FA;
  public
    constructor Create;
  published
    property A: Integer read FA write FA;
  end;

  TForm1 = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

procedure TShape.Draw;
begin
end;

function TShape.GetArea: Integer;
begin
  Result := FWidth;
end;

procedure TFull.DoIt;
begin
end;

constructor TFull.Create;
begin
  inherited Create;
end;

procedure TForm1.Button1Click(Sender: TObject);
begin
end;

end.
