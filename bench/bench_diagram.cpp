// The diagram box: one full repaint (background, grid, 1,000 styled vertices with a shape
// and a data text each, and 1,000 styled edges with arrowheads and labels) of a 1280 x 960
// box on the headless desktop. Goal: under 16 ms per repaint.
// The editor's components: the non-client paint of a form decorated by TkvForm with a
// 1024-pixel caption (goal: at most 1 ms), and the repaint of a flat toolbar button when the
// mouse enters it (goal: at most 0.2 ms).
#include <benchmark/benchmark.h>

#include "Scaling.h"

#include <diagram/QZDiagramBox.h>
#include <diagram/QZStyles.h>
#include <diagram/explbtn.h>
#include <diagram/kvForm.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class Texts : public TObject {
public:
  std::string Get(int id, const std::string&, TObject*) { return "N" + std::to_string(id); }
};

// A form with a style library ("Node" vertices, "Flow" edges) and a 1280 x 960 diagram box
// holding `count` vertices in rows of 40 and as many edges, each vertex joined to the one
// below it; one edge in ten has a label. Plain edges (without a style) where the text file is
// read, which carries styled edges not.
struct DiagramScene {
  explicit DiagramScene(int count, bool plainEdges = false) {
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(0, 0, 1300, 1000);
    library = new TQZStyleLibrary(form);
    library->SetName("Styles");
    library->OnGetData = {&texts, &Texts::Get};
    auto* vs = new TQZVertexStyle;
    vs->Name = "Node";
    vs->InitialWidth = 30;
    vs->InitialHeight = 20;
    auto* d = new TQZDrawItem;
    d->Shape = shRoundRect;
    d->HorzAlign = iaStretch;
    d->VertAlign = iaStretch;
    d->Brush->SetColor(0xFFE0C0);
    vs->DrawItems.push_back(d);
    auto* t = new TQZDataItem;
    t->Name = "id";
    t->HorzAlign = iaStretch;
    t->VertAlign = iaStretch;
    t->Brush->SetStyle(bsClear);
    vs->DataItems.push_back(t);
    library->AddVertexStyle(vs);
    auto* es = new TQZEdgeStyle;
    es->Name = "Flow";
    es->PenColor = 0x0000A0;
    library->AddEdgeStyle(es);
    box = new TQZDiagramBox(form);
    RegisterObjectClass(TQZVertex::Class());
    RegisterObjectClass(TQZEdge::Class());
    box->SetBounds(0, 0, 1280, 960);
    box->SetShowGrid(true);
    form->Show();
    const int cols = 40;
    std::vector<TQZVertex*> vertices;
    for (int i = 0; i < count; ++i) {
      auto* v = new TQZVertex({20 + (i % cols) * 32, 20 + (i / cols) * 38}, "Node", library);
      box->AddObject(v, mdReading);
      v->Id = i + 1;
      vertices.push_back(v);
    }
    for (int i = 0; i < count; ++i) {
      TQZVertex* a = vertices[i];
      TQZVertex* b = vertices[(i + cols) % vertices.size()];
      TQZCustomEdge* e = plainEdges ? new TQZCustomEdge(a, b, a->Centre(), b->Centre())
                                    : new TQZEdge(a, b, a->Centre(), b->Centre(), "Flow", library);
      e->Id = count + i + 1;
      if (i % 10 == 0) e->Label->Text = "e" + std::to_string(i);
      box->AddObject(e, mdReading);
    }
    box->MaxId = 2 * count;
  }
  ~DiagramScene() { delete form; }

  Texts texts;
  TForm* form = nullptr;
  TQZStyleLibrary* library = nullptr;
  TQZDiagramBox* box = nullptr;
};

void BM_DiagramRepaint(benchmark::State& state) {
  win::TestDriver driver(1400, 1000);
  DiagramScene scene(1000);  // 40 x 25 vertices
  driver.RunUntilIdle();
  for (auto _ : state) {
    scene.box->Repaint();
  }
}
BENCHMARK(BM_DiagramRepaint)->Unit(benchmark::kMillisecond);

