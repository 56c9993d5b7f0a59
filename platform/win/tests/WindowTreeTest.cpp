// Creation and destruction order, the window tree, window data and coordinates.
#include <stdexcept>

#include <gdi/DeviceContext.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace {
// These tests drive the window layer through its public calls and check message order, tree links,
// window data, coordinates and z-order. Each one builds its windows with the fixture's Top and
// Child, then watches messages through an On handler, a procedure made by MakeWndProc or the
// driver's log. The results are compared with exact sequences or pixel positions, so the expected
// numbers depend on the 4 pixel frame and 18 pixel caption. Most observing handlers return false
// so that DefWindowProc still does the real work.
class WindowTreeTest : public WinTest {};

}  // namespace

// The recording procedure belongs to the class itself, because On needs a handle and could not be
// set before the creation messages arrive.
TEST_F(WindowTreeTest, CreationSendsItsMessagesInOrderWithTheCreateStruct) {
  std::vector<std::string> seen;
  std::string nameInCreate;
  RECT clientInCreate{};
  HWND h = nullptr;
  // The class's own procedure sees the very first message.
  WNDPROC subclassAll = MakeWndProc([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    seen.push_back(win::MessageName(m));
    if (m == WM_CREATE) {
      // For WM_CREATE lParam points to the CREATESTRUCT, which is read here while the message is
      // being handled.
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
      nameInCreate = cs->lpszName;
      GetClientRect(w, &clientInCreate);
    }
    return DefWindowProc(w, m, wp, lp);
  });
  WNDCLASS wc;
  wc.lpfnWndProc = subclassAll;
  wc.lpszClassName = "OrderWnd";
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0) << "a name registers once";
  // The class was registered as OrderWnd and is found as orderwnd, so class lookup ignores case,
  // while GetClassName below gives back the registered spelling.
  h = CreateWindowEx(0, "orderwnd", "Hello", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr, nullptr,
                     nullptr, nullptr);
  ASSERT_TRUE(IsWindow(h));
  // Only the start of the sequence is fixed; messages after these eight are not compared.
  std::vector<std::string> expected{"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE",
                                    "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING"};
  // Stops the test when fewer messages came, because the next line forms an iterator eight
  // elements past begin.
  ASSERT_GE(seen.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + std::ptrdiff_t(expected.size())), expected);
  EXPECT_EQ(nameInCreate, "Hello");
  // Frame 4 + caption 18 above, frame 4 below: the client area is known by WM_CREATE.
  EXPECT_EQ(clientInCreate.right, 200 - 8);
  // The whole client area is 200 - 8 = 192 wide and 150 - 8 - 18 = 124 high.
  EXPECT_EQ(clientInCreate.bottom, 150 - 8 - 18);
  EXPECT_EQ(GetClassName(h), "OrderWnd");
  EXPECT_EQ(GetWindowText(h), "Hello");
  // The order of the clean-up matters: the window still calls the procedure while it is destroyed,
  // so the window goes first, then the class, and the procedure last.
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("OrderWnd", nullptr));
  FreeWndProc(subclassAll);
}

// Covers two ways to fail: an unknown class, and a procedure that refuses in WM_CREATE after the
// window has already been linked to its parent.
TEST_F(WindowTreeTest, FailedCreationReturnsNullAndCleansUp) {
  EXPECT_EQ(Top("x", 0, 0, 10, 10, WS_POPUP, 0, nullptr, "NoSuchClass"), nullptr);
  HWND parent = Top("p", 0, 0, 100, 100);
  D().Log(parent, true);
  int ncdestroys = 0;
  WNDPROC refuse = MakeWndProc([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // A result of -1 from WM_CREATE aborts the creation, and CreateWindowEx then returns null.
    if (m == WM_CREATE) return -1;
    if (m == WM_NCDESTROY) ++ncdestroys;
    return DefWindowProc(w, m, wp, lp);
  });
  WNDCLASS wc;
  wc.lpfnWndProc = refuse;
  wc.lpszClassName = "Refuser";
  RegisterClass(&wc);
  EXPECT_EQ(CreateWindowEx(0, "Refuser", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr),
            nullptr);
  // The refused window still gets its WM_NCDESTROY, exactly once, so a procedure can release there
  // what it set up earlier.
  EXPECT_EQ(ncdestroys, 1);
  // No half-made child may stay in the parent's list.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  UnregisterClass("Refuser", nullptr);
  FreeWndProc(refuse);
}

