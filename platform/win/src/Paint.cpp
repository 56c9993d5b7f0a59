// Painting: visible regions, invalidation and update regions, WM_PAINT and BeginPaint/EndPaint,
// window device contexts, RedrawWindow and scrolling.
#include <algorithm>
#include <cstring>

#include <gdi/Blit.h>
#include <gdi/Draw.h>
#include <gdi/Surface.h>

#include "Internal.h"

namespace win {
namespace {

// The window is kept as a handle, not a pointer, so a record can be matched or returned without
// touching the Window object.
struct DcRecord {
  HDC dc;
  HWND window;
  bool windowDC;
};

// Allocated on first use and never freed, so no exit-time destructor can take the list away from
// code that still releases contexts.
std::vector<DcRecord>& LiveDCs() {
  static auto* v = new std::vector<DcRecord>();
  return *v;
}

// False means a search of the whole desktop would find nothing, which lets FindWindowToPaint
// return at once. Code here that adds pending work must set it; only FindWindowToPaint clears it.
bool gPaintHint = true;
// Holds a meaningful rectangle only while gDirtyAny is true; TakeDirtyScreenRect leaves the old
// value behind.
RECT gDirty{};
bool gDirtyAny = false;

}  // namespace

bool PaintMayBePending() { return gPaintHint; }

void PendingPaint::SetUpdate(const gdi::Region& region) {
  update_ = region;
  Recount();
}

void PendingPaint::UniteUpdate(const gdi::Region& region) {
  update_.Unite(region);
  Recount();
}

void PendingPaint::SubtractUpdate(const gdi::Region& region) {
  update_.Subtract(region);
  Recount();
}

void PendingPaint::SetFrame(bool pending) {
  frame_ = pending;
  Recount();
}

void PendingPaint::SetInternal(bool pending) {
  internal_ = pending;
  Recount();
}

void PendingPaint::Clear() {
  update_.Clear();
  frame_ = internal_ = false;
  Recount();
}

// The setters end here so that the subtree counts follow the state. Only a change between nothing
// pending and something pending climbs the tree: uniting a second rectangle with a non-empty
// update region leaves counted_ true and costs no walk.
void PendingPaint::Recount() {
  const bool now = Any();
  if (now == counted_) return;
  counted_ = now;
  AddFrom(owner_, now ? 1 : -1);
}

// Adds delta to the counts of w and of the ancestors whose child lists hold it.
void PendingPaint::AddFrom(Window* w, std::ptrdiff_t delta) {
  // A window that is not linked still gets the delta itself, but the climb stops there, because
  // its parent does not include it yet. The sum is done signed so that a delta of -1 takes a count
  // of 3 to 2.
  for (Window* a = w; a; a = a->pending.linked_ ? a->parent : nullptr)
    a->pending.inSubtree_ = std::size_t(std::ptrdiff_t(a->pending.inSubtree_) + delta);
}

// The count of w already covers its whole subtree, so linking adds that total to the parent chain
// in one step. The linked_ flag keeps a repeated call from counting the subtree twice.
void PendingPaint::Linked(Window* w) {
  if (w->pending.linked_ || !w->parent) return;
  w->pending.linked_ = true;
  AddFrom(w->parent, std::ptrdiff_t(w->pending.inSubtree_));
}

// Call this while w->parent still names the parent it was linked under; otherwise the total is
// taken from the wrong chain, or from none when the parent is already null.
void PendingPaint::Unlinked(Window* w) {
  if (!w->pending.linked_) return;
  w->pending.linked_ = false;
  if (w->parent) AddFrom(w->parent, -std::ptrdiff_t(w->pending.inSubtree_));
}

// The flag is dropped before the message goes out, so a search made from inside the handler does
// not send WM_NCPAINT again. The handler may destroy w, so callers that go on need to look the
// handle up again.
void PaintFrameIfPending(Window* w) {
  if (!w->pending.Frame()) return;
  w->pending.SetFrame(false);
  SendTo(w, WM_NCPAINT, 1, 0);
}

void ClearPendingPaint(Window* w) {
  w->pending.Clear();
  w->erasePending = false;
}

// Pre-order: parents before their children, upper siblings first. Subtrees with nothing to
// paint are passed over, and so are the children left once all the subtree counts are found.
Window* FirstNeedingPaint(Window* w, DWORD thread) {
  // A hidden window hides its whole subtree from the search, even though the counts still include
  // what is pending there.
  if (!(w->style & WS_VISIBLE) || w->pending.InSubtree() == 0) return nullptr;
  const bool self = w->pending.Any();
  if (self && (thread == 0 || w->thread == thread)) return w;
  // Pending windows still to be met among the children. With a count of 3 and w itself pending, 2
  // remain; a first child holding 2 brings this to 0 and the loop stops.
  std::size_t below = w->pending.InSubtree() - (self ? 1 : 0);
  for (Window* c : w->children) {
    if (below == 0) break;
    if (Window* f = FirstNeedingPaint(c, thread)) return f;
    // A child's total is taken off even if its windows are hidden or belong to another thread,
    // since that subtree has been searched. The min keeps the unsigned value from wrapping.
    below -= std::min(below, c->pending.InSubtree());
  }
  return nullptr;
}

namespace {

// Takes from region (screen) the visible siblings above w.
void SubtractSiblingsAbove(gdi::Region& region, const Window* w) {
  // Child lists run from the top of the stacking order down, so walking until w is met visits just
  // the windows above it. Their rects are relative to the parent's client origin, hence the shift
  // to screen coordinates.
  const Window* p = w->parent;
  if (!p) return;
  const POINT origin = ClientOrigin(p);
  for (const Window* s : p->children) {
    if (s == w || region.IsEmpty()) break;  // covered already: the rest changes nothing
    if (!(s->style & WS_VISIBLE)) continue;
    RECT place = s->rect;
    OffsetRect(&place, origin.x, origin.y);
    region.SubtractRect(place);
  }
}

// Takes from region (screen) the places of w's visible children.
void SubtractChildren(gdi::Region& region, const Window* w) {
  const POINT origin = ClientOrigin(w);
  for (const Window* c : w->children) {
    if (region.IsEmpty()) return;
    if (!(c->style & WS_VISIBLE)) continue;
    RECT place = c->rect;
    OffsetRect(&place, origin.x, origin.y);
    region.SubtractRect(place);
  }
}

void AddUpdate(Window* w, const gdi::Region& clientRegion, UINT flags) {
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  // Clipping to the client area keeps the update region within it: in a 100 by 50 client, the
  // rectangle (80,40,200,200) becomes (80,40,100,50).
  gdi::Region r = clientRegion;
  r.IntersectRect(client);
  if (flags & RDW_INVALIDATE) {
    if (!r.IsEmpty()) {
      w->pending.UniteUpdate(r);
      // The erase request is sticky: a later invalidation without RDW_ERASE leaves it set.
      if (flags & RDW_ERASE) w->erasePending = true;
      gPaintHint = true;
    }
    if (flags & RDW_INTERNALPAINT) {
      w->pending.SetInternal(true);
      gPaintHint = true;
    }
  }
  if (flags & RDW_VALIDATE) {
    w->pending.SubtractUpdate(r);
    // A partial validation keeps the erase request, because the remaining update region may still
    // need its background.
    if (w->pending.Update().IsEmpty()) w->erasePending = false;
    if (flags & RDW_NOINTERNALPAINT) w->pending.SetInternal(false);
  }
  // Tested last, so RDW_NOERASE wins over RDW_ERASE given in the same call.
  if (flags & RDW_NOERASE) w->erasePending = false;
}

// region: in w's client coordinates; frame: the part of the whole window (window coordinates)
// concerned too.
void RedrawIn(Window* w, const gdi::Region& clientRegion, const gdi::Region* windowRegion, UINT flags, bool top) {
  // Nothing is recorded for a window that cannot be seen, but validation still goes through to
  // remove older pending work.
  if (!IsVisibleChain(w) && (flags & RDW_INVALIDATE)) return;
  AddUpdate(w, clientRegion, flags);
  if ((flags & RDW_FRAME) && (flags & RDW_INVALIDATE) && windowRegion) {
    gdi::Region frame = *windowRegion;
    // w->client is relative to the window's own corner, like windowRegion, so this leaves only the
    // non-client part. An area wholly inside the client leaves nothing and marks no frame.
    frame.SubtractRect(w->client);
    if (!frame.IsEmpty()) {
      w->pending.SetFrame(true);
      gPaintHint = true;
    }
  }
  if ((flags & RDW_VALIDATE) && (flags & RDW_NOFRAME)) w->pending.SetFrame(false);
  // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, children are included unless
  // WS_CLIPCHILDREN keeps the parent from drawing over them.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    // clientRegion (w client) -> c window coordinates: minus c's rect origin
    gdi::Region inWindow = clientRegion;
    // Two shifts lead from the parent's client to the child's client. For a child at x 20 whose
    // client starts 4 in, parent x 50 becomes 30 in the child's window and 26 in its client.
    inWindow.Offset(-c->rect.left, -c->rect.top);
    inWindow.IntersectRect(RECT{0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top});
    if (inWindow.IsEmpty()) continue;
    gdi::Region inClient = inWindow;
    inClient.Offset(-c->client.left, -c->client.top);
    // An invalidated area may cross a child's border even when the caller asked for no frame, so
    // RDW_FRAME is forced for children. Validation passes its flags on unchanged.
    UINT childFlags = flags | RDW_FRAME;
    if (flags & RDW_VALIDATE) childFlags = flags;
    RedrawIn(c, inClient, &inWindow, childFlags, false);
  }
  (void)top;
}

// Moves pixels within one surface: each destination pixel (x, y) takes its value from (x - dx, y -
// dy). The region is in surface coordinates and may reach past the edges.
void CopySurfaceRegion(gdi::Surface& s, const gdi::Region& dest, int dx, int dy) {
  if (dest.IsEmpty()) return;
  RECT b = dest.Bounds();
  // copy the source block first (it may overlap the destination)
  int w = b.right - b.left, h = b.bottom - b.top;
  std::vector<std::uint32_t> buf(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    int sy = b.top + y - dy;
    if (sy < 0 || sy >= s.Height()) continue;
    // The source span is cut to the surface, and the buffer offset makes up for the cut. With
    // b.left 3 and dx 5 the source would start at -2; x0 becomes 0 and is stored at column 0 + 5 -
    // 3 = 2.
    int x0 = std::max(0, b.left - dx), x1 = std::min(s.Width(), b.right - dx);
    if (x1 <= x0) continue;
    s.ReadSpan(sy, x0, x1 - x0, buf.data() + std::size_t(y) * std::size_t(w) + std::size_t(x0 + dx - b.left));
  }
  // The buffer spans the bounding box, but only the region's own rectangles are written, so pixels
  // in its gaps stay untouched.
  for (const RECT& r : dest.Rects()) {
    for (int y = std::max(0, int(r.top)); y < std::min(s.Height(), int(r.bottom)); ++y) {
      int x0 = std::max(0, int(r.left)), x1 = std::min(s.Width(), int(r.right));
      if (x1 <= x0) continue;
      s.WriteSpan(y, x0, x1 - x0, buf.data() + std::size_t(y - b.top) * std::size_t(w) + std::size_t(x0 - b.left));
    }
  }
}

}  // namespace

