{ Converts text form files to binary form streams with Free Pascal's own
  ObjectTextToBinary, so the tests can check this library against another
  implementation of the format. See README.md. }
program mkfixtures;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  I: Integer;
  Source, Target: TFileStream;
begin
  for I := 1 to ParamCount do
  begin
    Source := TFileStream.Create(ParamStr(I), fmOpenRead);
    Target := TFileStream.Create(ChangeFileExt(ParamStr(I), '.bin'), fmCreate);
    try
      ObjectTextToBinary(Source, Target);
    finally
      Target.Free;
      Source.Free;
    end;
  end;
end.
