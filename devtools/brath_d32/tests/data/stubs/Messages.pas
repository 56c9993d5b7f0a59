{ A stub of the class library's Messages unit: the generated units only name it. }
unit Messages;

interface

implementation

end.