// The tree is top with children a and b, and a1 inside a. WM_DESTROY visits a parent before its
// children, WM_NCDESTROY the children before their parent.
TEST_F(WindowTreeTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND top = Top("top", 0, 0, 300, 200);
  HWND a = Child(top, 1, 0, 0, 50, 50);
  HWND a1 = Child(a, 11, 0, 0, 10, 10);
  HWND b = Child(top, 2, 60, 0, 50, 50);
  std::vector<std::pair<HWND, std::string>> order;
  for (HWND h : {top, a, a1, b}) {
    // One handler serves all four windows and writes to one list, which makes the order between
    // windows visible. It returns false, so TestProc goes on to drop the entry at WM_NCDESTROY.
    On(h, [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_DESTROY || m == WM_NCDESTROY) order.emplace_back(w, win::MessageName(m));
      if (m == WM_DESTROY) {
        // During WM_DESTROY the handle is still valid; it dies only later in the sequence.
        EXPECT_TRUE(IsWindow(w));
      }
      return false;
    });
  }
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, std::string>> expected{
      {top, "WM_DESTROY"}, {a, "WM_DESTROY"}, {a1, "WM_DESTROY"}, {b, "WM_DESTROY"},
      {a1, "WM_NCDESTROY"}, {a, "WM_NCDESTROY"}, {b, "WM_NCDESTROY"}, {top, "WM_NCDESTROY"}};
  EXPECT_EQ(order, expected);
  // Destroying the top window alone must have ended the handles of all its descendants.
  for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(top)) << "a dead handle fails";
}

TEST_F(WindowTreeTest, OwnedWindowsGoFirstAndAWindowMayDestroyItselfInItsHandler) {
  HWND owner = Top("owner", 0, 0, 300, 200);
  // For a popup the parent argument of CreateWindowEx names the owner, which is why GetParent
  // answers the owner below.
  HWND owned = Top("owned", 50, 50, 100, 80, WS_POPUP | WS_VISIBLE, 0, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);
  // The owned window destroys itself from inside its own WM_LBUTTONDOWN; then keeps using its
  // handle, which must fail softly (AddressSanitizer watches the memory).
  bool afterwards = true;
  On(owned, [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_LBUTTONDOWN) return false;
    // The nested WM_NCDESTROY makes TestProc erase this handler from the map; the running lambda
    // survives because TestProc called a copy of it.
    DestroyWindow(w);
    afterwards = IsWindow(w);
    SetWindowText(w, "gone");
    InvalidateRect(w, nullptr, TRUE);
    *r = 0;
    return true;
  });
  D().Click(owned, 10, 10);
  // The flag starts as true, so false proves both that the click reached the handler and that the
  // handle was dead right after DestroyWindow.
  EXPECT_FALSE(afterwards);
  EXPECT_FALSE(IsWindow(owned));
  // The first owned window is gone, so a second one is needed to see what destroying the owner
  // does.
  HWND owned2 = Top("owned2", 50, 50, 100, 80, WS_POPUP | WS_VISIBLE, 0, owner);
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned2)) << "owned windows die with their owner";
}

