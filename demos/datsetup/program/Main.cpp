// datsetup from the command line: unpacks SETUP.DAT (beside the program, or the file given)
// into a target folder, showing the progress and the installer's closing message.
//
//   datsetup [TARGET-FOLDER [SETUP.DAT]]      default target: C:\DORVSOFT
#include <datsetup/SetupExtract.h>

#include <rtl/CodePage.h>
#include <rtl/Paths.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  std::string target = ParamCount() >= 1 ? ParamStr(1) : std::string("C:\\DORVSOFT");
  std::string data = ParamCount() >= 2 ? ParamStr(2)
                                       : ExcludeTrailingBackslash(ExtractFilePath(ParamStr(0))) + "\\SETUP.DAT";
  bool failed = false;
  std::string detail;
  std::string text = InstallSetupData(
      target, data, [](int percent) { std::fprintf(stderr, "\r%3d%%", percent); }, &failed, &detail);
  std::fprintf(stderr, "\n");
  if (failed && !detail.empty()) std::fprintf(stderr, "%s\n", AnsiToUtf8(detail).c_str());
  std::printf("%s\n", AnsiToUtf8(text).c_str());
  return failed ? 1 : 0;
}
