// The diagram box: one full repaint (background, grid, 1,000 styled vertices with a shape
// and a data text each, and 1,000 styled edges with arrowheads and labels) of a 1280 x 960
// box on the headless desktop. Goal: under 16 ms per repaint.
// The editor's components: the non-client paint of a form decorated by TkvForm with a
// 1024-pixel caption (goal: at most 1 ms), and the repaint of a flat toolbar button when the
// mouse enters it (goal: at most 0.2 ms).
#include <benchmark/benchmark.h>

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
