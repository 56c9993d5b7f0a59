{ A stub of the class library's Graphics unit: only what the generated units use. }
unit Graphics;

{$mode objfpc}{$H+}

interface

type
  TColor = -$7FFFFFFF - 1..$7FFFFFFF;

const
  clBtnFace = TColor($FF00000F);
  clWhite = TColor($FFFFFF);
  clBlack = TColor($000000);

implementation

end.
