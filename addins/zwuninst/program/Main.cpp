// zwuninst: removes the source-search add-in of one IDE generation (ZWINST_IDE_VERSION).
#include <zwinst/Setup.h>

#include <rtl/Exceptions.h>
#include <rtl/Paths.h>
#include <vcl/Forms.h>

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  Application->Initialize();
  Application->SetTitle("zwuninst");
  try {
    RunUninstaller(SetupTargetFor(ZWINST_IDE_VERSION));
  } catch (Exception& e) {
    Application->ShowException(&e);
    return 1;
  }
  return 0;
}
