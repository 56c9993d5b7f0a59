// Regions: boolean operations against a pixel-grid oracle, result codes and queries.
#include <gdi/Objects.h>
#include <gdi/Region.h>
#include <gtest/gtest.h>

#include <bitset>
#include <functional>
#include <random>

namespace {

// Checks region arithmetic by working each result out twice: with the region code, and as a set of
// pixels in an N by N bitset, where the four modes are plain bit operations. GridOf brings regions
// and rectangles into that form. CheckBanded looks at the rectangle list itself, whose layout a
// pixel comparison cannot see. For uniting and for combining in place, Combine into a fresh region
// serves as a second reference. The random generators have fixed seeds, so a failing trial can be
// repeated.
constexpr int N = 40;
using Grid = std::bitset<N * N>;

// Asks Contains about each of the 1600 cells and sets bit y * N + x, so pixel (3, 2) is bit 83.
// Whatever lies outside 0 to 39 leaves no trace in the grid.
Grid GridOf(const gdi::Region& r) {
  Grid g;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x)
      if (r.Contains(x, y)) g.set(std::size_t(y * N + x));
  return g;
}

// The loops are clamped to the grid, so a rectangle from -2 to 42 sets no bit beyond it. Right and
// bottom are excluded, and an empty rectangle gives an empty grid.
Grid GridOf(const RECT& rc) {
  Grid g;
  for (int y = std::max(0, int(rc.top)); y < std::min(N, int(rc.bottom)); ++y)
    for (int x = std::max(0, int(rc.left)); x < std::min(N, int(rc.right)); ++x) g.set(std::size_t(y * N + x));
  return g;
}

// Every band keeps the invariants: sorted, disjoint, same top/bottom, bands not overlapping.
void CheckBanded(const gdi::Region& r) {
  const auto& rects = r.Rects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
    ASSERT_LT(rects[i].left, rects[i].right);
    ASSERT_LT(rects[i].top, rects[i].bottom);
    if (i == 0) continue;
    const RECT& a = rects[i - 1];
    const RECT& b = rects[i];
    // An equal top means the same band. Its rectangles must share the bottom and leave a gap
    // between them: 0 to 4 followed by 4 to 8 fails, because that has to be one rectangle from 0
    // to 8.
    if (a.top == b.top) {
      ASSERT_EQ(a.bottom, b.bottom);
      ASSERT_LT(a.right, b.left) << "touching rectangles in a band are merged";
    } else {
      // A band may begin exactly where the one above ends. Touching bands with equal spans pass
      // here; the rectangle counts in the uniting test cover their merging.
      ASSERT_LE(a.bottom, b.top);
    }
  }
}

}  // namespace

TEST(CoreRegion, CombineMatchesPixelOracle) {
  std::mt19937 rng(1234);
  // Both ends are included, so coordinates run from -2 to 42: rectangles can stick out of the
  // grid, and they are empty when two coordinates coincide.
  std::uniform_int_distribution<int> coord(-2, N + 2);
  auto randomRegion = [&](Grid& grid) {
    gdi::Region r;
    grid.reset();
    int count = 1 + int(rng() % 5);
    for (int i = 0; i < count; ++i) {
      int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
      RECT rc{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
      r.UniteRect(rc);
      grid |= GridOf(rc);
    }
    return r;
  };
  for (int trial = 0; trial < 300; ++trial) {
    Grid ga, gb;
    gdi::Region a = randomRegion(ga), b = randomRegion(gb);
    // The operand is checked before it is used, so that an error in UniteRect is not mistaken for
    // one in Combine.
    ASSERT_EQ(GridOf(a), ga);
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
      gdi::Region r;
      r.Combine(a, b, mode);
      Grid expected = mode == RGN_AND ? (ga & gb) : mode == RGN_OR ? (ga | gb) : mode == RGN_XOR ? (ga ^ gb) : (ga & ~gb);
      ASSERT_EQ(GridOf(r), expected) << "trial " << trial << " mode " << mode;
      CheckBanded(r);
    }
  }
}

TEST(CoreRegion, CombineRgnResultCodesAndBoxes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int result;
    RECT box;
    // One point inside the result and one outside. For OR, XOR and DIFF the outside point still
    // lies within the box, so a region that had kept only its box would fail.
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {7, 7}, {12, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.result) << c.mode;
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), c.result);
    EXPECT_EQ(box, c.box) << c.mode;
    EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
  }
  HRGN far = CreateRectRgn(50, 50, 60, 60);
  // No shared pixels is a success with an empty result, NULLREGION; a null source or an unknown
  // mode gives ERROR instead.
  EXPECT_EQ(CombineRgn(d, a, far, RGN_AND), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
  // A region combined with itself as destination.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  // This point belongs to b alone, so it shows that the union reached a although a was also being
  // read as a source.
  EXPECT_TRUE(PtInRegion(a, 14, 14));
  for (HRGN r : {a, b, d, far}) DeleteObject(r);
}