// The result is in screen coordinates, and is empty when w or an ancestor is hidden. It starts
// from the window's full place and is only ever cut down.
gdi::Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren, bool clipSiblings) {
  gdi::Region region;
  if (!IsVisibleChain(w)) return region;
  region.SetRect(clientOnly ? ClientScreenRect(w) : WindowScreenRect(w));
  SIZE screen = GetScreenSize();
  region.IntersectRect(RECT{0, 0, screen.cx, screen.cy});
  if (IsDesktop(w)) {
    if (clipChildren) SubtractChildren(region, w);
    return region;
  }
  // Each step up clips to the parent's client area and takes out siblings covering the current
  // ancestor, since whatever covers an ancestor covers w too.
  for (const Window* c = w; c->parent; c = c->parent) {
    const Window* p = c->parent;
    if (!IsDesktop(p)) region.IntersectRect(ClientScreenRect(p));
    // Children of the desktop are always clipped by their siblings. Below that level the
    // clipSiblings argument speaks for w alone, and the ancestors follow their own WS_CLIPSIBLINGS
    // style.
    bool clip = IsDesktop(p) || (c == w ? clipSiblings : bool(c->style & WS_CLIPSIBLINGS));
    if (clip) SubtractSiblingsAbove(region, c);
    if (region.IsEmpty()) return region;
  }
  if (clipChildren) SubtractChildren(region, w);
  return region;
}

