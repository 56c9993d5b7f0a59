{ A stub of the class library's SysUtils unit: the generated units only name it. }
unit SysUtils;

interface

implementation

end.
