{ A stub of the class library's Controls unit: only what the generated units use. }
unit Controls;

{$mode objfpc}{$H+}

interface

uses Classes, Graphics;

type
  TCaption = string;
  TAnchorKind = (akLeft, akTop, akRight, akBottom);
  TAnchors = set of TAnchorKind;

  TControl = class(TComponent)
  private
    FLeft, FTop, FWidth, FHeight, FTabOrder: Integer;
    FCaption: TCaption;
    FColor: TColor;
    FAnchors: TAnchors;
    FOnResize: TNotifyEvent;
  protected
    property Caption: TCaption read FCaption write FCaption;
    property Color: TColor read FColor write FColor;
    property OnResize: TNotifyEvent read FOnResize write FOnResize;
  public
    property Left: Integer read FLeft write FLeft;
    property Top: Integer read FTop write FTop;
    property Width: Integer read FWidth write FWidth;
    property Height: Integer read FHeight write FHeight;
    property TabOrder: Integer read FTabOrder write FTabOrder;
    property Anchors: TAnchors read FAnchors write FAnchors;
  end;

  TWinControl = class(TControl)
  protected
    procedure CreateWnd; virtual;
  public
    procedure InsertControl(AControl: TControl);
  end;

  TGraphicControl = class(TControl)
  end;

implementation

procedure TWinControl.CreateWnd;
begin
end;

procedure TWinControl.InsertControl(AControl: TControl);
begin
end;

end.
