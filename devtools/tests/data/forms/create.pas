unit create;

interface

uses Classes, Controls, Forms;

type
  TForm2 = class(TForm)
    procedure FormCreate(Sender: TObject);
  end;

var
  Form2: TForm2;

implementation

procedure TForm2.FormCreate(Sender: TObject);

  procedure Local;
  begin
    if Tag = 0 then
    begin
      Tag := 1;
    end;
  end;

begin
  Local;
end;

end.
