// Tuckrell under a flood: the program's own window (headless, on the real clock, running its
// message loop) receives 10,000 mailslot lines a second for 20 s from another terminal; right
// after the flood that terminal sends one more line. Printed: how long after the flood's end
// that line is shown (painted; goal: under 2 s), how long posted messages waited for the loop
// during the flood (input and painting go on between batches), the lines shown and dropped,
// and the resident memory before and after.
// Options: --rate=N lines per second, --seconds=S.
#include <tuckrell/TestTerm.h>

#include <yarvick/Mailslot.h>

#include <net/Mailslot.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/Window.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Taken from the WM_APP range, which Windows leaves to applications, so it cannot be mistaken for
// a system message. It carries its posting time in lParam.
constexpr UINT kProbe = WM_APP + 7;

// Takes the number after the first line that starts with `field`: "VmRSS:   5120 kB" gives 5120,
// as atol skips the blanks and stops at the unit. Returns -1 if no line matches.
long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

// Steady time has an arbitrary start, so only differences mean anything; the threads all use this
// one clock, which makes their stamps comparable.
long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Lays out two 4-byte numbers, lowest byte first, then the text and a closing zero. The fixed
// number becomes 0D 10 0F 00, and sequence 258 becomes 02 01 00 00.
std::string TerminalMessage(std::uint32_t sequence, const std::string& text) {
  std::string m(8, '\0');
  for (int k = 0; k < 4; ++k) {
    m[std::size_t(k)] = static_cast<char>(0xF100Du >> (8 * k));
    m[std::size_t(4 + k)] = static_cast<char>(sequence >> (8 * k));
  }
  return m + text + '\0';
}

// Records how long the probes posted during the flood waited for the loop.
struct ProbeWatch : TObject {
  // Filled by the message loop on the main thread and read there after it ends, so it needs no
  // lock.
  std::vector<long long> waitsUs;
  void Message(TMsg& msg, bool& handled) {
    if (msg.message != kProbe) return;
    waitsUs.push_back(NowUs() - static_cast<long long>(msg.lParam));
    // Marks the probe as dealt with, so it is not passed on to the window.
    handled = true;
  }
};

}  // namespace