namespace {

// Marks for painting the part of the screen where w shows (`shown`, its children's places
// still in): the client part into its update region, the rest as its frame.
void MarkShown(Window* w, gdi::Region shown) {
  if (shown.IsEmpty()) return;
  // Children are taken out before the split into client and frame, so an area wholly covered by
  // them marks nothing on w.
  if (w->style & WS_CLIPCHILDREN) {
    SubtractChildren(shown, w);
    if (shown.IsEmpty()) return;
  }
  const RECT cs = ClientScreenRect(w);
  gdi::Region clientPart = shown;
  clientPart.IntersectRect(cs);
  if (!clientPart.IsEmpty()) {
    clientPart.Offset(-cs.left, -cs.top);
    w->pending.UniteUpdate(clientPart);
    w->erasePending = true;
  }
  shown.SubtractRect(cs);
  if (!shown.IsEmpty()) w->pending.SetFrame(true);
  gPaintHint = true;
}

// One window's part in InvalidateScreenArea, then its children's. `shown`: where w shows
// within the area (as VisibleRegion gives it, children not taken out); `inside`: where its
// children may show (within its client area and its ancestors', not under a sibling of it
// or of an ancestor that clips them). Each child's parts are cut from these with the
// siblings above it as the walk goes: a window costs a few rectangle tests however many
// siblings are above it, and a subtree away from the area or covered costs one.
struct ScreenAreaWalk {
  // A plain rectangle test against these bounds rejects distant children before region work is
  // done.
  RECT areaBounds;
  // This window and the WS_CHILD windows below it are not marked; null excludes nothing.
  const Window* except;

