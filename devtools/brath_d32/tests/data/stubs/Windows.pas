{ A stub of the class library's Windows unit: the generated units only name it. }
unit Windows;

interface

implementation

end.
