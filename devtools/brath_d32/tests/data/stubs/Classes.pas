{ A stub of the class library's Classes unit: only what the generated units use. }
unit Classes;

{$mode objfpc}{$H+}

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;

  TPersistent = class(TObject)
  end;

  TComponent = class(TPersistent)
  public
    constructor Create(AOwner: TComponent); virtual;
  end;

  TComponentClass = class of TComponent;

  TStrings = class(TPersistent)
  private
    function GetString(Index: Integer): string;
    procedure PutString(Index: Integer; const S: string);
  public
    property Strings[Index: Integer]: string read GetString write PutString; default;
  end;

  TCollectionItem = class(TPersistent)
  end;

procedure RegisterComponents(const Page: string; const ComponentClasses: array of TComponentClass);

implementation

constructor TComponent.Create(AOwner: TComponent);
begin
end;

function TStrings.GetString(Index: Integer): string;
begin
  Result := '';
end;

procedure TStrings.PutString(Index: Integer; const S: string);
begin
end;

procedure RegisterComponents(const Page: string; const ComponentClasses: array of TComponentClass);
begin
end;

end.