  // excluded: w is `except` or below it (IsChild); belowExcept: w's children count as below it.
  void Visit(Window* w, const gdi::Region& shown, const gdi::Region& inside, bool excluded, bool belowExcept) {
    // An excluded window is still walked, because a descendant without WS_CHILD is not excluded
    // with it. When the desktop is `except`, its top-level windows without WS_CHILD are marked all
    // the same.
    if (!excluded) MarkShown(w, shown);
    if (inside.IsEmpty()) return;
    const POINT origin = ClientOrigin(w);
    const bool desktop = IsDesktop(w);
    gdi::Region uncovered = inside;  // what the visible siblings seen so far leave
    for (Window* c : w->children) {  // marking sends nothing: the list stays as it is
      if (!(c->style & WS_VISIBLE)) continue;
      RECT place = c->rect, common;
      OffsetRect(&place, origin.x, origin.y);
      const bool clipped = desktop || (c->style & WS_CLIPSIBLINGS);
      // A child without WS_CLIPSIBLINGS may draw beneath its siblings, so it is measured against
      // the full space and not against what they leave.
      const gdi::Region& room = clipped ? uncovered : inside;
      if (!room.IsEmpty() && IntersectRect(&common, &place, &areaBounds)) {
        RECT clientPlace = c->client;
        OffsetRect(&clientPlace, place.left, place.top);
        // Both rectangles are tested before regions are copied, because the descendants are
        // clipped by the client rectangle and not by the window rectangle.
        if (room.Intersects(place) || room.Intersects(clientPlace)) {
          gdi::Region childInside = room;
          childInside.IntersectRect(clientPlace);
          gdi::Region childShown = room;
          childShown.IntersectRect(place);
          const bool childBelow = (c->style & WS_CHILD) && (w == except || belowExcept);
          if (!childShown.IsEmpty() || !childInside.IsEmpty())
            Visit(c, childShown, childInside, c == except || childBelow, childBelow);
        }
      }
      // Done after the visit, so a child is never cut by its own place. If one sibling spans x 0
      // to 50 and the next 30 to 80, the second is left with 50 to 80. Children outside the area
      // are subtracted too, which does no harm.
      uncovered.SubtractRect(place);
    }
  }
};

}  // namespace

// The area is in screen coordinates. Nothing is sent from here: windows are only marked, and
// painting follows when FindWindowToPaint reaches them.
void InvalidateScreenArea(const gdi::Region& area, const Window* except) {
  if (area.IsEmpty()) return;
  Window* desktop = DesktopWindowObject();
  if (!(desktop->style & WS_VISIBLE)) return;
  const SIZE screen = GetScreenSize();
  gdi::Region inside = area;  // the desktop's children lie within the screen
  inside.IntersectRect(RECT{0, 0, screen.cx, screen.cy});
  gdi::Region shown = inside;
  shown.IntersectRect(desktop->rect);
  ScreenAreaWalk walk{area.Bounds(), except};
  walk.Visit(desktop, shown, inside, desktop == except, false);
}

// Replaces each visible window's update region with its full client area, covered parts included;
// covering windows are taken out later, when the paint context is made. includeFrame decides for w
// alone, as its descendants always get their frames marked.
void InvalidateWindowTree(Window* w, bool includeFrame) {
  ForEachWindow(w, [&](Window* c) {
    if (!IsVisibleChain(c)) return;
    c->pending.SetUpdate(gdi::Region(RECT{0, 0, c->client.right - c->client.left, c->client.bottom - c->client.top}));
    c->erasePending = true;
    if (includeFrame || c != w) c->pending.SetFrame(true);
  });
  gPaintHint = true;
}

