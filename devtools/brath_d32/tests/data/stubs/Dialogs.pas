{ A stub of the class library's Dialogs unit: the generated units only name it. }
unit Dialogs;

interface

implementation

end.
