{ Created by Brathwick version 1.00 }
{ A panel component made from a form unit: edit it as your own code }
unit Two;

interface

uses ExtCtrls, Classes, Controls, Forms;

type
TTwo = class( TPanel )      { declare class }
  public
      constructor Create(AOwner:TComponent);override;
  published
    {published properties }
  end;



procedure Register;
implementation

{ register the component }
procedure Register;
begin
RegisterComponents('Samples',[TTwo]);
end;

procedure TTwo.CreateWnd;
begin
inherited CreateWnd; {Call inherited first}
end;

constructor TTwo.Create(AOwner:TComponent);

  procedure Local;
  begin
    if Tag = 0 then
    begin
      Tag := 1;
    end;
  end;

begin
inherited Create(AOwner); {call inherited creator first }


 {setting properties for component  }
  Caption := 'Two';

  { Create Edit1 }
  Edit1 := TEdit.Create(Self);
  InsertControl( Edit1 );

 {setting properties for component Edit1 }

{ set published properties' default values }
  Local;
end;

{ property access methods }

end.