// Returns a window that needs WM_PAINT, or null. Windows with only a frame pending are dealt with
// on the way, so this call can send messages and run window procedures.
Window* FindWindowToPaint(DWORD thread, Window* within) {
  if (!gPaintHint && !within) return nullptr;
  // The bound ends the search if WM_NCPAINT handlers keep causing new frame work.
  for (int guard = 0; guard < 100000; ++guard) {
    Window* found = FirstNeedingPaint(within ? within : DesktopWindowObject(), thread);
    if (!found) {
      // Finding nothing for one thread does not prove the others idle, so the hint is cleared only
      // after a second search that accepts any thread.
      if (!within && !FirstNeedingPaint(DesktopWindowObject(), 0)) gPaintHint = false;
      return nullptr;
    }
    if (found->pending.Update().IsEmpty() && !found->pending.Internal()) {
      // Only the frame: WM_NCPAINT now, no WM_PAINT.
      PaintFrameIfPending(found);
      continue;
    }
    return found;
  }
  return nullptr;
}

void PaintWindowNow(Window* w) {
  // Taken before any message is sent: the handler may destroy w, and then only the handle can
  // still be checked.
  HWND h = w->handle;
  if (w->pending.Update().IsEmpty() && !w->pending.Internal()) {
    PaintFrameIfPending(w);
    return;
  }
  BusyScope busy(w);
  SendTo(w, WM_PAINT, 0, 0);
  if (FromHandle(h)) {
    PaintFrameIfPending(w);
    // Whatever is still pending is dropped, so a handler that never calls BeginPaint does not make
    // FlushPaints pick the same window over and over.
    ClearPendingPaint(w);
  }
}

// Paints the calling thread's windows one at a time, searching anew after each, since a handler
// may add, hide or destroy windows. The bound stops endless repainting.
void FlushPaints() {
  DWORD me = GetCurrentThreadId();
  for (int i = 0; i < 100000; ++i) {
    Window* w = FindWindowToPaint(me, nullptr);
    if (!w) return;
    PaintWindowNow(w);
  }
}

void ReleaseAllDCsOf(Window* w) {
  auto& dcs = LiveDCs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->window == w->handle) {
      DeleteDC(it->dc);
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
}

void ScreenChanged(const RECT& r) {
  if (IsRectEmpty(&r)) return;
  // The first rectangle replaces the stale one; later ones grow a single bounding box. (0,0,10,10)
  // followed by (90,90,100,100) gives (0,0,100,100), including the untouched middle.
  if (!gDirtyAny) gDirty = r;
  else UnionRect(&gDirty, &gDirty, &r);
  gDirtyAny = true;
}

RECT TakeDirtyScreenRect() {
  RECT r = gDirtyAny ? gDirty : RECT{};
  gDirtyAny = false;
  return r;
}

// extraScreen is in screen coordinates and is either kept or cut out, depending on intersect. The
// context is recorded so that ReleaseDC, WindowFromDC and ReleaseAllDCsOf can find it.
HDC MakeWindowDC(Window* w, bool windowDC, bool clipChildren, bool clipSiblings, const gdi::Region* extraScreen,
                 bool intersect) {
  gdi::Region vis = VisibleRegion(w, !windowDC, clipChildren, clipSiblings);
  if (extraScreen) {
    if (intersect) vis.Intersect(*extraScreen);
    else vis.Subtract(*extraScreen);
  }
  RECT base = windowDC ? WindowScreenRect(w) : ClientScreenRect(w);
  POINT origin{base.left, base.top};
  // The region was built on the screen but the context wants it relative to its origin, so the
  // shift must come after the combination with extraScreen.
  vis.Offset(-origin.x, -origin.y);
  HDC dc = gdi::CreateSurfaceDC(&ScreenSurface(), origin, vis);
  if (dc) {
    LiveDCs().push_back(DcRecord{dc, w->handle, windowDC});
    // The font and colours a window context starts with.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
  }
  return dc;
}

}  // namespace win