// Three threads take part: one writes the flood, one posts a probe about every 10 ms, and the main
// thread runs the message loop until the closing line is shown or time runs out. Both helpers are
// joined before the figures are worked out.
int main(int argc, char** argv) {
  int rate = 10000, seconds = 20;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The lower bound of 1 also catches text that atoi reads as 0, since the rate is a divisor
    // further down.
    if (a.rfind("--rate=", 0) == 0) rate = std::max(1, std::atoi(a.c_str() + 7));
    if (a.rfind("--seconds=", 0) == 0) seconds = std::max(1, std::atoi(a.c_str() + 10));
  }
  // The process id keeps runs at the same time out of each other's folders. The settings file and
  // the variables must be in place before the application starts.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("bench-tuckrell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "windows");
  std::ofstream(root / "windows" / "net.ini") << "[Mailslot]\nNetwork=0\n";
  setenv("COLLECTION_SETTINGS_ROOT", root.c_str(), 1);
  setenv("COLLECTION_HEADLESS", "1", 1);

  std::string error;
  TTerminalForm* form = TTerminalForm::StartApplication(error);
  if (!form) {
    std::fprintf(stderr, "cannot start the terminal (is another copy running?): %s\n", error.c_str());
    return 1;
  }
  form->Show();
  ProbeWatch probes;
  Application->OnMessage = TMessageEvent(&probes, &ProbeWatch::Message);
  // Lets the messages from start-up and showing the window run first, so they do not count in the
  // memory baseline.
  for (int i = 0; i < 20; ++i) Application->ProcessMessages();
  const long rssBefore = ResidentKb("VmRSS:");
  const HWND window = form->GetHandle();

  const int total = rate * seconds;
  std::atomic<bool> flooding{true};
  std::atomic<long long> floodEndUs{0};
  std::thread flood([&] {
    HANDLE slot = ::CreateFile(std::string("\\\\.\\mailslot\\") + TTerminalForm::TerminalMailslot, GENERIC_WRITE,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    auto next = Clock::now();
    // The time for ten lines: at 10,000 a second, 100,000 ns each, so 1 ms a batch. Sleeping after
    // every line would ask for waits too short to keep well.
    const auto step = std::chrono::nanoseconds(1000000000LL / rate * 10);
    for (int i = 1; i <= total; ++i) {
      std::string m = TerminalMessage(std::uint32_t(i), "flood line " + std::to_string(i) + " of the terminal test");
      DWORD written = 0;
      ::WriteFile(slot, m.data(), DWORD(m.size()), &written, nullptr);
      // Waits for an absolute time that advances by one step, so a late batch is made up for and
      // delays do not add up.
      if (i % 10 == 0) std::this_thread::sleep_until(next += step);
    }
    // Stored before the flag is cleared, so a main thread that sees the flood over also finds its
    // end time.
    floodEndUs = NowUs();
    flooding = false;
    std::string last = TerminalMessage(std::uint32_t(total + 1), "after the flood");
    DWORD written = 0;
    ::WriteFile(slot, last.data(), DWORD(last.size()), &written, nullptr);
    ::CloseHandle(slot);
  });
  std::thread prober([&] {
    while (flooding) {
      ::PostMessage(window, kProbe, 0, LPARAM(NowUs()));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  TStrings* lines = form->ReceivedMemo->GetLines();
  long long shownUs = 0;
  const auto giveUp = Clock::now() + std::chrono::seconds(seconds + 120);
  while (Clock::now() < giveUp) {
    Application->HandleMessage();
    if (flooding) continue;
    const int count = lines->GetCount();
    if (count > 0 && lines->Get(count - 1) == "after the flood") {
      // Paints at once, so that the time taken next includes the drawing.
      form->ReceivedMemo->Update();  // painted
      shownUs = NowUs();
      break;
    }
  }
  flood.join();
  prober.join();
  const long rssAfter = ResidentKb("VmRSS:");
  const long rssPeak = ResidentKb("VmHWM:");
  std::sort(probes.waitsUs.begin(), probes.waitsUs.end());
  auto at = [&](double q) {
    // Picks from the sorted waits by rounding the position down: with 2,000 probes the median is
    // index 999, the 99th percentile 1979 and the longest 1999. Dividing by 1000 turns
    // microseconds into milliseconds; no probes gives 0.
    return probes.waitsUs.empty() ? 0.0 : probes.waitsUs[std::size_t(q * double(probes.waitsUs.size() - 1))] / 1000.0;
  };
  // Read while the form exists, since the handle comes from its server.
  const DWORD dropped = net::MailslotDroppedCount(form->Terminal->GetServer()->GetHandle());
  std::printf("flood: %d lines at %d a second for %d s\n", total, rate, seconds);
  if (shownUs)
    std::printf("line after the flood shown %.3f s after the flood's end (goal: under 2 s)\n",
                double(shownUs - floodEndUs) / 1e6);
  else
    std::printf("line after the flood NOT shown within %d s\n", seconds + 120);
  std::printf("posted messages during the flood waited: median %.2f ms, 99th %.2f ms, longest %.2f ms (%zu probes)\n",
              at(0.5), at(0.99), at(1.0), probes.waitsUs.size());
  std::printf("memo lines %d, dropped by the mailslot %u\n", lines->GetCount(), unsigned(dropped));
  std::printf("resident memory: before %ld kB, after %ld kB, peak %ld kB\n", rssBefore, rssAfter, rssPeak);
  delete form;
  std::filesystem::remove_all(root);
  // Success means that the closing line appeared before the time limit; the 2 s goal is only
  // printed.
  return shownUs ? 0 : 1;
}
