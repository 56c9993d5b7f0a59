// Window procedures as values: subclass chains installed and removed in and out of order,
// and procedures replaced or freed while they run.
#include "WinTestSupport.h"

using namespace wintest;

namespace {

// A subclasser as components write one: an object whose member is the procedure; it saves the
// previous procedure, chains to it, and restores it on detach.
class Subclasser {
public:
  Subclasser(std::string name, std::vector<std::string>* trace) : name_(std::move(name)), trace_(trace) {}
  ~Subclasser() { FreeWndProc(instance_); }
  void Attach(HWND h) {
    window_ = h;
    instance_ = MakeWndProc(this, &Subclasser::Proc);
    old_ = WNDPROC(SetWindowLong(h, GWL_WNDPROC, LONG_PTR(instance_)));
  }
  void Detach() { SetWindowLong(window_, GWL_WNDPROC, LONG_PTR(old_)); }
  LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1) trace_->push_back(name_);
    return CallWindowProc(old_, h, m, w, l);
  }
  WNDPROC instance_;
  WNDPROC old_;

private:
  std::string name_;
  std::vector<std::string>* trace_;
  HWND window_ = nullptr;
};

class SubclassTest : public WinTest {
protected:
  void SetUp() override {
    WinTest::SetUp();
    h_ = Top("sub", 0, 0, 100, 100);
    On(h_, [this](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_USER + 1) return false;
      trace_.push_back("base");
      *r = 7;
      return true;
    });
  }
  std::string Call() {
    trace_.clear();
    EXPECT_EQ(SendMessage(h_, WM_USER + 1, 0, 0), 7);
    std::string s;
    for (auto& t : trace_) s += (s.empty() ? "" : " ") + t;
    return s;
  }
  HWND h_ = nullptr;
  std::vector<std::string> trace_;
};

}  // namespace

TEST_F(SubclassTest, ChainsRunNewestFirstAndUnwindInOrder) {
  Subclasser a("A", &trace_), b("B", &trace_), c("C", &trace_);
  WNDPROC base = GetWindowProc(h_);
  a.Attach(h_);
  b.Attach(h_);
  c.Attach(h_);
  EXPECT_EQ(Call(), "C B A base");
  EXPECT_TRUE(GetWindowProc(h_) == c.instance_);
  c.Detach();
  EXPECT_EQ(Call(), "B A base");
  b.Detach();
  a.Detach();
  EXPECT_EQ(Call(), "base");
  EXPECT_TRUE(GetWindowProc(h_) == base);
}

TEST_F(SubclassTest, RestoringOutOfOrderDropsTheLaterSubclassesAsThePlatformDoes) {
  Subclasser a("A", &trace_), b("B", &trace_), c("C", &trace_);
  a.Attach(h_);
  b.Attach(h_);
  c.Attach(h_);
  // B detaches first: the window gets back A's procedure, so C is out of the chain although
  // C still calls B's saved predecessor when it runs.
  b.Detach();
  EXPECT_EQ(Call(), "A base");
  // C detaching now puts B back (its saved value): B and A run again.
  c.Detach();
  EXPECT_EQ(Call(), "B A base");
  a.Detach();
  EXPECT_EQ(Call(), "base");
}

TEST_F(SubclassTest, AProcedureReplacedOrFreedWhileRunningStaysAlive) {
  WNDPROC previous;
  int calls = 0;
  auto* holder = new WNDPROC();
  *holder = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 1) {
      ++calls;
      // Restore and free our own procedure value from inside itself, then keep using the
      // captured state and chain on: the value must still be there.
      SetWindowLong(h, GWL_WNDPROC, LONG_PTR(previous));
      FreeWndProc(*holder);
      delete holder;
      return CallWindowProc(previous, h, m, w, l) + 1;
    }
    return CallWindowProc(previous, h, m, w, l);
  });
  previous = WNDPROC(SetWindowLong(h_, GWL_WNDPROC, LONG_PTR(*holder)));
  EXPECT_EQ(SendMessage(h_, WM_USER + 1, 0, 0), 8);
  EXPECT_EQ(SendMessage(h_, WM_USER + 1, 0, 0), 7);
  EXPECT_EQ(calls, 1);
}

TEST_F(SubclassTest, AFreedProcedureStillHeldByAWindowFallsBackToTheDefault) {
  int calls = 0;
  WNDPROC p = MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    ++calls;
    return DefWindowProc(h, m, w, l);
  });
  SetWindowProc(h_, p);
  SendMessage(h_, WM_USER + 5, 0, 0);
  int before = calls;
  EXPECT_GT(before, 0);
  FreeWndProc(p);  // the object behind the procedure is gone: the window must not call it
  SendMessage(h_, WM_USER + 5, 0, 0);
  EXPECT_EQ(calls, before);
  EXPECT_EQ(GetWindowTextLength(h_), 3) << "DefWindowProc answers instead";
}

TEST_F(SubclassTest, PlainFunctionsGiveEqualValues) {
  WNDPROC a(&TestProc), b(&TestProc);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(GetWindowProc(h_) == a);
  EXPECT_EQ(GetWindowLong(h_, GWL_WNDPROC), LONG_PTR(a));
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(nullptr, "TestWnd", &wc));
  EXPECT_TRUE(wc.lpfnWndProc == a);
}

TEST_F(SubclassTest, AMadeUpProcedureValueIsNotFollowed) {
  LONG_PTR previous = SetWindowLong(h_, GWL_WNDPROC, LONG_PTR(0x7777770));
  EXPECT_NE(previous, 0);
  EXPECT_TRUE(GetWindowProc(h_) == nullptr);
  EXPECT_EQ(GetWindowTextLength(h_), 3) << "DefWindowProc answers";
  SetWindowLong(h_, GWL_WNDPROC, previous);
  EXPECT_EQ(Call(), "base");
}
