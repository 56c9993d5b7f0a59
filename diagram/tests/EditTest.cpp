// Mouse editing through the headless desktop: select, move, resize under each resize mode,
// rubber band, inserting and deleting bends; screenshots of the box at several scales.
#include "BoxSupport.h"

#include <gdi/Canvas.h>
#include <gdi/Graphic.h>

#include <cstdlib>
#include <filesystem>

namespace {

class Clicks : public TObject {
public:
  int clicks = 0, rightClicks = 0;
  bool keepSelection = false;
  void Click(TQZObject*, TPoint, TQZSelMode&, bool& doDefaults) {
    ++clicks;
    if (keepSelection) doDefaults = false;
  }
  void RightClick(TQZObject*, TPoint, TQZSelMode&, bool&) { ++rightClicks; }
};

TEST_F(DiagramBoxTest, SelectAndMoveWithTheMouse) {
  AddStyles();
  TQZVertex* a = AddVertex({150, 150});
  TQZVertex* b = AddVertex({450, 150});
  TQZEdge* e = AddEdge(a, b);
  Clicks clicks;
  actor->OnClick = {&clicks, &Clicks::Click};
  actor->OnRightClick = {&clicks, &Clicks::RightClick};
  Click({150, 150});
  EXPECT_EQ(box->Selection, TQZObjectList{a});
  EXPECT_EQ(clicks.clicks, 1);
  EXPECT_EQ(actor->State, asIdle);
  // Shift adds.
  Click({450, 150}, VK_LBUTTON, win::ksShift);
  EXPECT_EQ(box->Selection.size(), 2u);
  // Dragging one of them moves both, with the edge ends.
  TPoint end = e->Handles.front()->Pos();
  Drag({150, 150}, {190, 180});
  EXPECT_EQ(a->BoundsRect(), (TRect{130, 150, 250, 210}));
  EXPECT_EQ(b->Left, 430);
  EXPECT_EQ(e->Handles.front()->Pos(), (TPoint{end.x + 40, end.y + 30}));
  // A handler that turns the defaults off keeps the selection.
  clicks.keepSelection = true;
  Click({190, 180});
  EXPECT_EQ(box->Selection.size(), 2u);
  clicks.keepSelection = false;
  // A right click on empty space clears the selection; with Shift it keeps it.
  Click({300, 350}, VK_RBUTTON, win::ksShift);
  EXPECT_EQ(box->Selection.size(), 2u);
  Click({300, 350}, VK_RBUTTON);
  EXPECT_TRUE(box->Selection.empty());
  EXPECT_EQ(clicks.rightClicks, 2);
}

TEST_F(DiagramBoxTest, ResizeByCornerHandlesInEachMode) {
  struct Case {
    TQZResizeMode mode;
    TPoint drag;  // of the bottom-right corner
    TRect expect;
  } cases[] = {
      {rmFreeResize, {30, 10}, {100, 100, 230, 170}},
      {rmKeepAspectRatio, {30, 10}, {100, 100, 230, 190}},
      {rmNoResize, {30, 10}, {100, 100, 200, 160}},
      {rmToFirstDrawItem, {30, 10}, {100, 100, 150, 130}},
  };
  int i = 0;
  for (const Case& c : cases) {
    auto* s = new TQZVertexStyle;
    s->Name = "S" + std::to_string(i++);
    s->ResizeMode = c.mode;
    s->InitialWidth = 100;
    s->InitialHeight = 60;
    auto* d = new TQZDrawItem;
    d->Width = 50;
    d->Height = 30;
    d->HorzAlign = iaStretch;
    d->VertAlign = iaStretch;
    s->DrawItems.push_back(d);
    library->AddVertexStyle(s);
    box->Clear();
    TQZVertex* v = AddVertex({150, 130}, s->Name);
    TPoint corner{v->Right, v->Bottom};
    Drag(corner, {corner.x + c.drag.x, corner.y + c.drag.y});
    EXPECT_EQ(v->BoundsRect(), c.expect) << int(c.mode);
    EXPECT_EQ(v->Handles[2]->Pos(), (TPoint{v->Right, v->Bottom}));
  }
}

TEST_F(DiagramBoxTest, RubberBandInsertAndDeleteBends) {
  AddStyles();
  TQZVertex* a = AddVertex({100, 100});
  TQZVertex* b = AddVertex({500, 100});
  TQZVertex* c = AddVertex({300, 300});
  TQZEdge* e = AddEdge(a, b);
  // A press on the unselected edge selects it; a second press enters bend insertion and the
  // release inserts a bend there.
  Click({250, 100});
  EXPECT_TRUE(e->Selected);
  Click({250, 101});
  ASSERT_EQ(e->BendCount(), 1);
  EXPECT_EQ(e->Handles[1]->Pos(), (TPoint{250, 100}));
  // Drag the bend down and right.
  Drag({250, 100}, {300, 160});
  EXPECT_EQ(e->Handles[1]->Pos(), (TPoint{300, 160}));
  // A rubber band around a and the bend selects both, not the edge or c.
  Drag({20, 50}, {320, 200});
  ASSERT_EQ(box->Selection.size(), 2u);
  EXPECT_EQ(box->Selection[0], a);
  EXPECT_EQ(box->Selection[1], e->Handles[1]);
  EXPECT_FALSE(c->Selected);
  // Add the edge with Shift, then delete the selected bend with the right button: the bend
  // leaves the selection as it is freed.
  ASSERT_EQ(box->ObjectAt({195, 115}), e);  // the first segment, away from the label anchor
  Click({195, 115}, VK_LBUTTON, win::ksShift);
  EXPECT_TRUE(e->Selected);
  TQZHandle* bend = e->Handles[1];
  EXPECT_TRUE(bend->Selected);
  Click({300, 160}, VK_RBUTTON);
  EXPECT_EQ(e->BendCount(), 0);
  for (TQZObject* o : box->Selection) EXPECT_NE(o, static_cast<TQZObject*>(bend));
  EXPECT_EQ(actor->Current, nullptr);
  // Moving and clearing the selection afterwards touch only live objects.
  Drag({100, 100}, {110, 100});
  box->ClearSelection();
  // End handles are never deleted.
  Click({250, 100});
  Click(e->Handles.front()->Pos(), VK_RBUTTON);
  EXPECT_EQ(e->Handles.size(), 2u);
}

TEST_F(DiagramBoxTest, ScreenshotsAtSeveralScales) {
  AddStyles();
  TQZVertex* a = AddVertex({150, 150});
  TQZVertex* b = AddVertex({450, 150});
  TQZEdge* e = AddEdge(a, b);
  e->Label->Text = "flow";
  box->SetShowGrid(true);
  box->SetGridColor(RGB(0, 200, 0));
  const char* keep = std::getenv("DIAGRAM_SCREENSHOT_DIR");
  for (int scale : {50, 100, 200}) {
    box->SetScale(scale);
    D().RunUntilIdle();
    std::string png = Work() + "/box-" + std::to_string(scale) + ".png";
    ASSERT_TRUE(D().SaveWindowPng(box->GetHandle(), png, true));
    if (keep) std::filesystem::copy_file(png, std::string(keep) + "/box-" + std::to_string(scale) + ".png",
                                         std::filesystem::copy_options::overwrite_existing);
    // The vertex fill at its centre, the background inside the box and the grid line.
    TPoint centre = At({150, 160});
    EXPECT_EQ(Pixel(centre.x, centre.y), RGB(200, 230, 255)) << scale;
    TPoint empty = At({230, 60});
    EXPECT_EQ(Pixel(empty.x + 3, empty.y + 3), RGB(255, 255, 255)) << scale;
    int gridY = Scaled(50, scale);
    EXPECT_EQ(Pixel(3, gridY), RGB(0, 200, 0)) << scale;
    // The edge line between the vertices, in the edge style's colour.
    TPoint mid = At({300, 150});
    EXPECT_EQ(Pixel(mid.x - Scaled(60, scale), mid.y), RGB(160, 0, 0)) << scale;
  }
  // The box's own bitmap export holds what the screen shows.
  std::string bmp = Work() + "/box.bmp";
  box->SaveAsBitmap(bmp);
  TBitmap back;
  back.LoadFromFile(bmp);
  EXPECT_EQ(back.GetWidth(), 600);
  TPoint centre = At({150, 160});
  EXPECT_EQ(back.GetCanvas()->GetPixels(centre.x, centre.y), TColor(RGB(200, 230, 255)));
}

}  // namespace