// The tree is top with a, b and c in that order, and b1 inside b.
TEST_F(WindowTreeTest, TreeRelationsAndEnumeration) {
  HWND top = Top("top", 0, 0, 300, 200);
  HWND a = Child(top, 1, 0, 0, 50, 50);
  HWND b = Child(top, 2, 60, 0, 50, 50);
  HWND c = Child(top, 3, 120, 0, 50, 50);
  HWND b1 = Child(b, 21, 0, 0, 10, 10);
  // Children are added at the bottom of the z-order: creation order is GW_HWNDNEXT order.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  EXPECT_EQ(GetParent(b1), b);
  EXPECT_EQ(GetAncestor(b1, GA_ROOT), top);
  EXPECT_TRUE(IsChild(top, b1));
  EXPECT_FALSE(IsChild(b1, top));
  EXPECT_EQ(GetDlgItem(top, 3), c);
  EXPECT_EQ(GetDlgCtrlID(c), 3);
  std::vector<HWND> all;
  EnumChildWindows(top, [&](HWND h) { all.push_back(h); return TRUE; });
  // Enumeration goes depth first: b1 was created last but comes directly after its parent b.
  EXPECT_EQ(all, (std::vector<HWND>{a, b, b1, c}));
  std::vector<HWND> firstTwo;
  // The callback returns FALSE once it holds two handles, which must end the enumeration before b1
  // and c.
  EnumChildWindows(top, [&](HWND h) { firstTwo.push_back(h); return firstTwo.size() < 2 ? TRUE : FALSE; });
  EXPECT_EQ(firstTwo.size(), 2u);
  bool foundTop = false;
  EnumWindows([&](HWND h) { foundTop = foundTop || h == top; return TRUE; });
  EXPECT_TRUE(foundTop);
  EXPECT_EQ(FindWindow("TESTWND", "top"), top);
  EXPECT_EQ(FindWindow("Shell_TrayWnd", nullptr), win::TaskbarWindow());
  // Z-order moves.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The children now stand c, a, b. Putting c behind b gives a, b, c, and sending a to the bottom
  // gives b, c, a.
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
}

TEST_F(WindowTreeTest, SetParentMovesWindowsAndNullMakesThemTopLevel) {
  HWND p1 = Top("p1", 0, 0, 300, 200);
  HWND p2 = Top("p2", 300, 0, 300, 200);
  HWND c = Child(p1, 7, 5, 5, 40, 40);
  // SetParent answers the previous parent, here and in the calls below.
  EXPECT_EQ(SetParent(c, p2), p1);
  EXPECT_EQ(GetParent(c), p2);
  EXPECT_TRUE(IsChild(p2, c));
  // p2 is the parent of c by now, so hanging p2 under c would close a loop; the call fails with
  // null.
  EXPECT_EQ(SetParent(p2, c), nullptr) << "no cycles";
  // A child hung on the desktop floats outside its form, as drop-down lists do: it keeps
  // WS_CHILD, is never activated and has no taskbar button.
  SetFocus(p2);
  // A null parent means the desktop, and the old parent p2 is returned.
  EXPECT_EQ(SetParent(c, nullptr), p2);
  EXPECT_EQ(GetAncestor(c, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetParent(c), GetDesktopWindow());
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_CHILD);
  // With the desktop as parent the position is in screen coordinates. The window is 40 by 40, so
  // it covers 500 to 540 and contains the point (510, 510).
  SetWindowPos(c, HWND_TOP, 500, 500, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(POINT{510, 510}), c);
  D().Click(c, 5, 5);
  // The click on c must leave p2 active, as SetFocus made it above.
  EXPECT_EQ(GetActiveWindow(), p2);
  for (HWND b : win::TaskbarButtons()) EXPECT_NE(b, c);
  EXPECT_EQ(SetParent(c, p1), GetDesktopWindow());
  EXPECT_TRUE(IsChild(p1, c));
}

TEST_F(WindowTreeTest, WindowDataPropsAndText) {
  HWND h = Top("data", 0, 0, 100, 100);
  // SetWindowLong returns the previous value, which is 0 for a new window.
  EXPECT_EQ(SetWindowLong(h, GWL_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLong(h, GWL_USERDATA), 1234);
  DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
  EXPECT_TRUE(style & WS_CAPTION);
  std::vector<std::string> seen;
  On(h, [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_STYLECHANGING || m == WM_STYLECHANGED) seen.push_back(win::MessageName(m));
    return false;
  });
  SetWindowLong(h, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  // A style change is announced before and after it is made, one message each.
  EXPECT_EQ(seen, (std::vector<std::string>{"WM_STYLECHANGING", "WM_STYLECHANGED"}));
  EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, LONG_PTR(WS_EX_CLIENTEDGE));
  EXPECT_TRUE(SetProp(h, "Owner", reinterpret_cast<HANDLE>(42)));
  EXPECT_EQ(GetProp(h, "owner"), reinterpret_cast<HANDLE>(42)) << "names compare without case";
  EXPECT_EQ(RemoveProp(h, "OWNER"), reinterpret_cast<HANDLE>(42));
  EXPECT_EQ(GetProp(h, "Owner"), nullptr);
  EXPECT_TRUE(SetWindowText(h, "M\xE4rz"));
  // The umlaut is the single byte E4, so the text counts four characters.
  EXPECT_EQ(GetWindowTextLength(h), 4);
  char small[3];
  // A buffer of 3 takes two characters and the closing NUL; the result counts only the characters.
  EXPECT_EQ(GetWindowText(h, small, 3), 2);
  EXPECT_STREQ(small, "M\xE4");
  // Text goes through the window procedure.
  On(h, [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m != WM_GETTEXT) return false;
    strncpy(reinterpret_cast<char*>(l), "answer", w);
    *r = 6;
    return true;
  });
  // The handler leaves WM_GETTEXTLENGTH to the default, which still counts the four characters of
  // the stored text, so the six letters of the answer are cut to four.
  EXPECT_EQ(GetWindowText(h), "answ") << "the length comes from WM_GETTEXTLENGTH";
  // A null handle and a made-up one must fail quietly, with 0 and false.
  EXPECT_EQ(GetWindowLong(nullptr, GWL_STYLE), 0);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(std::uintptr_t(0x12340))));
}

