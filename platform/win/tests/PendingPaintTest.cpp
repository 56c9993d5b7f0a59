// The bookkeeping behind painting: every window counts the windows needing paint in its
// subtree, so the look-up of the next window to paint passes over clean subtrees; and an
// uncovered screen area is marked, window by window, for what of it each window shows. Both are
// checked against plain walks of the whole tree after every step of tables of changes (marking,
// validating, hiding, showing, moving, re-parenting and destroying windows with paint pending).
#include "../src/Internal.h"
#include "WinTestSupport.h"

#include <gdi/Region.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace wintest;

namespace pending_paint_test {

using win::Window;

// The windows whose count differs from the windows needing paint below them (them included).
std::size_t Recount(const Window* w, std::vector<std::string>& wrong) {
  std::size_t n = w->pending.Any() ? 1 : 0;
  for (const Window* c : w->children) n += Recount(c, wrong);
  if (n != w->pending.InSubtree())
    wrong.push_back("'" + w->text + "' counts " + std::to_string(w->pending.InSubtree()) + ", holds " +
                    std::to_string(n));
  return n;
}

// The look-up as a walk over every window: parents first, upper siblings first.
Window* WalkedFirst(Window* w, DWORD thread) {
  if (!(w->style & WS_VISIBLE)) return nullptr;
  if ((thread == 0 || w->thread == thread) && w->pending.Any()) return w;
  for (Window* c : w->children)
    if (Window* f = WalkedFirst(c, thread)) return f;
  return nullptr;
}

std::string NameOf(const Window* w) { return w ? "'" + w->text + "'" : std::string("none"); }

class PendingPaintTest : public WinTest {
public:
  // For the steps of the tables.
  using WinTest::D;
  using WinTest::On;