namespace {

TEST_F(DiagramBoxTest, CentredBackgroundPictureAndAutoSize) {
  box->SetBounds(0, 0, 400, 300);
  TBitmap picture;
  picture.SetWidth(100);
  picture.SetHeight(50);
  picture.GetCanvas()->GetBrush()->SetColor(RGB(255, 0, 0));
  picture.GetCanvas()->FillRect({0, 0, 100, 50});
  box->SetBitmap(&picture);
  box->SetCenterBitmap(true);
  box->SetScale(200);
  D().RunUntilIdle();
  EXPECT_EQ(Pixel(150, 125), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(349, 224), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(149, 125), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(350, 225), RGB(255, 255, 255));

  // AutoSize: the box grows to the diagram but never below its parent's size.
  box->SetScale(100);
  box->AutoSize = true;
  AddVertex({900, 700}, "");
  box->Invalidate();
  D().RunUntilIdle();
  EXPECT_EQ(box->GetWidth(), 950 + 10);
  EXPECT_EQ(box->GetHeight(), 725 + 10);
  box->Clear();
  box->Invalidate();
  D().RunUntilIdle();
  EXPECT_EQ(box->GetWidth(), form->GetWidth());
  EXPECT_EQ(box->GetHeight(), form->GetHeight());
}

}  // namespace

#include <vcl/Printers.h>

