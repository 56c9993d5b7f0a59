// The object model: geometry helpers, hit tests, resizing under each resize mode, edge ends
// on vertices, bends, arrowheads, and ownership of handles, labels and data.
#include <gtest/gtest.h>

#include <diagram/QZObjects.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>

#include <memory>

namespace {

TEST(QZGeometry, RoundingScalingAndDistances) {
  EXPECT_EQ(QZRound(2.5L), 2);
  EXPECT_EQ(QZRound(3.5L), 4);
  EXPECT_EQ(QZRound(-2.5L), -2);
  EXPECT_EQ(Scaled(5, 50), 2);   // 2.5 to even
  EXPECT_EQ(Scaled(7, 50), 4);   // 3.5 to even
  EXPECT_EQ(Unscaled(3, 200), 2);  // 1.5 to even
  TPoint a{0, 0}, b{100, 0};
  struct Case {
    TPoint p;
    int d;
  } cases[] = {{{0, 0}, 999}, {{100, 0}, 999}, {{150, 0}, 999}, {{-1, 2}, 999},
               {{50, 3}, -3}, {{50, -3}, 3},  {{50, 4}, -4},   {{1, 0}, 0}};
  for (const Case& c : cases) EXPECT_EQ(SegmentDistance(c.p, a, b), c.d) << c.p.x << "," << c.p.y;
  EXPECT_EQ(SegmentDistance({5, 5}, {3, 3}, {3, 3}), 999);
  EXPECT_EQ(PerpendicularFoot({30, 7}, a, b), (TPoint{30, 0}));
  EXPECT_EQ(NormalizeRect({10, 20, 0, 5}), (TRect{0, 5, 10, 20}));
  EXPECT_TRUE(PointInRect({10, 20}, {0, 0, 10, 20}));
  EXPECT_TRUE(RectInRect({1, 1, 5, 5}, {1, 1, 5, 5}));
}

TEST(QZVertexModel, CreationHandlesAndHitTests) {
  TQZCustomVertex v({100, 100});
  EXPECT_EQ(v.BoundsRect(), (TRect{50, 75, 150, 125}));
  ASSERT_EQ(v.Handles.size(), 4u);
  EXPECT_EQ(v.Handles[2]->HandleKind, hkBottomRight);
  EXPECT_EQ(v.Handles[2]->Pos(), (TPoint{150, 125}));
  // The corner square wins over the vertex, selected or not.
  EXPECT_EQ(v.HitTest({52, 77}), v.Handles[0]);
  EXPECT_EQ(v.HitTest({100, 100}), &v);
  EXPECT_EQ(v.HitTest({200, 100}), nullptr);
}

TEST(QZVertexModel, ResizeModes) {
  TQZStyleLibrary lib(nullptr);
  for (auto [name, mode] : {std::pair{"free", rmFreeResize}, {"keep", rmKeepAspectRatio}, {"none", rmNoResize},
                            {"item", rmToFirstDrawItem}}) {
    auto* s = new TQZVertexStyle;
    s->Name = name;
    s->ResizeMode = mode;
    s->InitialWidth = 100;
    s->InitialHeight = 60;
    if (mode == rmToFirstDrawItem) {
      auto* d = new TQZDrawItem;
      d->Width = 70;
      d->Height = 40;
      s->DrawItems.push_back(d);
    }
    lib.AddVertexStyle(s);
  }
  struct Case {
    const char* style;
    int handle;  // index in Handles
    TPoint delta;
    TRect expect;
  } cases[] = {
      {"free", 0, {5, 7}, {5, 77, 100, 130}},
      {"free", 0, {95, 0}, {0, 70, 100, 130}},        // width would be 5: whole step refused
      {"free", 2, {-89, 0}, {0, 70, 11, 130}},         // width 11 is fine
      {"keep", 1, {5, 2}, {0, 65, 105, 130}},          // top-right (5, 2) moves by (5, -5)
      {"keep", 0, {2, 6}, {6, 76, 100, 130}},
      {"none", 2, {20, 20}, {0, 70, 100, 130}},
      {"item", 2, {20, 20}, {0, 70, 70, 110}},
  };
  for (const Case& c : cases) {
    TQZVertex v({50, 100}, c.style, &lib);
    if (std::string(c.style) != "item") {
      EXPECT_EQ(v.BoundsRect(), (TRect{0, 70, 100, 130})) << c.style;
    }
    v.Handles[c.handle]->MoveBy(c.delta);
    EXPECT_EQ(v.BoundsRect(), c.expect) << c.style << " " << c.handle;
    EXPECT_EQ(v.Handles[2]->Pos(), (TPoint{v.Right, v.Bottom}));
  }
  // An unknown style name keeps the 100 x 50 default.
  TQZVertex plain({0, 0}, "missing", &lib);
  EXPECT_EQ(plain.BoundsRect(), (TRect{-50, -25, 50, 25}));
}

struct TwoVertices {
  TQZStyleLibrary lib{nullptr};
  std::unique_ptr<TQZVertex> a, b;
  TwoVertices() {
    a = std::make_unique<TQZVertex>(TPoint{100, 100}, "", &lib);
    b = std::make_unique<TQZVertex>(TPoint{400, 100}, "", &lib);
  }
};

TEST(QZEdgeModel, EndsLandOnFacingSidesAndSlideAlongTheBorder) {
  TwoVertices t;
  auto e = std::make_unique<TQZEdge>(t.a.get(), t.b.get(), TPoint{100, 100}, TPoint{400, 100}, "", &t.lib);
  EXPECT_EQ(e->Handles.front()->Pos(), (TPoint{150, 100}));  // right side of a
  EXPECT_EQ(e->Handles.back()->Pos(), (TPoint{350, 100}));   // left side of b
  EXPECT_EQ(t.a->Style->AttachMode, amBorder);
  EXPECT_EQ(t.a->Adjacent.size(), 1u);
  EXPECT_EQ(e->Label->Anchor->Pos(), (TPoint{250, 100}));
  // Sliding the source end along the right side: x stays on the side.
  e->Handles.front()->MoveBy({-30, 10});
  EXPECT_EQ(e->Handles.front()->Pos(), (TPoint{150, 110}));
  e->Handles.front()->MoveBy({0, 40});  // beyond the bottom: y part refused
  EXPECT_EQ(e->Handles.front()->Pos(), (TPoint{150, 110}));
  // Moving a vertex takes the end with it.
  t.a->MoveBy({0, 5});
  EXPECT_EQ(e->Handles.front()->Pos(), (TPoint{150, 115}));
  // Destroying the edge takes its ends out of the vertices.
  e.reset();
  EXPECT_TRUE(t.a->Adjacent.empty());
  EXPECT_TRUE(t.b->Adjacent.empty());
}

TEST(QZEdgeModel, BendsStraightenAndLabels) {
  TwoVertices t;
  TQZEdge e(t.a.get(), t.b.get(), {100, 100}, {400, 100}, "", &t.lib);
  e.InsertBend({200, 102});
  ASSERT_EQ(e.Handles.size(), 3u);
  EXPECT_EQ(e.Handles[1]->Pos(), (TPoint{200, 100}));  // on the segment
  e.InsertBend({200, 150});                            // off every segment
  EXPECT_EQ(e.Handles.size(), 3u);
  e.Handles[1]->MoveBy({0, 40});
  EXPECT_EQ(e.Label->Anchor->Pos(), (TPoint{175, 120}));  // middle of the first segment
  e.InsertBend({275, 120});  // on the second segment (200, 140)-(350, 100)
  e.InsertBend({175, 120});  // on the first
  EXPECT_EQ(e.BendCount(), 3);
  e.Straighten();
  ASSERT_EQ(e.BendCount(), 1);
  EXPECT_EQ(e.Handles[1]->Pos(), (TPoint{150, 100}));  // (source X, target Y)
  // End handles are never deleted; a bend is.
  e.DeleteBend(e.Handles.front());
  EXPECT_EQ(e.Handles.size(), 3u);
  e.DeleteBend(e.Handles[1]);
  EXPECT_EQ(e.Handles.size(), 2u);
  e.CenterAnchor();
  // A label with text hits in its rectangle; empty text: only its point and anchor.
  EXPECT_EQ(e.HitTest({250, 100}), e.Label);  // the label's point, over its anchor
  EXPECT_EQ(e.HitTest({253, 100}), e.Label->Anchor);
  EXPECT_EQ(e.HitTest({200, 101}), &e);
  e.Label->MoveBy({0, -40});
  EXPECT_EQ(e.HitTest({250, 60}), e.Label);
  EXPECT_EQ(e.HitTest({252, 60}), nullptr);
}

TEST(QZEdgeModel, TargetArrowheadDrawnBackAlongTheLastSegment) {
  TwoVertices t;
  TQZEdge e(t.a.get(), t.b.get(), {100, 100}, {400, 100}, "", &t.lib);
  TBitmap bmp;
  bmp.SetWidth(500);
  bmp.SetHeight(200);
  TCanvas* c = bmp.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect({0, 0, 500, 200});
  e.Draw(c, 100, {0, 0}, false);
  // Tip at (350, 100); base corners at (340, 95) and (340, 105).
  EXPECT_EQ(t.b->ClipToBorder({150, 100}, {350, 100}), (TPoint{350, 100}));
  EXPECT_EQ(c->GetPixels(340, 95), clBlack);
  EXPECT_EQ(c->GetPixels(340, 105), clBlack);
  EXPECT_EQ(c->GetPixels(345, 100), clWhite);  // the head is filled white
  EXPECT_EQ(c->GetPixels(300, 100), clBlack);  // the line
  EXPECT_EQ(c->GetPixels(150, 95), clWhite);   // no source arrow by default
}

class Counted : public TQZDataObject {
public:
  explicit Counted(int* freed) : freed_(freed) {}
  ~Counted() override { ++*freed_; }
  void Save(TWriter*) override {}
  std::string DataClassName() const override { return "TCounted"; }

private:
  int* freed_;
};

TEST(QZVertexModel, DataObjectsAreFreedWithTheirVertex) {
  int freed = 0;
  {
    TQZVertex v({0, 0}, "", nullptr);
    v.SetData(new Counted(&freed));
    v.SetData(new Counted(&freed));  // replacing frees the old one
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);
}

}  // namespace
