// zwinst: installs the source-search add-in for one IDE generation (ZWINST_IDE_VERSION) from
// the folder the program lies in.
#include <zwinst/Setup.h>

#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <vcl/Forms.h>

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  Application->Initialize();
  Application->SetTitle("zwinst");
  try {
    RunInstaller(SetupTargetFor(ZWINST_IDE_VERSION), ExtractFilePath(GetProgramFileName()));
  } catch (Exception& e) {
    Application->ShowException(&e);
    return 1;
  }
  return 0;
}
