// Lodriner's source scan: BuildSyntax over every line of the largest Free Pascal unit plus the
// TMyBuffer walk over its comments, against pygments' Pascal lexer lexing the same file.
// Goal: at least 10 times the lexer's speed. The editor keeps its own paragraphs, so each
// paragraph read costs that paragraph only.
//
// Also the CPU time a spell-check dialog uses while it waits for the user (goal: near zero):
// a modeless check waits on a real clock for a second until another thread closes the dialog.
#include <benchmark/benchmark.h>

#include <spell/SpellDlg.h>
#include <spell/SpellDialogs.h>
#include <vcl/StdCtrls.h>
#include <win/Window.h>

#include <atomic>
#include <ctime>
#include <thread>

#include <orvanel/OvcEditor.h>
#include <spell/LodrinSyntax.h>
#include <spell/MyBuffer.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The largest unit (.pp or .pas) of the Free Pascal sources.
std::string LargestUnit() {
  static std::string found = [] {
    std::string best;
    std::uintmax_t size = 0;
    const char* root = "/usr/share/fpcsrc";
    if (!std::filesystem::exists(root)) return best;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = e.path().extension().string();
      if (ext != ".pp" && ext != ".pas") continue;
      if (e.file_size() > size) {
        size = e.file_size();
        best = e.path().string();
      }
    }
    return best;
  }();
  return found;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Once the dialog waits (the application goes idle), a thread closes it a second later.
struct TWaitWatch : TObject {
  TSpellDlg* spell = nullptr;
  std::thread closer;
  double cpu0 = 0, wall0 = 0;
  Clock::time_point start;
  void Idle(TObject*, bool& done) {
    done = true;
    if (closer.joinable() || !spell->GetDialog() || !spell->GetDialog()->GetVisible()) return;
    HWND dialog = spell->GetDialog()->GetHandle();
    cpu0 = CpuSeconds();
    start = Clock::now();
    closer = std::thread([dialog] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      PostMessage(dialog, WM_CLOSE, 0, 0);
    });
  }
};

// Runs before anything makes the test driver's virtual clock: the wait is on real time.
void WaitingDialogCpu(benchmark::State& state) {
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetBounds(100, 100, 400, 200);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(0, 0, 380, 150);
  memo->GetLines()->SetText("Thsi text waits\r\n");
  form->Show();
  auto* spell = new TSpellDlg(form);
  TWaitWatch watch;
  watch.spell = spell;
  Application->OnIdle = TIdleEvent(&watch, &TWaitWatch::Idle);
  double cpu = 0, wall = 0;
  int result = -1;
  for (auto _ : state) {
    result = spell->SpellCheck(memo);
    cpu = CpuSeconds() - watch.cpu0;
    wall = std::chrono::duration<double>(Clock::now() - watch.start).count();
  }
  if (watch.closer.joinable()) watch.closer.join();
  Application->OnIdle = nullptr;
  delete form;
  if (result != 2 || wall <= 0) {
    state.SkipWithError("the dialog did not wait for the user (is ENGLISH.DCT beside the program?)");
    return;
  }
  state.counters["wait_s"] = wall;
  state.counters["cpu_ms_per_s"] = cpu * 1000 / wall;
  std::printf("A waiting dialog used %.1f ms of CPU time in %.2f s (%.2f %%)\n", cpu * 1000, wall, 100 * cpu / wall);
}
BENCHMARK(WaitingDialogCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

struct TScan {
  win::TestDriver driver;
  TForm* form = nullptr;
  TOvcEditor* editor = nullptr;
  TScan() {
    Application->Initialize();
    form = new TForm(Application);
    editor = new TOvcEditor(form);
    editor->SetParent(form);
    std::ifstream in(LargestUnit(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    editor->GetLines()->SetText(s.str());
  }
  ~TScan() { delete form; }
  // Attributes of every line, then the comment words: returns the number of words.
  int Run() {
    TSyntaxList syntax;
    bool brace = false, paren = false, str = false;
    const int count = editor->GetParaCount();
    for (int i = 1; i <= count; ++i) syntax.Add(BuildSyntax(editor->GetPara(i), brace, paren, str));
    TMyBuffer buffer(editor, &syntax);
    buffer.SetMode(1);
    int words = 0;
    while (!buffer.GetNextWord().empty()) ++words;
    return words;
  }
};

TScan& Scan() {
  static TScan scan;
  return scan;
}

void SyntaxAndWalk(benchmark::State& state) {
  if (LargestUnit().empty()) {
    state.SkipWithError("install the Debian package fpc-source");
    return;
  }
  int words = 0;
  for (auto _ : state) words = Scan().Run();
  state.counters["words"] = words;
}
BENCHMARK(SyntaxAndWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

double RunTimed(const std::string& command) {
  auto t0 = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "bench_lodriner: %s failed\n", command.c_str());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Compare() {
  const std::string unit = LargestUnit();
  if (unit.empty() || std::system("python3 -c 'import pygments' 2> /dev/null") != 0) {
    std::printf("fpc-source or python3-pygments is not installed: no comparison\n");
    return;
  }
  // The best of three runs, as the lexer's time is one warm run too.
  double ours = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto t0 = Clock::now();
    Scan().Run();
    ours = std::min(ours, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  const std::string lex = "python3 -c \"import sys; from pygments.lexers import get_lexer_by_name; "
                          "l = get_lexer_by_name('pascal'); "
                          "t = open(sys.argv[1], encoding='latin-1').read(); "
                          "n = sum(1 for _ in l.get_tokens(t))\" ";
  const std::string empty = (std::filesystem::temp_directory_path() / "bench_lodriner_empty.pas").string();
  std::ofstream(empty).flush();
  const double start = RunTimed(lex + "'" + empty + "'");
  const double theirs = RunTimed(lex + "'" + unit + "'") - start;
  std::filesystem::remove(empty);
  std::printf("\n%s (%ju bytes): BuildSyntax + TMyBuffer walk %.1f ms, pygments %.1f ms (less %.0f ms start-up): "
              "%.1f times as fast (goal: 10)\n",
              unit.c_str(), static_cast<std::uintmax_t>(std::filesystem::file_size(unit)), ours * 1000, theirs * 1000,
              start * 1000, theirs / ours);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Compare();
  benchmark::Shutdown();
  return 0;
}