TEST(CoreRegion, QueriesOffsetsAndEquality) {
  HRGN a = CreateRectRgn(10, 20, 0, 0);  // corners in any order
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 10, 20}));
  EXPECT_FALSE(PtInRegion(a, 10, 5)) << "right edge excluded";
  EXPECT_EQ(OffsetRgn(a, 5, -5), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(a, 14, -5));
  // After the offset the region is {5, -5, 15, 15}. A rectangle starting at x = 15 meets only the
  // excluded right edge, while one starting at 14 shares a column.
  RECT touching{15, 0, 20, 5}, crossing{14, 0, 20, 5};
  EXPECT_FALSE(RectInRegion(a, &touching));
  EXPECT_TRUE(RectInRegion(a, &crossing));
  // The same set built two ways compares equal.
  HRGN u1 = CreateRectRgn(0, 0, 10, 5), u2 = CreateRectRgn(0, 5, 10, 10), whole = CreateRectRgn(0, 0, 10, 10);
  // The halves meet at y = 5 with the same span, so they must merge into one rectangle; otherwise
  // the result would be COMPLEXREGION.
  EXPECT_EQ(CombineRgn(u1, u1, u2, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(u1, whole));
  EXPECT_FALSE(EqualRgn(u1, a));
  EXPECT_FALSE(EqualRgn(u1, nullptr));
  for (HRGN r : {a, u1, u2, whole}) DeleteObject(r);
  // A deleted region handle is refused, not dereferenced.
  EXPECT_EQ(GetRgnBox(a, &box), ERROR);
}

TEST(CoreRegion, EllipseAndPolygonRegions) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 20, 10}));
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  // The middle row reaches the left edge of the box, while the corners tested next lie outside the
  // curve.
  EXPECT_TRUE(PtInRegion(e, 0, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_FALSE(PtInRegion(e, 19, 9));
  DeleteObject(e);

  // A five-pointed star: its centre is outside with ALTERNATE, inside with WINDING.
  POINT star[] = {{50, 0}, {80, 100}, {0, 40}, {100, 40}, {20, 100}};
  // Going left from (50, 55), a ray crosses edges near x = 33 and at x = 20, both running upwards.
  // Two crossings are an even count, so ALTERNATE leaves the point out; the winding number is 2,
  // so WINDING takes it in.
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), win = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 50, 55));
  EXPECT_TRUE(PtInRegion(win, 50, 55));
  // The top spike spans x = 47 to 53 at this height and is wound once, so it is filled even with
  // ALTERNATE.
  EXPECT_TRUE(PtInRegion(alt, 50, 10));
  DeleteObject(alt);
  DeleteObject(win);

  // A rectangle as polygon covers exactly the half-open box.
  POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  HRGN sq = CreatePolygonRgn(square, 4, ALTERNATE), rect = CreateRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(EqualRgn(sq, rect));
  DeleteObject(sq);
  DeleteObject(rect);
  // One point encloses no area, and no region is made, so there is nothing to delete.
  EXPECT_EQ(CreatePolygonRgn(square, 1, ALTERNATE), nullptr);
}

namespace {

// A region made by the general combination alone, rectangle by rectangle.
gdi::Region Combined(std::initializer_list<RECT> rects) {
  gdi::Region r;
  for (const RECT& rc : rects) {
    // The sum goes into a fresh region, so the destination is never one of the sources and the
    // reference stays independent of combining in place.
    gdi::Region sum;
    sum.Combine(r, gdi::Region(rc), RGN_OR);
    r = sum;
  }
  return r;
}

}  // namespace

