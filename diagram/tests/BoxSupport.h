// The fixture of the diagram box tests: a clean headless desktop on virtual time, a
// temporary settings root, a form holding a diagram box with an edit actor and a style
// library, and helpers that build small diagrams.
#pragma once
#include <gtest/gtest.h>

#include <diagram/QZDiagramBox.h>
#include <diagram/QZStyles.h>
#include <gdi/Graphics.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <memory>
#include <string>

class DiagramBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("diagram");
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    RegisterObjectClass(TQZVertex::Class());
    RegisterObjectClass(TQZEdge::Class());
    form = new TForm(Application);
    form->SetBounds(50, 50, 640, 480);
    form->SetCaption("Diagram");
    library = new TQZStyleLibrary(form);
    library->SetName("Library1");
    box = new TQZDiagramBox(form);
    box->SetName("Box1");
    box->SetBounds(0, 0, 600, 400);
    box->SetColor(clWhite);
    box->SetBevelOuter(bvNone);
    actor = new TQZEditActor(form);
    box->SetActor(actor);
    form->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
    root_.reset();
  }
  win::TestDriver& D() { return *driver_; }
  std::string Work() const { return root_->Work(); }

  // A styled vertex style "Node" (a filled rounded rectangle with a title text) and an edge
  // style "Flow" with both arrows.
  void AddStyles() {
    auto* s = new TQZVertexStyle;
    s->Name = "Node";
    s->InitialWidth = 120;
    s->InitialHeight = 60;
    auto* d = new TQZDrawItem;
    d->Shape = shRoundRect;
    d->HorzAlign = iaStretch;
    d->VertAlign = iaStretch;
    d->Brush->SetColor(RGB(200, 230, 255));
    d->Pen->SetColor(RGB(0, 0, 160));
    d->Pen->SetWidth(2);
    s->DrawItems.push_back(d);
    auto* t = new TQZDataItem;
    t->Name = "title";
    t->HorzAlign = iaCenter;
    t->VertAlign = iaCenter;
    t->Width = 80;
    t->Height = 20;
    t->Brush->SetStyle(bsClear);
    s->DataItems.push_back(t);
    library->AddVertexStyle(s);
    auto* e = new TQZEdgeStyle;
    e->Name = "Flow";
    e->PenColor = RGB(160, 0, 0);
    e->PenWidth = 2;
    e->SourceArrow = true;
    library->AddEdgeStyle(e);
  }

  TQZVertex* AddVertex(TPoint p, const std::string& style = "Node") {
    auto* v = new TQZVertex(p, style, library);
    box->AddObject(v, mdInteractive);
    return v;
  }
  TQZEdge* AddEdge(TQZVertex* a, TQZVertex* b, const std::string& style = "Flow") {
    auto* e = new TQZEdge(a, b, a->Centre(), b->Centre(), style, library);
    box->AddObject(e, mdInteractive);
    return e;
  }
  // A client point of the box for a model point at the box's scale.
  TPoint At(TPoint model) { return TPoint{Scaled(model.x, box->GetScale()), Scaled(model.y, box->GetScale())}; }
  void Drag(TPoint fromModel, TPoint toModel, UINT shift = 0) {
    TPoint a = At(fromModel), b = At(toModel);
    if (shift) D().KeyDown(VK_SHIFT);
    D().Drag(box->GetHandle(), a, b);
    if (shift) D().KeyUp(VK_SHIFT);
  }
  void Click(TPoint model, int button = VK_LBUTTON, UINT shift = 0) {
    TPoint a = At(model);
    D().Click(box->GetHandle(), a.x, a.y, button, shift);
  }
  COLORREF Pixel(int x, int y) { return D().ClientPixel(box->GetHandle(), x, y); }

  TForm* form = nullptr;
  TQZStyleLibrary* library = nullptr;
  TQZDiagramBox* box = nullptr;
  TQZEditActor* actor = nullptr;

private:
  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
};
