{ Converts text form files to binary form files (.dfm) with Free Pascal's own
  ObjectTextToBinary. See mkforms.py. }
program mkforms;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  I: Integer;
  Source, Target: TFileStream;
begin
  for I := 1 to ParamCount do
  begin
    Source := TFileStream.Create(ParamStr(I), fmOpenRead);
    Target := TFileStream.Create(ChangeFileExt(ParamStr(I), '.dfm'), fmCreate);
    try
      ObjectTextToBinary(Source, Target);
    finally
      Target.Free;
      Source.Free;
    end;
  end;
end.
