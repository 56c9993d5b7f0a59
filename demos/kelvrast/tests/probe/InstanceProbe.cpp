// A small program for the single-instance tests: a project information with the title given,
// a main form, and a log of what happens to it (one line per event, appended to the file).
//   kelvrast_instance_probe LOG TITLE check|nocheck [minimised] [quit-when-shown]
// A first instance with "minimised" starts minimised and waits (up to 20 s) until it is
// restored and in the foreground; "quit-when-shown" ends once the main form was shown.
#include <kelvrast/ProjectInfo.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <win/Input.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string gLog;
void Log(const std::string& line) {
  if (FILE* f = std::fopen(gLog.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}
bool Has(int argc, char** argv, const char* word) {
  for (int i = 4; i < argc; ++i)
    if (std::strcmp(argv[i], word) == 0) return true;
  return false;
}
}  // namespace

struct TProbe : TObject {
  TForm* form = nullptr;
  bool minimised = false, quitWhenShown = false;
  int ticks = 0;
  void Found(TObject*) { Log("found"); }
  void Shown(TObject*) { Log("shown"); }
  void Tick(TObject*) {
    if (++ticks == 1) Log("running");
    if (quitWhenShown && form->GetVisible()) Application->Terminate();
    if (minimised && form->GetWindowState() == wsNormal && GetForegroundWindow() == form->GetHandle()) {
      Log("restored");
      Application->Terminate();
    }
    if (ticks > 1200) {  // a minute: only when the test that started it went wrong
      Log("timeout");
      Application->Terminate();
    }
  }
};

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  gLog = argv[1];
  TProbe probe;
  probe.minimised = Has(argc, argv, "minimised");
  probe.quitWhenShown = Has(argc, argv, "quit-when-shown");
  Application->Initialize();
  auto* info = new TProjectInfo(Application);
  info->Title = argv[2];
  info->InstanceCheck = std::strcmp(argv[3], "check") == 0;
  info->OnFoundInstance = TNotifyEvent(&probe, &TProbe::Found);
  info->LoadProjectInfo();
  Log(info->GetIsFirstInstance() ? "first" : "further");

  Application->CreateForm(&probe.form);
  probe.form->SetCaption("Probe");
  if (probe.minimised) probe.form->SetWindowState(wsMinimized);
  probe.form->OnShow = TNotifyEvent(&probe, &TProbe::Shown);
  auto* timer = new TTimer(probe.form);
  timer->SetInterval(50);
  timer->OnTimer = TNotifyEvent(&probe, &TProbe::Tick);
  Application->Run();
  Log("end");
  return 0;
}