using namespace win;

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  Window* w = window ? FromHandle(window) : DesktopWindowObject();
  if (!w) return FALSE;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  gdi::Region r;
  // A region takes precedence over a rectangle, and with neither the whole client area is meant.
  // All are in client coordinates.
  if (region) {
    gdi::Region* src = gdi::RegionOf(region);
    if (!src) return FALSE;
    r = *src;
  } else if (rect) {
    r.SetRect(*rect);
  } else {
    r.SetRect(client);
  }
  gdi::Region windowPart;
  if (flags & RDW_FRAME) {
    // A given area is shifted from client to window coordinates; with none given, the whole window
    // including its borders counts.
    if (region || rect) {
      windowPart = r;
      windowPart.Offset(w->client.left, w->client.top);
    } else {
      windowPart.SetRect(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
    }
  }
  if (!window && (flags & RDW_INVALIDATE)) flags |= RDW_ALLCHILDREN;
  RedrawIn(w, r, (flags & RDW_FRAME) ? &windowPart : nullptr, flags, true);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    DWORD me = GetCurrentThreadId();
    for (int i = 0; i < 100000; ++i) {
      // Limited to w's subtree and the calling thread; windows of other threads stay pending.
      // RDW_ERASENOW takes the same full painting path as RDW_UPDATENOW.
      Window* p = FindWindowToPaint(me, w);
      if (!p) break;
      PaintWindowNow(p);
    }
  }
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (window && !IsWindow(window)) return FALSE;
  // A null window means the desktop, where RedrawWindow also adds RDW_ALLCHILDREN; RDW_FRAME then
  // carries the request to the borders.
  return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? UINT(RDW_ERASE) : 0u) | (window ? 0u : UINT(RDW_FRAME)));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  if (!IsWindow(window)) return FALSE;
  if (!region) return InvalidateRect(window, nullptr, erase);
  return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? UINT(RDW_ERASE) : 0u));
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  if (!IsWindow(window)) return FALSE;
  // RDW_NOCHILDREN keeps the children's own update regions, which would otherwise be validated
  // along with a parent lacking WS_CLIPCHILDREN.
  return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND window, HRGN region) {
  if (!IsWindow(window)) return FALSE;
  return RedrawWindow(window, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

namespace {
void EraseNow(Window* w) {
  PaintFrameIfPending(w);
  if (w->erasePending && FromHandle(w->handle)) {
    // Cleared before sending, so a BeginPaint that follows does not erase a second time. The
    // update region stays, so WM_PAINT is still due.
    w->erasePending = false;
    gdi::Region screen = w->pending.Update();
    RECT cs = ClientScreenRect(w);
    screen.Offset(cs.left, cs.top);
    HDC dc = MakeWindowDC(w, false, bool(w->style & WS_CLIPCHILDREN), true, &screen, true);
    SendTo(w, WM_ERASEBKGND, WPARAM(dc), 0);
    ReleaseDC(w->handle, dc);
  }
}
}  // namespace

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  if (erase && !w->pending.Update().IsEmpty()) EraseNow(w);
  // Erasing runs window procedures that may destroy the window, so the handle is looked up again
  // before w is read.
  if (!FromHandle(window)) return FALSE;
  RECT b = w->pending.Update().IsEmpty() ? RECT{} : w->pending.Update().Bounds();
  if (rect) *rect = b;
  return !IsRectEmpty(&b);
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  Window* w = FromHandle(window);
  gdi::Region* target = gdi::RegionOf(region);
  if (!w || !target) return ERROR;
  if (erase && !w->pending.Update().IsEmpty()) EraseNow(w);
  if (!FromHandle(window)) return ERROR;
  *target = w->pending.Update();
  return target->Complexity();
}

BOOL UpdateWindow(HWND window) {
  Window* w = FromHandle(window);
  if (!w) return FALSE;
  if (w->pending.Any() && IsVisibleChain(w)) PaintWindowNow(w);
  return TRUE;
}

// Takes over the pending update: the frame is painted first, then the update region becomes the
// context's clip and the pending state is emptied. EndPaint must follow to release the context and
// reset inPaint.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  Window* w = FromHandle(window);
  if (!w || !paint) return nullptr;
  DrawCaretIfOwner(w, true);
  if (w->pending.Frame()) {
    PaintFrameIfPending(w);
    if (!FromHandle(window)) return nullptr;
  }
  // Both values are copied first because ClearPendingPaint wipes them.
  gdi::Region update = w->pending.Update();
  bool erase = w->erasePending;
  ClearPendingPaint(w);
  RECT cs = ClientScreenRect(w);
  gdi::Region screen = update;
  screen.Offset(cs.left, cs.top);
  HDC dc = MakeWindowDC(w, false, bool(w->style & WS_CLIPCHILDREN), true, &screen, true);
  *paint = PAINTSTRUCT();
  paint->hdc = dc;
  paint->rcPaint = update.IsEmpty() ? RECT{} : update.Bounds();
  w->inPaint = true;
  if (erase && dc) {
    LRESULT r = SendTo(w, WM_ERASEBKGND, WPARAM(dc), 0);
    // A handler that returns 0 did not erase, and fErase tells the painting code to do so itself.
    paint->fErase = r == 0;
  }
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  Window* w = FromHandle(window);
  // Released before the window is checked, so the context does not leak when the window was
  // destroyed during painting.
  if (paint && paint->hdc) ReleaseDC(window, paint->hdc);
  if (!w) return FALSE;
  w->inPaint = false;
  DrawCaretIfOwner(w, false);
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

HDC GetDC(HWND window) {
  Window* w = window ? FromHandle(window) : DesktopWindowObject();
  if (!w) return nullptr;
  bool top = IsTopLevel(w) || IsDesktop(w);
  if (!window) {
    // The whole screen, nothing clipped.
    SIZE s = GetScreenSize();
    gdi::Region all(RECT{0, 0, s.cx, s.cy});
    HDC dc = gdi::CreateSurfaceDC(&ScreenSurface(), POINT{0, 0}, all);
    if (dc) LiveDCs().push_back(DcRecord{dc, DesktopWindowObject()->handle, true});
    return dc;
  }
  return MakeWindowDC(w, false, bool(w->style & WS_CLIPCHILDREN), top || (w->style & WS_CLIPSIBLINGS), nullptr, true);
}

HDC GetWindowDC(HWND window) {
  Window* w = window ? FromHandle(window) : DesktopWindowObject();
  if (!w) return nullptr;
  bool top = IsTopLevel(w) || IsDesktop(w);
  return MakeWindowDC(w, true, bool(w->style & WS_CLIPCHILDREN), top || (w->style & WS_CLIPSIBLINGS), nullptr, true);
}

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
  Window* w = window ? FromHandle(window) : DesktopWindowObject();
  if (!w) return nullptr;
  bool top = IsTopLevel(w) || IsDesktop(w);
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
  bool clipSiblings = top || (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS);
  // Applied after the styles are read, so DCX_PARENTCLIP overrides both the flag and the window's
  // WS_CLIPCHILDREN.
  if (flags & DCX_PARENTCLIP) clipChildren = false;
  gdi::Region* extra = nullptr;
  bool intersect = true;
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && reinterpret_cast<std::uintptr_t>(clip) != 1) {
    extra = gdi::RegionOf(clip);
    intersect = flags & DCX_INTERSECTRGN;
  }
  // Declared at this level because extra may point to it until MakeWindowDC returns. The update
  // flags replace a clip region passed in the same call.
  gdi::Region updateScreen;
  if (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE)) {
    updateScreen = w->pending.Update();
    RECT cs = ClientScreenRect(w);
    updateScreen.Offset(cs.left, cs.top);
    extra = &updateScreen;
    intersect = flags & DCX_INTERSECTUPDATE;
  }
  return MakeWindowDC(w, flags & DCX_WINDOW, clipChildren, clipSiblings, extra, intersect);
}