TEST_F(WindowTreeTest, CoordinatesMapBetweenWindowsAndTheScreen) {
  HWND top = Top("coords", 100, 50, 300, 200);
  HWND child = Child(top, 1, 10, 20, 100, 50, WS_CHILD | WS_VISIBLE | WS_BORDER);
  RECT wr;
  GetWindowRect(child, &wr);
  // Top-level client origin: 100 + 4, 50 + 4 + 18; child at (10, 20) inside.
  EXPECT_EQ(wr.left, 114);
  EXPECT_EQ(wr.top, 92);
  RECT cr;
  GetClientRect(child, &cr);
  // WS_BORDER takes one pixel on each side: 100 - 2 = 98 and 50 - 2 = 48.
  EXPECT_EQ(cr.right, 98);
  EXPECT_EQ(cr.bottom, 48);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // The child's client origin lies one border pixel inside its window rectangle: 114 + 1 and 92 +
  // 1.
  EXPECT_EQ(p.x, 115);
  EXPECT_EQ(p.y, 93);
  ScreenToClient(top, &p);
  // The client origin of the top window is (104, 72) on the screen, so 115 - 104 = 11 and 93 - 72
  // = 21.
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(child, top, pts, 2);
  // The same offset (11, 21) added to (5, 5) gives (16, 26).
  EXPECT_EQ(pts[1].x, 16);
  EXPECT_EQ(pts[1].y, 26);
  EXPECT_EQ(WindowFromPoint(POINT{120, 100}), child);
  EXPECT_EQ(WindowFromPoint(POINT{300, 200}), top);
  // ChildWindowFromPoint takes client coordinates of the parent. The child covers 10 to 110 and 20
  // to 70; a point on no child gives the parent, and one outside the client area gives null.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{250, 150}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-5, 5}), nullptr);
  // A transparent hit test passes the point to the window below.
  On(child, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_NCHITTEST) return false;
    *r = HTTRANSPARENT;
    return true;
  });
  EXPECT_EQ(WindowFromPoint(POINT{120, 100}), top);
  RECT adj{0, 0, 100, 100};
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
  // The rectangle grows outwards from the client area: frame 4 + client edge 2 = 6 on the left,
  // and 4 + 18 + 2 = 24 at the top.
  EXPECT_EQ(adj.left, -6);
  EXPECT_EQ(adj.top, -24);
}

