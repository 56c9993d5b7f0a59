{ Created by Brathwick version 1.00 }
{ A panel component made from a form unit: edit it as your own code }
unit MyPanel;

interface

uses
  ExtCtrls,
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ComCtrls;

type
TMyPanel = class( TPanel )      { declare class }
    Panel1: TPanel;
    Button1: TButton;
    Memo1: TMemo;
    HeaderControl1: THeaderControl;
    Image1: TImage;
    Label1: TLabel;
    procedure Button1Click(Sender: TObject);
    procedure FormResize(Sender: TObject);
  private
    {declare property access methods}
    procedure setButton1_Caption( nv: TCaption);
    function getButton1_Caption: TCaption;
    procedure setMemo1_Left( nv: Integer);
    function getMemo1_Left: Integer;
    procedure CreateWnd; override;
    { Private declarations: Form1 is not touched in here }
  public
      constructor Create(AOwner:TComponent);override;
    { Public declarations }
  published
    {published properties }
    property Button1_Caption : TCaption read getButton1_Caption write setButton1_Caption;
    property Memo1_Left : Integer read getMemo1_Left write setMemo1_Left;
    property Color;
  end;



procedure Register;
implementation



{ register the component }
procedure Register;
begin
RegisterComponents('Samples',[TMyPanel]);
end;

procedure TMyPanel.CreateWnd;
begin
inherited CreateWnd; {Call inherited first}
  {set property Lines.Strings of Memo1 }
  Memo1.Lines.Strings[0] := 'Memo1';
  Memo1.Lines.Strings[1] := 'Don''t panic';
  {set property Sections of HeaderControl1 }
HeaderControl1.Sections.Add;
  HeaderControl1.Sections[0].Text := 'Name';
  HeaderControl1.Sections[0].Width := 100;
HeaderControl1.Sections.Add;
  HeaderControl1.Sections[1].Text := 'Size';
  HeaderControl1.Sections[1].Width := 7000;
  FormResize(Self);
end;

constructor TMyPanel.Create(AOwner:TComponent);
begin
inherited Create(AOwner); {call inherited creator first }

 {setting properties for component  }
  Caption := 'Form1';
  Color := clBtnFace;
  Left := 200;
  Top := -8;
  Width := 400;
  Height := 300;
  OnResize := FormResize;

  { Create Panel1 }
  Panel1 := TPanel.Create(Self);
  InsertControl( Panel1 );

 {setting properties for component Panel1 }
  Panel1.Caption := 'It''s a panel';
  Panel1.Left := 8;
  Panel1.Top := 8;
  Panel1.Width := 185;
  Panel1.Height := 41;

  { Create Button1 }
  Button1 := TButton.Create(Panel1);
  Panel1.InsertControl( Button1 );

 {setting properties for component Button1 }
  Button1.Caption := 'OK';
  Button1.Left := 8;
  Button1.Top := 8;
  Button1.Width := 75;
  Button1.Height := 25;
  Button1.TabOrder := 0;

  { Create Memo1 }
  Memo1 := TMemo.Create(Self);
  InsertControl( Memo1 );

 {setting properties for component Memo1 }
  Memo1.Left := 8;
  Memo1.Top := 56;
  Memo1.TabOrder := 1;

  { Create HeaderControl1 }
  HeaderControl1 := THeaderControl.Create(Self);
  InsertControl( HeaderControl1 );

 {setting properties for component HeaderControl1 }
  HeaderControl1.Left := 0;
  HeaderControl1.Width := 392;

  { Create Image1 }
  Image1 := TImage.Create(Self);
  InsertControl( Image1 );

 {setting properties for component Image1 }

  { Create Label1 }
  Label1 := TLabel.Create(Self);
  InsertControl( Label1 );

 {setting properties for component Label1 }
  Label1.Caption := 'After the picture';
  Label1.Anchors := [];

{ set published properties' default values }
Memo1_Left := 8;
end; {Create}

{ property access methods }
procedure TMyPanel.setButton1_Caption( nv: TCaption); {write method} 
begin
Button1.Caption := nv;
end;

function TMyPanel.getButton1_Caption:TCaption; {read method} 
begin
Result := Button1.Caption;
end;

procedure TMyPanel.setMemo1_Left( nv: Integer); {write method} 
begin
Memo1.Left := nv;
end;

function TMyPanel.getMemo1_Left:Integer; {read method} 
begin
Result := Memo1.Left;
end;


procedure TMyPanel.Button1Click(Sender: TObject);
begin
  Caption := 'Form1 says it''s clicked';
end;

procedure TMyPanel.FormResize(Sender: TObject);
begin
  Memo1.Width := Width - 16; // TForm1 resized
end;

end.
