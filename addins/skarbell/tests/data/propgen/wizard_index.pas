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
    function GetArea: Integer;
    property Area: Integer read GetArea;
  end;

  TPlain = class(TPersistent)
  end;

  TFull = class(TPersistent)
  private
    FA: Integer;
    procedure DoIt;
    function GetLeft(Index :Integer): Integer;
    procedure SetLeft(Index :Integer; Value: Integer);
  protected
    property PA: Integer read FA;
  public
    constructor Create;
  published
    property A: Integer read FA write FA;
    property Left: Integer index 0 read GetLeft write SetLeft;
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

function TFull.GetLeft(Index :Integer): Integer;
begin
  {Result := FLeft;}
  {Case Index of
    0: begin
      //Result := FLeft;
    end;
  end;}
end;

procedure TFull.SetLeft(Index :Integer; Value: Integer);
begin
  {FLeft := Value;}
  {Case Index of
    0: begin
      //FLeft := Value;
    end;
  end;}
end;

end.