namespace {

class NodeTitles : public TObject {
public:
  std::string Get(int id, const std::string&, TObject*) { return "Node" + std::to_string(id); }
};

// A drag of a vertex, stopped with the button still down: with ImmediateRedraw the box is
// repainted at every move, so the vertex shows filled at its new place; without it only an
// outline moves and the vertex stays painted where it was until the release.
TEST_F(DiagramBoxTest, ImmediateRedrawRepaintsDuringTheDrag) {
  AddStyles();
  const COLORREF fill = RGB(200, 230, 255);
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "ImmediateRedraw" : "outlines");
    box->ImmediateRedraw = immediate;
    TQZVertex* v = AddVertex({150, 150});
    box->ClearSelection();
    D().RunUntilIdle();
    const TRect before = v->BoundsRect();
    const TPoint oldInside{before.left + 10, before.top + 30};
    ASSERT_EQ(Pixel(oldInside.x, oldInside.y), fill);
    D().MoveTo(box->GetHandle(), 150, 150);
    D().ButtonDown();
    for (int step = 1; step <= 4; ++step) D().MoveTo(box->GetHandle(), 150 + 50 * step, 150 + 25 * step);
    D().RunUntilIdle();
    ASSERT_EQ(actor->State, asMoving);
    const TRect moved = v->BoundsRect();
    EXPECT_EQ(moved.left, before.left + 200);
    const TPoint newInside{moved.left + 10, moved.top + 30};
    EXPECT_EQ(Pixel(newInside.x, newInside.y) == fill, immediate);
    EXPECT_EQ(Pixel(oldInside.x, oldInside.y) == fill, !immediate);
    D().ButtonUp();
    D().RunUntilIdle();
    // Every release repaints: the vertex is at its new place either way.
    EXPECT_EQ(Pixel(newInside.x, newInside.y), fill);
    EXPECT_NE(Pixel(oldInside.x, oldInside.y), fill);
    box->Clear();
    D().RunUntilIdle();
  }
}

// Printer-page lines: one black line per page edge that falls inside the box, where a page
// of the printer lands at the box's PrintScale; none without ShowPrinterPage.
TEST_F(DiagramBoxTest, PrinterPageLinesMarkThePageEdges) {
  box->SetPrintScale(400);  // a page is about a quarter of the screen's width in the model
  D().RunUntilIdle();
  const int pageWidth = Printer()->GetPageWidth(), pageHeight = Printer()->GetPageHeight();
  ASSERT_GT(pageWidth, 0);
  const double ratio = static_cast<double>(pageWidth) / Screen->GetWidth();
  const int k = static_cast<int>(ratio * 400 + 0.5);
  const int pageW = static_cast<int>(pageWidth * 100.0 / k + 0.5), pageH = static_cast<int>(pageHeight * 100.0 / k + 0.5);
  ASSERT_LT(pageW, 300);  // two vertical lines inside the 600 wide box
  ASSERT_LT(pageH, 400);  // one horizontal line inside the 400 high box
  auto blackColumns = [&](int y) {
    std::vector<int> xs;
    for (int x = 0; x < 600; ++x)
      if (Pixel(x, y) == clBlack) xs.push_back(x);
    return xs;
  };
  auto blackRows = [&](int x) {
    std::vector<int> ys;
    for (int y = 0; y < 400; ++y)
      if (Pixel(x, y) == clBlack) ys.push_back(y);
    return ys;
  };
  EXPECT_TRUE(blackColumns(10).empty());
  box->SetShowPrinterPage(true);
  D().RunUntilIdle();
  EXPECT_EQ(blackColumns(10), (std::vector<int>{pageW, 2 * pageW}));
  EXPECT_EQ(blackRows(10), (std::vector<int>{pageH}));
  // At 200 % the same pages are twice as far apart on screen.
  box->SetScale(200);
  D().RunUntilIdle();
  EXPECT_EQ(blackColumns(10), (std::vector<int>{2 * pageW}));
  box->SetShowPrinterPage(false);
  D().RunUntilIdle();
  EXPECT_TRUE(blackColumns(10).empty());
}

TEST_F(DiagramBoxTest, PrintsThroughThePdfPrinter) {
  AddStyles();
  NodeTitles titles;
  TQZVertex* a = AddVertex({150, 150});
  TQZVertex* b = AddVertex({450, 150});
  a->Style->OnGetData = {&titles, &NodeTitles::Get};
  b->Style->OnGetData = {&titles, &NodeTitles::Get};
  TQZEdge* e = AddEdge(a, b);
  e->Label->Text = "flow";
  TPrinter* p = Printer();
  p->SetTitle("Diagram print");
  p->BeginDoc();
  box->DrawObjects(p->GetCanvas(), true, box->Origin);
  p->EndDoc();
  ASSERT_EQ(p->GetPageCount(), 1);
  std::string file = p->GetFileName();
  int status = 0;
  std::string text = testing_support::RunCommand("pdftotext '" + file + "' -", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("flow"), std::string::npos) << text;
  EXPECT_NE(text.find("Node1"), std::string::npos) << text;
  EXPECT_NE(text.find("Node2"), std::string::npos) << text;
}

}  // namespace