TEST_F(WindowTreeTest, SetWindowPosSendsChangingChangedMoveAndSize) {
  HWND h = Top("pos", 10, 10, 200, 100);
  D().Log(h);
  SetWindowPos(h, nullptr, 20, 30, 250, 120, SWP_NOZORDER | SWP_NOACTIVATE);
  // The trace is narrowed to the five named messages, so others, such as painting, do not disturb
  // the comparison.
  EXPECT_EQ(D().MessageTrace(h, {"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}),
            "WM_WINDOWPOSCHANGING WM_NCCALCSIZE WM_WINDOWPOSCHANGED WM_MOVE WM_SIZE");
  D().ClearLog();
  // Only x changes, from 20 to 40; the size stays at 250 by 120, so WM_NCCALCSIZE and WM_SIZE must
  // be absent.
  MoveWindow(h, 40, 30, 250, 120, TRUE);
  EXPECT_EQ(D().MessageTrace(h, {"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}),
            "WM_WINDOWPOSCHANGING WM_WINDOWPOSCHANGED WM_MOVE") << "a move alone does not resize";
  // A handler of WM_WINDOWPOSCHANGING may change the outcome.
  On(h, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // The structure is edited in place and false is returned, so the default handling goes on with
    // the new width.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 300;
    return false;
  });
  SetWindowPos(h, nullptr, 0, 0, 260, 120, SWP_NOZORDER | SWP_NOMOVE);
  RECT r;
  GetWindowRect(h, &r);
  // 260 was asked for, but the handler's 300 wins.
  EXPECT_EQ(r.right - r.left, 300);
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h));
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(h, &r);
  // A maximized window hangs its 4 pixel frame over the edges of the work area, hence -4 here and
  // 4 below the work area's bottom.
  EXPECT_EQ(r.left, -4);
  EXPECT_EQ(r.bottom, work.bottom + 4);
  ShowWindow(h, SW_RESTORE);
  GetWindowRect(h, &r);
  // Restoring brings back the place from before: x = 40 from MoveWindow and the width of 300.
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WindowTreeTest, AnExceptionFromAHandlerLeavesTheWindowUsable) {
  HWND h = Top("throws", 0, 0, 100, 100);
  On(h, [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) -> bool {
    if (m == WM_USER) throw std::runtime_error("handler failed");
    return false;
  });
  // The exception must pass through the window layer to whoever called SendMessage.
  EXPECT_THROW(SendMessage(h, WM_USER, 0, 0), std::runtime_error);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(GetWindowText(h), "throws");
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  // The filter from WM_USER to WM_USER takes out just the posted message; the dispatch below needs
  // it, so a miss ends the test.
  ASSERT_TRUE(PeekMessage(&m, h, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_THROW(DispatchMessage(&m), std::runtime_error);
  // Destroying it afterwards frees it (AddressSanitizer checks the memory is released once).
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
}

// The point (120, 120) lies in all three windows and (60, 60) only in normal and topmost, so a hit
// test shows which one is in front.
TEST_F(WindowTreeTest, TopmostWindowsStayAboveTheOthers) {
  HWND normal = Top("normal", 0, 0, 200, 200);
  HWND topmost = Top("topmost", 50, 50, 200, 200, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND later = Top("later", 100, 100, 200, 200);
  EXPECT_EQ(GetActiveWindow(), later);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), topmost) << "activation does not lift a window over a topmost one";
  SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLong(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), topmost) << "at the top of the normal windows";
  BringWindowToTop(later);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), later);
  // HWND_TOPMOST both raises the window and sets WS_EX_TOPMOST, although the call names no style.
  SetWindowPos(normal, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLong(normal, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), normal);
  // From the front the order becomes later, topmost, normal, which makes topmost the hit at (60,
  // 60).
  SetWindowPos(normal, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLong(normal, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the bottom is never topmost";
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), topmost);
  // GWL_HWNDPARENT changes the owner of a top-level window.
  SetWindowLong(topmost, GWL_HWNDPARENT, LONG_PTR(later));
  EXPECT_EQ(GetWindow(topmost, GW_OWNER), later);
  BringWindowToTop(later);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), topmost) << "owned windows stay above their owner";
}

// No handler is set, so DefWindowProc answers: it returns the background brush and sets the
// colours in the device context passed in wParam.
TEST_F(WindowTreeTest, DefaultControlColours) {
  HWND h = Top("colours", 0, 0, 100, 100);
  HDC dc = GetDC(h);
  EXPECT_EQ(HBRUSH(SendMessage(h, WM_CTLCOLOREDIT, WPARAM(dc), 0)), GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(HBRUSH(SendMessage(h, WM_CTLCOLORSTATIC, WPARAM(dc), 0)), GetSysColorBrush(COLOR_3DFACE));
  // The same device context is used again, so this call must replace the background colour that
  // the edit message left.
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(HBRUSH(SendMessage(h, WM_CTLCOLORBTN, WPARAM(dc), 0)), GetSysColorBrush(COLOR_3DFACE));
  ReleaseDC(h, dc);
}