// A diagram of 1,000 to 100,000 vertices and as many edges saved, then read back into the
// box from its binary file and from its text file (goal: linear in the objects read).
void DiagramRead(benchmark::State& state, bool text, const char* key) {
  win::TestDriver driver(1400, 1000);
  const int count = static_cast<int>(state.range(0));
  DiagramScene scene(count, text);
  char pattern[] = "/tmp/bench_diagram-XXXXXX";
  const std::string file = std::string(::mkdtemp(pattern)) + (text ? "/diagram.qzi" : "/diagram.qzf");
  if (text) scene.box->ExportText(file, scene.library);
  else scene.box->SaveToFile(file, scene.library);
  bench::ScalingClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    scene.box->Clear();
    state.ResumeTiming();
    clock.Start();
    if (text) scene.box->ImportText(file, scene.library);
    else scene.box->LoadFromFile(file, scene.library);
    clock.Stop();
  }
  if (scene.box->Vertices.size() != static_cast<size_t>(count)) state.SkipWithError("diagram not read whole");
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
  bench::ReportScaling(state, key, 2.0 * count, clock.Seconds());
}
void BM_DiagramLoadFile(benchmark::State& state) { DiagramRead(state, false, "load"); }
void BM_DiagramImportText(benchmark::State& state) { DiagramRead(state, true, "import"); }
BENCHMARK(BM_DiagramLoadFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagramImportText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A rubber band drawn round the whole diagram of 1,000 to 100,000 vertices (and as many edges
// with a bend each) selects every vertex and bend; then the selection is cleared (goal: linear
// in the objects selected).
void BM_DiagramSelectAll(benchmark::State& state) {
  win::TestDriver driver(1400, 1000);
  const int count = static_cast<int>(state.range(0));
  DiagramScene scene(count);
  for (TQZObject* e : scene.box->Edges) {
    auto* edge = static_cast<TQZCustomEdge*>(e);
    const TPoint a = edge->Handles.front()->Pos(), b = edge->Handles.back()->Pos();
    edge->InsertBend(TPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
  }
  const TRect all = scene.box->DiagramExtent();
  bench::ScalingClock clock;
  size_t selected = 0;
  for (auto _ : state) {
    clock.Start();
    scene.box->SelectInRect(all, false);
    selected = scene.box->Selection.size();
    scene.box->ClearSelection();
    clock.Stop();
  }
  if (selected != 2u * count) state.SkipWithError("not everything selected");
  bench::ReportScaling(state, "select", 2.0 * count, clock.Seconds());
}
BENCHMARK(BM_DiagramSelectAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DecoratedCaptionPaint(benchmark::State& state) {
  win::TestDriver driver(1280, 1000);
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 1024 + 2 * 4 + 70, 600);  // a caption text area of about 1024 pixels
  form->SetCaption("Style Library Editor - a library with a long name");
  auto* kv = new TkvForm(form);
  kv->SetItalicWords(3);
  kv->SetActiveBorder(kv3Raised);
  kv->SetActiveCaption(kv3Ridged);
  form->Show();
  driver.RunUntilIdle();
  for (auto _ : state) SendMessage(form->GetHandle(), WM_NCPAINT, 1, 0);
  delete form;
}
BENCHMARK(BM_DecoratedCaptionPaint)->Unit(benchmark::kMicrosecond);

void BM_ToolbarHoverRepaint(benchmark::State& state) {
  win::TestDriver driver(800, 600);
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 400, 200);
  auto* button = new TOfficeButton(form);
  button->SetParent(form);
  button->SetBounds(0, 0, 50, 40);
  TBitmap picture;
  picture.SetSize(16, 16);
  picture.GetCanvas()->GetBrush()->SetColor(clWhite);
  picture.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
  picture.GetCanvas()->GetBrush()->SetColor(clMaroon);
  picture.GetCanvas()->FillRect(TRect{3, 3, 13, 13});
  button->SetBitmap(&picture);
  button->SetWordWrap(true);
  button->SetCaption("Open Library");
  form->Show();
  driver.RunUntilIdle();
  bool inside = false;
  for (auto _ : state) {
    button->Perform(inside ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0);
    inside = !inside;
  }
  delete form;
}
BENCHMARK(BM_ToolbarHoverRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