int ReleaseDC(HWND window, HDC dc) {
  auto& dcs = LiveDCs();
  for (auto it = dcs.begin(); it != dcs.end(); ++it)
    if (it->dc == dc) {
      if (gdi::IsLiveDC(dc)) {
        const gdi::Region& vis = dc->GetVisibleRegion();
        if (!vis.IsEmpty()) {
          // Drawing is not tracked pixel by pixel, so the whole visible bounding box is reported
          // as changed. With origin (100,50), bounds of (0,0,20,10) become (100,50,120,60).
          RECT b = vis.Bounds();
          POINT o = dc->GetOrigin();
          OffsetRect(&b, o.x, o.y);
          ScreenChanged(b);
        }
      }
      DeleteDC(dc);
      dcs.erase(it);
      return 1;
    }
  (void)window;
  return 0;
}

HWND WindowFromDC(HDC dc) {
  for (auto& r : LiveDCs())
    if (r.dc == dc) return r.window;
  return nullptr;
}

BOOL PaintDesktop(HDC dc) {
  RECT r;
  GetClipBox(dc, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BACKGROUND));
  return TRUE;
}

// Moves visible pixels, works out what the move uncovers, and shifts the pending update and
// optionally the children with it. The uncovered area is reported to the caller but invalidated
// only with SW_INVALIDATE.
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags) {
  Window* w = FromHandle(window);
  if (!w) return ERROR;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT src = client, clipR = client;
  if (scroll) IntersectRect(&src, scroll, &client);
  if (clip) IntersectRect(&clipR, clip, &client);
  gdi::Region invalid;
  if (IsVisibleChain(w) && (dx || dy)) {
    RECT cs = ClientScreenRect(w);
    gdi::Region vis = VisibleRegion(w, true, bool(w->style & WS_CLIPCHILDREN), true);
    vis.Offset(-cs.left, -cs.top);  // client coordinates
    // Only pixels visible both before and after the move are copied. In a fully visible client 100
    // high with dy -10, rows 0 to 100 move to -10 to 90 and are cut to 0 to 90, which leaves rows
    // 90 to 100 invalid.
    gdi::Region movable = vis;
    movable.IntersectRect(src);
    movable.Offset(dx, dy);
    movable.Intersect(vis);
    movable.IntersectRect(clipR);
    // pixels whose source is not visible (covered) cannot be moved
    gdi::Region dest = movable;
    gdi::Region screenDest = dest;
    screenDest.Offset(cs.left, cs.top);
    CopySurfaceRegion(ScreenSurface(), screenDest, dx, dy);
    if (!screenDest.IsEmpty()) ScreenChanged(screenDest.Bounds());
    invalid.SetRect(src);
    invalid.IntersectRect(clipR);
    invalid.Subtract(dest);
    // The old update region moves with the pixels.
    if (!w->pending.Update().IsEmpty()) {
      // Only the part inside the scrolled rectangle moves; the rest stays put. With dy -10, a
      // dirty strip at rows 40 to 50 ends at 30 to 40.
      gdi::Region moved = w->pending.Update();
      moved.IntersectRect(src);
      gdi::Region kept = w->pending.Update();
      kept.SubtractRect(src);
      moved.Offset(dx, dy);
      moved.IntersectRect(clipR);
      kept.Unite(moved);
      w->pending.SetUpdate(kept);
    }
  }
  if (flags & SW_SCROLLCHILDREN) {
    // Walks a copy, because SetWindowPos can run window procedures that change the child list.
    for (Window* c : std::vector<Window*>(w->children)) {
      RECT r = c->rect;
      if (scroll) {
        RECT tmp;
        // With a scroll rectangle, only children touching it move.
        if (!IntersectRect(&tmp, &r, &src)) continue;
      }
      SetWindowPos(c->handle, nullptr, r.left + dx, r.top + dy, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
      if (!IsWindow(window)) return ERROR;
      // The move was made with SWP_NOREDRAW, so the child's tree is marked for painting here.
      InvalidateWindowTree(c, true);
    }
  }
  if (update)
    if (gdi::Region* u = gdi::RegionOf(update)) *u = invalid;
  if (updateRect) *updateRect = invalid.IsEmpty() ? RECT{} : invalid.Bounds();
  if ((flags & SW_INVALIDATE) && !invalid.IsEmpty()) {
    // RedrawWindow takes a region handle, so a temporary one is made; it copies the contents, and
    // the handle can be deleted right after.
    HRGN h = gdi::CreateRegionObject(invalid);
    RedrawWindow(window, nullptr, h, RDW_INVALIDATE | ((flags & SW_ERASE) ? UINT(RDW_ERASE) : 0u) | RDW_ALLCHILDREN);
    DeleteObject(h);
  }
  return invalid.Complexity();
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children move only when the whole client area scrolls, that is, when no scroll rectangle is
  // given.
  return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (scroll ? 0u : UINT(SW_SCROLLCHILDREN))) != ERROR;
}

