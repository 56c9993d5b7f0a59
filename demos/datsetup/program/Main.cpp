// datsetup: the installer. Without arguments it shows its full-screen form (headless without
// a display; COLLECTION_SCREENSHOT=file.png writes the screen when idle and ends). With
// arguments it works from the command line, showing the progress and the closing message:
//
//   datsetup [TARGET-FOLDER [SETUP.DAT]]      default target: C:\DORVSOFT
#include <datsetup/InstallerForm.h>
#include <datsetup/SetupExtract.h>

#include <rtl/CodePage.h>
#include <rtl/Paths.h>

#include <cstdio>
#include <string>

namespace {

int CommandLine() {
  std::string target = ParamStr(1);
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

}  // namespace

TInstallerForm* InstallerForm = nullptr;

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  if (ParamCount() >= 1) return CommandLine();
  TInstallerForm::RegisterFormClasses();
  Application->Initialize();
  Application->SetTitle("Brastin Setup");
  Application->CreateForm(&InstallerForm);
  Application->Run();
  return 0;
}