// Uniting a region that lies below (added at the end, band by band) gives the very rectangles
// and box the general combination gives, touching bands with the same spans merged.
TEST(CoreRegion, UnitingBelowGivesTheGeneralResult) {
  // The counts are those after merging. In "several bands" the band of a and the first of b both
  // span 0 to 10 and join across y = 5, so 1 + 3 bands leave 3. In "overlapping the last band" the
  // cuts fall at y = 4 and y = 5, giving the rows 0 to 4, 4 to 5 and 5 to 9.
  struct Case {
    const char* what;
    gdi::Region a, b;
    std::size_t rects;  // of the union
  } cases[] = {
      {"touching, same span", Combined({{0, 0, 10, 5}}), Combined({{0, 5, 10, 9}}), 1},
      {"touching, other span", Combined({{0, 0, 10, 5}}), Combined({{2, 5, 12, 9}}), 2},
      {"below a gap", Combined({{0, 0, 10, 5}}), Combined({{0, 7, 10, 9}}), 2},
      {"two spans merge", Combined({{0, 0, 4, 5}, {6, 0, 9, 5}}), Combined({{0, 5, 4, 8}, {6, 5, 9, 8}}), 2},
      {"several bands", Combined({{0, 0, 10, 5}}), Combined({{0, 5, 10, 6}, {3, 6, 4, 9}, {1, 9, 20, 12}}), 3},
      {"overlapping the last band", Combined({{0, 0, 10, 5}}), Combined({{5, 4, 15, 9}}), 3},
      {"above", Combined({{0, 10, 10, 15}}), Combined({{0, 0, 10, 5}}), 2},
      {"empty other", Combined({{0, 0, 10, 5}}), gdi::Region(), 1},
      {"empty region", gdi::Region(), Combined({{3, 3, 9, 9}}), 1},
      {"both empty", gdi::Region(), gdi::Region(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gdi::Region general;
    general.Combine(c.a, c.b, RGN_OR);
    // Unite changes the region it is called on, so it works on a copy of the case's operand.
    gdi::Region united = c.a;
    united.Unite(c.b);
    EXPECT_EQ(united.Rects().size(), c.rects);
    EXPECT_TRUE(united == general);
    const RECT box = united.Bounds(), generalBox = general.Bounds();
    EXPECT_TRUE(EqualRect(&box, &generalBox));
    CheckBanded(united);
  }
  // Rows added from top to bottom, as a list invalidates them, against the pixel oracle.
  std::mt19937 rng(99);
  for (int trial = 0; trial < 100; ++trial) {
    gdi::Region r, general;
    Grid g;
    for (int y = 0; y < N;) {
      // The right edge is at most 19 + 20 = 39 and the bottom is cut off at N, so nothing leaves
      // the grid. Since y moves on by h plus 0 or 1, the next rectangle touches this one's rows or
      // leaves one row free, and never overlaps them.
      const int h = 1 + int(rng() % 3), l = int(rng() % 20), w = 1 + int(rng() % 20);
      const RECT rc{l, y, l + w, std::min(N, y + h)};
      r.UniteRect(rc);
      gdi::Region sum;
      sum.Combine(general, gdi::Region(rc), RGN_OR);
      general = sum;
      g |= GridOf(rc);
      y += h + int(rng() % 2);
    }
    ASSERT_EQ(GridOf(r), g) << trial;
    ASSERT_TRUE(r == general) << trial;
    CheckBanded(r);
  }
}

// A region built rectangle by rectangle with each mode, combined in place (only the bands a
// rectangle reaches are combined again), against the pixel oracle and the general
// combination: the same pixels, the same rectangles and the same box at every step.
TEST(CoreRegion, CombiningInPlaceGivesTheGeneralResult) {
  struct Step {
    int mode;
    RECT rect;
  };
  struct Case {
    const char* what;
    // Takes the generator so that a case can differ from trial to trial; the cases that ignore it
    // run the same list each time.
    std::function<std::vector<Step>(std::mt19937&)> steps;
  };
  // Lists the cells of a checkerboard where r + col is even. The direction changes only the order
  // of the steps, not the set of cells. With a cell of 3, N / cell is 13, so the board covers 39
  // pixels and leaves the last row and column free.
  auto grid = [](int mode, int cell, bool downwards) {
    std::vector<Step> steps;
    for (int row = 0; row < N / cell; ++row)
      for (int col = 0; col < N / cell; ++col) {
        const int r = downwards ? row : N / cell - 1 - row;
        if ((r + col) % 2 == 0) steps.push_back({mode, {col * cell, r * cell, col * cell + cell, r * cell + cell}});
      }
    return steps;
  };
  auto randomRect = [](std::mt19937& rng) {
    std::uniform_int_distribution<int> coord(-2, N + 2);
    int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
    return RECT{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
  };
  const Case cases[] = {
      {"xor checkerboard downwards", [&](std::mt19937&) { return grid(RGN_XOR, 4, true); }},
      {"xor checkerboard upwards", [&](std::mt19937&) { return grid(RGN_XOR, 3, false); }},
      {"holes punched top to bottom", [&](std::mt19937&) {
         std::vector<Step> s{{RGN_OR, {0, 0, N, N}}};
         for (const Step& hole : grid(RGN_DIFF, 2, true)) s.push_back(hole);
         return s;
       }},
      {"holes punched bottom to top, then filled", [&](std::mt19937&) {
         std::vector<Step> s{{RGN_OR, {1, 1, N - 1, N - 1}}};
         for (const Step& hole : grid(RGN_DIFF, 5, false)) s.push_back(hole);
         // These are the same cells as the holes, in the opposite row order. Cells at the border
         // reach past the one-pixel margin, so the filled region ends up larger than the one it
         // began with.
         for (const Step& fill : grid(RGN_OR, 5, true)) s.push_back(fill);
         return s;
       }},
      {"xor twice clears", [&](std::mt19937&) {
         std::vector<Step> s = grid(RGN_XOR, 4, true);
         // Each cell is toggled a second time, from the bottom up, so the region shrinks back to
         // nothing and the last step must leave it empty with an empty box.
         for (const Step& again : grid(RGN_XOR, 4, false)) s.push_back(again);
         return s;
       }},
      {"narrowing intersections", [&](std::mt19937&) {
         std::vector<Step> s = grid(RGN_OR, 2, true);
         // Each rectangle lies inside the one before, down to {7, 7, 33, 26}. Odd values of k cut
         // through the two-pixel cells instead of running along their edges.
         for (int k = 0; k < 8; ++k) s.push_back({RGN_AND, {k, k, N - k, N - 2 * k}});
         return s;
       }},
      {"edges taken off the box", [&](std::mt19937&) {
         std::vector<Step> s{{RGN_OR, {0, 0, N, N}}};
         for (int k = 0; k < 10; ++k) {
           s.push_back({RGN_DIFF, {0, 3 * k, 1 + k, 3 * k + 3}});
           // Each strip is one column wider than the last and toggles what earlier strips did:
           // column 39 goes at k = 0 and comes back at k = 1, so the right edge of the box moves
           // in and out.
           s.push_back({RGN_XOR, {N - 1 - k, 0, N, N}});
         }
         return s;
       }},
      {"random modes", [&](std::mt19937& rng) {
         std::vector<Step> s;
         // Counts on RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF having consecutive values, in that
         // order.
         for (int k = 0; k < 60; ++k) s.push_back({RGN_AND + int(rng() % 4), randomRect(rng)});
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int trial = 0; trial < 4; ++trial) {
      std::mt19937 rng(static_cast<unsigned>(trial + 1));
      gdi::Region inPlace, general;
      HRGN first = CreateRectRgn(0, 0, 0, 0), second = CreateRectRgn(0, 0, 0, 0);
      Grid g;
      int n = 0;
      for (const Step& step : c.steps(rng)) {
        ++n;
        const Grid r = GridOf(step.rect);
        g = step.mode == RGN_AND ? (g & r) : step.mode == RGN_OR ? (g | r) : step.mode == RGN_XOR ? (g ^ r) : (g & ~r);
        inPlace.CombineWith(gdi::Region(step.rect), step.mode);
        // The reference takes the same step through a fresh region, while inPlace reads and writes
        // itself.
        gdi::Region next;
        next.Combine(general, gdi::Region(step.rect), step.mode);
        general = next;
        // The handle forms: the region as the first source and, where the mode allows, as the
        // second.
        HRGN rect = CreateRectRgnIndirect(&step.rect);
        CombineRgn(first, first, rect, step.mode);
        // Difference depends on the order: rect minus second would be another set, so for RGN_DIFF
        // the region stays the first source.
        const bool symmetric = step.mode != RGN_DIFF;
        if (symmetric) CombineRgn(second, rect, second, step.mode);
        else CombineRgn(second, second, rect, step.mode);
        DeleteObject(rect);
        ASSERT_EQ(GridOf(inPlace), g) << "step " << n;
        ASSERT_TRUE(inPlace == general) << "step " << n;
        const RECT box = inPlace.Bounds(), generalBox = general.Bounds();
        ASSERT_TRUE(EqualRect(&box, &generalBox)) << "step " << n;
        CheckBanded(inPlace);
        // Comparing after each step, and not just at the end, names the first step that goes wrong
        // before later ones can hide it.
        ASSERT_TRUE(*gdi::RegionOf(first) == general) << "step " << n;
        ASSERT_TRUE(*gdi::RegionOf(second) == general) << "step " << n;
      }
      DeleteObject(first);
      DeleteObject(second);
    }
  }
}