  void SetUp() override {
    WinTest::SetUp();
    // A: B and C overlap; B's children overlap each other (B2 does not clip siblings); C clips
    // its children. D is hidden. E lies over a corner of A; F runs off the screen's edge.
    Make("A", nullptr, 0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER);
    Make("B", "A", 10, 10, 200, 150, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER);
    Make("B1", "B", 5, 5, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    Make("B2", "B", 30, 30, 80, 80, WS_CHILD | WS_VISIBLE);
    Make("C", "A", 150, 100, 200, 150, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION);
    Make("C1", "C", 10, 10, 40, 40, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    Make("D", nullptr, 50, 50, 200, 200, WS_POPUP);
    Make("D1", "D", 0, 0, 100, 100, WS_CHILD | WS_VISIBLE);
    Make("E", nullptr, 300, 200, 300, 200, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    Make("F", nullptr, -50, 500, 200, 400, WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
    // A window without WS_CHILD in B's child list: below B in the tree, yet not IsChild of it.
    Make("P", nullptr, 0, 0, 60, 40, WS_POPUP | WS_VISIBLE);
    SetParent(H("P"), H("B"));
    SetWindowPos(H("P"), nullptr, 5, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void Make(const std::string& name, const char* parent, int x, int y, int w, int h, DWORD style) {
    HWND made = CreateWindowEx(0, "TestWnd", name.c_str(), style, x, y, w, h, parent ? H(parent) : nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(made) << name;
    handles_[name] = made;
  }
  HWND H(const std::string& name) { return handles_.at(name); }

  // The counts and the look-up from every top-level window and the desktop agree with the
  // plain walks.
  void ExpectBookkeepingRight(const std::string& step) {
    Window* desktop = win::DesktopWindowObject();
    std::vector<std::string> wrong;
    Recount(desktop, wrong);
    for (const std::string& w : wrong) ADD_FAILURE() << "after " << step << ": " << w;
    std::vector<Window*> roots{desktop};
    for (Window* top : desktop->children) roots.push_back(top);
    for (Window* root : roots)
      for (DWORD thread : {DWORD(0), GetCurrentThreadId(), GetCurrentThreadId() + 1}) {
        Window* walked = WalkedFirst(root, thread);
        Window* found = win::FirstNeedingPaint(root, thread);
        EXPECT_EQ(found, walked) << "after " << step << ", from " << NameOf(root) << ": found " << NameOf(found)
                                 << ", the walk finds " << NameOf(walked);
      }
  }

  std::map<std::string, HWND> handles_;
};

struct Step {
  const char* name;
  std::function<void(PendingPaintTest&)> run;
};

void PaintOne() {
  MSG m;
  if (PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&m);
}

// Each step can run in any state: one on a destroyed window changes nothing.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps{
      {"B2 invalidated", [](PendingPaintTest& t) { InvalidateRect(t.H("B2"), nullptr, TRUE); }},
      {"C1 and A's frame invalidated",
       [](PendingPaintTest& t) {
         InvalidateRect(t.H("C1"), nullptr, FALSE);
         RedrawWindow(t.H("A"), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
       }},
      {"a corner of B2 validated",
       [](PendingPaintTest& t) {
         RECT corner{0, 0, 10, 10};
         ValidateRect(t.H("B2"), &corner);
       }},
      {"B2 validated", [](PendingPaintTest& t) { ValidateRect(t.H("B2"), nullptr); }},
      {"internal paint asked of B1",
       [](PendingPaintTest& t) { RedrawWindow(t.H("B1"), nullptr, nullptr, RDW_INTERNALPAINT); }},
      {"B1's internal paint taken back",
       [](PendingPaintTest& t) { RedrawWindow(t.H("B1"), nullptr, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT); }},
      {"A and all below it invalidated",
       [](PendingPaintTest& t) {
         RedrawWindow(t.H("A"), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
       }},
      {"A validated, frame too, its children not",
       [](PendingPaintTest& t) {
         RedrawWindow(t.H("A"), nullptr, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | RDW_NOFRAME);
       }},
      {"B hidden", [](PendingPaintTest& t) { ShowWindow(t.H("B"), SW_HIDE); }},
      {"B shown", [](PendingPaintTest& t) { ShowWindow(t.H("B"), SW_SHOWNA); }},
      {"B1 invalidated and moved under C",
       [](PendingPaintTest& t) {
         InvalidateRect(t.H("B1"), nullptr, TRUE);
         SetParent(t.H("B1"), t.H("C"));
       }},
      {"B1 moved back under B", [](PendingPaintTest& t) { SetParent(t.H("B1"), t.H("B")); }},
      {"C1 invalidated and hung on the desktop",
       [](PendingPaintTest& t) {
         InvalidateRect(t.H("C1"), nullptr, TRUE);
         SetParent(t.H("C1"), nullptr);
       }},
      {"E moved over the middle of A",
       [](PendingPaintTest& t) { MoveWindow(t.H("E"), 100, 50, 300, 200, TRUE); }},
      {"E moved away", [](PendingPaintTest& t) { MoveWindow(t.H("E"), 600, 400, 300, 200, TRUE); }},
      {"C raised above B",
       [](PendingPaintTest& t) {
         SetWindowPos(t.H("C"), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
       }},
      {"B2 painted by BeginPaint",
       [](PendingPaintTest& t) {
         PAINTSTRUCT ps;
         if (BeginPaint(t.H("B2"), &ps)) EndPaint(t.H("B2"), &ps);
       }},
      {"B's background erased", [](PendingPaintTest& t) {
         RECT r;
         GetUpdateRect(t.H("B"), &r, TRUE);
       }},
      {"A scrolled with its children",
       [](PendingPaintTest& t) {
         ScrollWindowEx(t.H("A"), 0, 10, nullptr, nullptr, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
       }},
      {"A's frame changed",
       [](PendingPaintTest& t) {
         SetWindowPos(t.H("A"), nullptr, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
       }},
      {"D shown", [](PendingPaintTest& t) { ShowWindow(t.H("D"), SW_SHOWNA); }},
      {"D hidden", [](PendingPaintTest& t) { ShowWindow(t.H("D"), SW_HIDE); }},
      {"one paint handled", [](PendingPaintTest&) { PaintOne(); }},
      {"C1 destroys itself when painted",
       [](PendingPaintTest& t) {
         t.On(t.H("C1"), [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
           if (m != WM_PAINT) return false;
           DestroyWindow(h);
           *r = 0;
           return true;
         });
         InvalidateRect(t.H("C1"), nullptr, TRUE);
         t.D().RunUntilIdle();
       }},
      {"B1 destroys itself in its frame's paint after its own, an internal paint still asked",
       [](PendingPaintTest& t) {
         t.On(t.H("B1"), [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
           if (m == WM_PAINT) {
             RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_INTERNALPAINT);
             ValidateRect(h, nullptr);
           } else if (m == WM_NCPAINT) {
             DestroyWindow(h);
           } else {
             return false;
           }
           *r = 0;
           return true;
         });
         InvalidateRect(t.H("B1"), nullptr, TRUE);
         UpdateWindow(t.H("B1"));
       }},
      {"B destroyed with its children pending",
       [](PendingPaintTest& t) {
         InvalidateRect(t.H("B2"), nullptr, TRUE);
         DestroyWindow(t.H("B"));
       }},
      {"everything painted", [](PendingPaintTest& t) { t.D().RunUntilIdle(); }},
  };
  return steps;
}

TEST_F(PendingPaintTest, TheLookUpFindsWhatAWalkOfEveryWindowFindsAfterEachStep) {
  ExpectBookkeepingRight("the tree is made");
  for (const Step& step : Steps()) {
    step.run(*this);
    ExpectBookkeepingRight(step.name);
  }
  EXPECT_EQ(WalkedFirst(win::DesktopWindowObject(), 0), nullptr) << "all painted in the end";
}

TEST_F(PendingPaintTest, TheLookUpStaysRightWhateverTheOrderOfTheSteps) {
  // Orders drawn from fixed seeds, so a failure repeats; each step twice on average.
  for (unsigned seed : {1u, 7u, 2024u, 65537u}) {
    unsigned state = seed;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return (state >> 16) & 0x7fff;
    };
    TearDown();
    SetUp();
    const std::size_t count = Steps().size() * 2;
    for (std::size_t i = 0; i < count; ++i) {
      const Step& step = Steps()[next() % Steps().size()];
      step.run(*this);
      ExpectBookkeepingRight(std::string(step.name) + " (seed " + std::to_string(seed) + ", step " +
                             std::to_string(i) + ")");
      if (HasFailure()) return;
    }
    D().RunUntilIdle();
    EXPECT_EQ(WalkedFirst(win::DesktopWindowObject(), 0), nullptr) << "seed " << seed;
  }
}

// What the invalidation of a screen area should leave on each window, worked out with the
// visible region of each window in turn.
struct Marks {
  gdi::Region update;
  bool frame = false;
};

std::map<Window*, Marks> ExpectedMarks(const gdi::Region& area, Window* except) {
  std::map<Window*, Marks> expected;
  win::ForEachWindow(win::DesktopWindowObject(), [&](Window* w) {
    Marks& marks = expected[w];
    marks.update = w->pending.Update();
    marks.frame = w->pending.Frame();
    if (except && (w == except || IsChild(except->handle, w->handle))) return;
    if (!win::IsVisibleChain(w)) return;
    gdi::Region shown = win::VisibleRegion(w, false, w->style & WS_CLIPCHILDREN, w->style & WS_CLIPSIBLINGS);
    shown.Intersect(area);
    const RECT client = win::ClientScreenRect(w);
    gdi::Region clientPart = shown;
    clientPart.IntersectRect(client);
    clientPart.Offset(-client.left, -client.top);
    marks.update.Unite(clientPart);
    shown.SubtractRect(client);
    if (!shown.IsEmpty()) marks.frame = true;
  });
  return expected;
}

TEST_F(PendingPaintTest, AnUncoveredAreaIsMarkedOnEachWindowForWhatOfItTheWindowShows) {
  MoveWindow(H("E"), 100, 50, 300, 200, TRUE);  // over A, B and C
  struct Area {
    const char* name;
    std::vector<RECT> rects;
  };
  const std::vector<Area> areas{
      {"the whole screen", {RECT{0, 0, 4000, 4000}}},
      {"the overlap of B and C", {RECT{150, 100, 215, 165}}},
      {"B's children", {RECT{12, 12, 130, 130}}},
      {"A's left edge", {RECT{0, 0, 3, 300}}},
      {"two patches", {RECT{20, 20, 40, 40}, RECT{160, 120, 330, 260}}},
      {"E's caption", {RECT{100, 50, 400, 70}}},
      {"F off the screen's edge", {RECT{-100, 480, 100, 900}}},
      {"nothing shown there", {RECT{-300, -300, -200, -200}}},
  };
  const std::vector<const char*> excepts{nullptr, "A", "B", "C", "E", "P", "B2"};
  for (const Area& area : areas)
    for (const char* exceptName : excepts) {
      D().RunUntilIdle();
      gdi::Region region;
      for (const RECT& r : area.rects) region.UniteRect(r);
      Window* except = exceptName ? win::FromHandle(H(exceptName)) : nullptr;
      std::map<Window*, Marks> expected = ExpectedMarks(region, except);
      win::InvalidateScreenArea(region, except);
      for (auto& [w, marks] : expected) {
        const std::string where = std::string(area.name) + ", except " + (exceptName ? exceptName : "none") +
                                  ": window " + NameOf(w);
        EXPECT_TRUE(w->pending.Update() == marks.update) << where;
        EXPECT_EQ(w->pending.Frame(), marks.frame) << where;
      }
      ExpectBookkeepingRight(std::string(area.name) + " invalidated");
    }
}

}  // namespace pending_paint_test
