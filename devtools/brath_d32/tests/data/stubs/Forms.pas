{ A stub of the class library's Forms unit: the generated units only name it. }
unit Forms;

interface

implementation

end.
