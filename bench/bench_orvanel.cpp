// The editor pack's editor with 2,000 to 200,000 paragraphs: filling it through its Lines one
// paragraph at a time, and typing new paragraphs (Enter and a character) at its end; both
// cost per paragraph or keystroke independent of the paragraphs already there.
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <orvanel/OvcEditor.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <string>

namespace {

// Needs a TestDriver that already exists and outlives it: both benchmarks declare the driver
// first, so the form is deleted before the driver goes. The form owns the editor and frees it.
struct EditorScene {
  EditorScene() {
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(0, 0, 640, 480);
    editor = new TOvcEditor(form);
    editor->SetParent(form);
    editor->SetBounds(0, 0, 600, 440);
    form->Show();
  }
  ~EditorScene() { delete form; }
  TForm* form = nullptr;
  TOvcEditor* editor = nullptr;
};

std::string Paragraph(int i) { return "Paragraph " + std::to_string(i) + " of the text with some words in it"; }

void BM_OrvanelLinesAdd(benchmark::State& state) {
  win::TestDriver driver(800, 600);
  const int count = static_cast<int>(state.range(0));
  EditorScene scene;
  driver.RunUntilIdle();
  bench::ScalingClock clock;
  for (auto _ : state) {
    // Clearing the previous round's paragraphs is left out of the time, and each round again grows
    // the text from empty to count.
    scene.editor->GetLines()->Clear();
    clock.Start();
    for (int i = 0; i < count; ++i) scene.editor->GetLines()->Add(Paragraph(i));
    clock.Stop();
  }
  // A time for fewer paragraphs than were added would mean nothing, so a wrong count marks the run
  // as failed.
  if (scene.editor->GetParaCount() != count) state.SkipWithError("paragraphs lost");
  bench::ReportScaling(state, "add", count, clock.Seconds());
}
BENCHMARK(BM_OrvanelLinesAdd)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_OrvanelTypeParagraph(benchmark::State& state) {
  win::TestDriver driver(800, 600);
  const int count = static_cast<int>(state.range(0));
  EditorScene scene;
  std::string text;
  for (int i = 0; i < count; ++i) text += Paragraph(i) + "\r\n";
  scene.editor->GetLines()->SetText(text);
  driver.RunUntilIdle();
  scene.editor->SetFocus();
  // Paragraphs and columns count from 1, so length + 1 is just past the last character. With 2,000
  // paragraphs the last one, "Paragraph 1999 ...", has 48 characters and the caret goes to column
  // 49.
  scene.editor->SetCaretPosition(count, scene.editor->GetParaLength(count) + 1);
  driver.RunUntilIdle();
  bench::ScalingClock clock;
  // The work is 100 new paragraphs whatever the starting size, so this number and not count goes
  // to the report. The text is not reset between rounds and grows by what was typed.
  const int keys = 100;
  for (auto _ : state) {
    clock.Start();
    for (int i = 0; i < keys; ++i) driver.Type("\nx");
    // Inside the clock, so that work the keystrokes leave pending is paid for too.
    driver.RunUntilIdle();
    clock.Stop();
  }
  bench::ReportScaling(state, "type", keys, clock.Seconds());
}
BENCHMARK(BM_OrvanelTypeParagraph)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
