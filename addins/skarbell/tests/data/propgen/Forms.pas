{ A stand-in for the class library's Forms unit: Debian's Free Pascal has none. }
unit Forms;
interface
uses Classes;
type
  TForm = class(TComponent)
  end;
  TButton = class(TComponent)
  end;
implementation
end.
