{ A stub of the class library's StdCtrls unit: only what the generated units use. }
unit StdCtrls;

{$mode objfpc}{$H+}

interface

uses Classes, Controls;

type
  TButton = class(TWinControl)
  public
    property Caption;
  end;

  TLabel = class(TGraphicControl)
  public
    property Caption;
  end;

  TMemo = class(TWinControl)
  private
    FLines: TStrings;
  public
    property Lines: TStrings read FLines;
  end;

  TEdit = class(TWinControl)
  end;

implementation

end.
