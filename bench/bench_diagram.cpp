// The diagram box: one full repaint (background, grid, 1,000 styled vertices with a shape
// and a data text each, and 1,000 styled edges with arrowheads and labels) of a 1280 x 960
// box on the headless desktop. Goal: under 16 ms per repaint.
#include <benchmark/benchmark.h>

#include <diagram/QZDiagramBox.h>
#include <diagram/QZStyles.h>
#include <gdi/Graphics.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <string>

namespace {

class Texts : public TObject {
public:
  std::string Get(int id, const std::string&, TObject*) { return "N" + std::to_string(id); }
};

void BM_DiagramRepaint(benchmark::State& state) {
  win::TestDriver driver(1400, 1000);
  Application->Initialize();
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 1300, 1000);
  Texts texts;
  auto* library = new TQZStyleLibrary(form);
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
  auto* box = new TQZDiagramBox(form);
  box->SetBounds(0, 0, 1280, 960);
  box->SetShowGrid(true);
  form->Show();
  const int cols = 40, rows = 25;  // 1,000 vertices
  std::vector<TQZVertex*> vertices;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      auto* v = new TQZVertex({20 + c * 32, 20 + r * 38}, "Node", library);
      box->AddObject(v, mdReading);
      v->Id = r * cols + c + 1;
      vertices.push_back(v);
    }
  for (int i = 0; i < 1000; ++i) {
    TQZVertex* a = vertices[i];
    TQZVertex* b = vertices[(i + cols) % vertices.size()];
    auto* e = new TQZEdge(a, b, a->Centre(), b->Centre(), "Flow", library);
    if (i % 10 == 0) e->Label->Text = "e" + std::to_string(i);
    box->AddObject(e, mdReading);
  }
  driver.RunUntilIdle();
  for (auto _ : state) {
    box->Repaint();
  }
  delete form;
}
BENCHMARK(BM_DiagramRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
