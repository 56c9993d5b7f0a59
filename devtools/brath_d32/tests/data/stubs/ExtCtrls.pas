{ A stub of the class library's ExtCtrls unit: only what the generated units use. }
unit ExtCtrls;

{$mode objfpc}{$H+}

interface

uses Classes, Controls;

type
  TPanel = class(TWinControl)
  public
    property Caption;
    property Color;
    property OnResize;
  end;

  TImage = class(TGraphicControl)
  end;

implementation

end.