// Works on the context's own surface and marks no window: the uncovered area goes back through
// update and updateRect, and the caller decides what to repaint.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
  if (!gdi::IsLiveDC(dc)) return FALSE;
  gdi::Surface* s = dc->GetSurface();
  if (!s) return FALSE;
  POINT o = dc->GetOrigin();
  gdi::Region vis = dc->GetVisibleRegion();  // device coordinates
  RECT src = scroll ? *scroll : vis.Bounds();
  RECT clipR = clip ? *clip : src;
  if (!clip && !scroll) clipR = vis.Bounds();
  gdi::Region dest = vis;
  dest.IntersectRect(src);
  dest.Offset(dx, dy);
  dest.Intersect(vis);
  dest.IntersectRect(clipR);
  gdi::Region screenDest = dest;
  // The region is relative to the context's origin, while the copy works in surface coordinates.
  screenDest.Offset(o.x, o.y);
  CopySurfaceRegion(*s, screenDest, dx, dy);
  // Other surfaces, such as a bitmap in memory, do not affect the screen's dirty rectangle.
  if (s == &ScreenSurface() && !screenDest.IsEmpty()) ScreenChanged(screenDest.Bounds());
  gdi::Region invalid(src);
  invalid.IntersectRect(clipR);
  invalid.Subtract(dest);
  if (update)
    if (gdi::Region* u = gdi::RegionOf(update)) *u = invalid;
  if (updateRect) *updateRect = invalid.IsEmpty() ? RECT{} : invalid.Bounds();
  return TRUE;
}
