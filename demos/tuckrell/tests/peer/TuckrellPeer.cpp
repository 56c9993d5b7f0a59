// A copy of Tuckrell's window driven by a script, for the tests that run copies in other
// network namespaces. Arguments are steps, done in order:
//   item:N     choose receiver type N (0 local, 1 domain or computer, 2 primary domain)
//   name:X     type X into the "Domain or Computer name" edit
//   send:TEXT  type TEXT into "Text to send" and press "Send Text"
//   wait:MS    let the program run for MS milliseconds
//   lines:N    let the program run until its window shows N received lines
//   mark:FILE  make FILE, telling another copy that this one got here
//   await:FILE let the program run until FILE exists (another copy got to its mark)
// It prints "READY" once its window is up, then "LINE:<text>" for each received line and
// "DONE" at the end; "FAILED:<message>" when its window cannot be made, "TIMEOUT:<step>" when
// a step waited for a state that never came (a fault: the limit is a minute).
#include <tuckrell/TestTerm.h>

#include <rtl/Exceptions.h>
#include <rtl/Threads.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {
void RunFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    Application->ProcessMessages();
    CheckSynchronize(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Lets the program run until done(); false when a minute passed first.
bool RunUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    RunFor(20);
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  TTerminalForm* form = TTerminalForm::StartApplication(error);
  if (!form) {
    std::printf("FAILED:%s\n", error.c_str());
    return 1;
  }
  form->Show();
  RunFor(50);
  std::printf("READY\n");
  std::fflush(stdout);
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const std::size_t colon = step.find(':');
    const std::string kind = step.substr(0, colon), value = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (kind == "item") {
      form->ReceiverGroup->SetItemIndex(std::atoi(value.c_str()));
      form->ReceiverGroupClick(form->ReceiverGroup);
    } else if (kind == "name") {
      form->NameEdit->SetText(value);
    } else if (kind == "send") {
      form->TextEdit->SetText(value);
      form->SendButton->Click();
    } else if (kind == "wait") {
      RunFor(std::atoi(value.c_str()));
    } else if (kind == "mark") {
      std::FILE* f = std::fopen(value.c_str(), "w");
      if (f) std::fclose(f);
    } else if (kind == "lines" || kind == "await") {
      const int count = std::atoi(value.c_str());
      const bool came = RunUntil([&] {
        return kind == "lines" ? form->ReceivedMemo->GetLines()->GetCount() >= count : std::filesystem::exists(value);
      });
      if (!came) {
        std::printf("TIMEOUT:%s\n", step.c_str());
        break;
      }
    }
  }
  RunFor(50);
  TStrings* lines = form->ReceivedMemo->GetLines();
  for (int i = 0; i < lines->GetCount(); ++i) std::printf("LINE:%s\n", lines->Get(i).c_str());
  std::printf("DONE\n");
  std::fflush(stdout);
  return 0;
}
