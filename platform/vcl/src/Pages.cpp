// Tab strips (TCustomTabControl, TTabControl) and page controls with their tab sheets.
#include <vcl/ComCtrls.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/StringList.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/Window.h>

#include <algorithm>

IMPLEMENT_CLASS(TCustomTabControl) {}
IMPLEMENT_CLASS(TTabControl) {
  Published<&TTabControl::GetTabIndex, &TTabControl::SetTabIndex>("TabIndex", -1);
  Published<&TTabControl::GetTabs, &TTabControl::SetTabs>("Tabs");
  Published<&TTabControl::GetTabHeight, &TTabControl::SetTabHeight>("TabHeight", 0);
  Published<&TTabControl::GetTabWidth, &TTabControl::SetTabWidth>("TabWidth", 0);
  Published<&TTabControl::GetAlign, &TTabControl::SetAlign>("Align", alNone);
  Published<&TTabControl::GetFont, &TTabControl::SetFont>("Font");
  Published<&TTabControl::GetTabOrder, &TTabControl::SetTabOrder>("TabOrder");
  Published<&TTabControl::OnChange>("OnChange");
  Published<&TTabControl::OnChanging>("OnChanging");
}
IMPLEMENT_CLASS(TTabSheet) {
  Published<&TTabSheet::GetCaption, &TTabSheet::SetCaption>("Caption");
  Published<&TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex>("PageIndex");
  Published<&TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible>("TabVisible", true);
  Published<&TTabSheet::GetFont, &TTabSheet::SetFont>("Font");
}
IMPLEMENT_CLASS(TPageControl) {
  Published<&TPageControl::GetTabHeight, &TPageControl::SetTabHeight>("TabHeight", 0);
  Published<&TPageControl::GetTabWidth, &TPageControl::SetTabWidth>("TabWidth", 0);
  Published<&TPageControl::GetAlign, &TPageControl::SetAlign>("Align", alNone);
  Published<&TPageControl::GetFont, &TPageControl::SetFont>("Font");
  Published<&TPageControl::GetTabOrder, &TPageControl::SetTabOrder>("TabOrder");
  Published<&TPageControl::OnChange>("OnChange");
  Published<&TPageControl::OnChanging>("OnChanging");
}

// ---- TCustomTabControl ----------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TCustomTabControl)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMFocusChanged)
  MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMFocusChanged)
  MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
  MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
END_MESSAGE_MAP

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csAcceptsControls, csDoubleClicks, csOpaque};
  width_ = 289;
  height_ = 193;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clBtnFace;
  brush_->SetColor(color_);
}

// 0 means each tab is as wide as its caption needs; negative values become 0. The page area does
// not depend on the width, so a repaint is enough, while SetTabHeight must also realign.
void TCustomTabControl::SetTabWidth(int value) {
  tabWidth_ = std::max(0, value);
  Invalidate();
}
void TCustomTabControl::SetTabHeight(int value) {
  tabHeight_ = std::max(0, value);
  Realign();
  Invalidate();
}

// Bottom edge of the tab row in pixels. Tabs start at y = 2, so a set height of 20 gives 22 and
// the tab keeps its full 20; with no set height the font decides, a text height of 13 giving 21.
int TCustomTabControl::RowHeight() {
  if (tabHeight_ > 0) return tabHeight_ + 2;
  GetCanvas()->GetFont()->Assign(GetFont());
  return GetCanvas()->TextHeight("Ag") + 8;
}

TRect TCustomTabControl::TabRect(int index) {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  const int row = RowHeight();
  int x = 2;
  for (int i = 0; i < TabCount(); ++i) {
    // Each tab starts where the last one ended: with a fixed width of 80, tab 1 spans x 82 to 162.
    // Caption width is taken without the accelerator mark, plus 12 for the margins.
    const int w = tabWidth_ > 0 ? tabWidth_ : c->TextWidth(vcl::stdctl::StripAccel(TabCaption(i))) + 12;
    if (i == index) return TRect{x, 2, x + w, row};
    x += w;
  }
  return TRect{0, 0, 0, 0};
}

int TCustomTabControl::IndexOfTabAt(int x, int y) {
  for (int i = 0; i < TabCount(); ++i) {
    TRect r = TabRect(i);
    // Right and bottom are exclusive, so neighbours share no pixel. y is tested from 0 and not
    // from r.top, as the current tab is drawn two pixels higher.
    if (x >= r.left && x < r.right && y >= 0 && y < r.bottom) return i;
  }
  return -1;
}

TRect TCustomTabControl::GetDisplayRect() {
  const int row = RowHeight();
  // At the default 289 by 193 with a row of 21 this is 2, 23, 287, 191. The max calls keep right
  // and bottom from falling below left and top in a control too small for its tabs.
  return TRect{2, row + 2, std::max(2, width_ - 2), std::max(row + 2, height_ - 2)};
}

void TCustomTabControl::AlignControls(TControl* control, TRect& rect) {
  // Replaces the area given by the caller, so that an alClient page fills the space below the tabs
  // instead of covering them.
  rect = GetDisplayRect();
  TCustomControl::AlignControls(control, rect);
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}
void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// Asks the dialog handling to leave the arrow keys to KeyDown.
void TCustomTabControl::WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }
// Reports the background as erased: Paint fills the whole control itself, and an extra erase would
// only flicker.
void TCustomTabControl::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }
// The current tab carries the focus mark only while the control has the focus: redraw that
// tab (as Paint draws it, a little larger than its rectangle) when the focus comes or goes.
void TCustomTabControl::WMFocusChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  const int current = CurrentTab();
  if (current < 0 || current >= TabCount() || !HandleAllocated()) return;
  const TRect tab = TabRect(current);
  RECT r{tab.left - 2, tab.top - 2, tab.right + 2, tab.bottom + 1};
  InvalidateRect(GetHandle(), &r, FALSE);
}
void TCustomTabControl::CMFontChanged(TMessage& message) {
  INHERITED_MESSAGE(message);
  Realign();
  Invalidate();
}

void TCustomTabControl::CMDialogKey(TWMKey& message) {
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is on the control or inside it.
  if (message.CharCode() == VK_TAB && GetKeyState(VK_CONTROL) < 0 && HandleAllocated() &&
      (GetFocus() == GetHandle() || IsChild(GetHandle(), GetFocus()))) {
    const int count = TabCount();
    if (count > 0) {
      int next = CurrentTab();
      // Wraps both ways: of 4 tabs, 3 goes on to 0 and 0 goes back to 3. With no current tab (-1)
      // forward gives 0 and backward the last.
      next = GetKeyState(VK_SHIFT) < 0 ? (next <= 0 ? count - 1 : next - 1) : (next + 1) % count;
      SelectTab(next);
    }
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

// A tab's caption "&X" makes X its accelerator: Alt+X (or X where the focused control takes
// no characters) selects that tab. A letter no tab takes goes on to the controls inside, so
// a button on the page shown answers its own accelerator (those on hidden pages cannot take
// focus and let it pass).
void TCustomTabControl::CMDialogChar(TWMKey& message) {
  if (!GetEnabled() || !GetShowing()) return;
  for (int i = 0; i < TabCount(); ++i)
    if (vcl::stdctl::IsAccel(message.CharCode(), TabCaption(i))) {
      if (i != CurrentTab()) SelectTab(i);
      message.Result = 1;
      return;
    }
  INHERITED_MESSAGE(message);
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    const int index = IndexOfTabAt(x, y);
    if (index >= 0) {
      if (CanFocus() && !Focused()) SetFocus();
      if (index != CurrentTab()) SelectTab(index);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomTabControl::KeyDown(Word& key, TShiftState shift) {
  const int count = TabCount();
  if (count > 0 && (key == VK_LEFT || key == VK_RIGHT)) {
    const int current = CurrentTab();
    // Stops at the ends, unlike Ctrl+Tab: on the last tab Right gives the same index and nothing
    // is selected, yet the key is still used up.
    int next = key == VK_RIGHT ? std::min(count - 1, current + 1) : std::max(0, current - 1);
    if (next != current) SelectTab(next);
    key = 0;
    return;
  }
  TCustomControl::KeyDown(key, shift);
}

void TCustomTabControl::Paint() {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  c->GetBrush()->SetColor(GetColor());
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(TRect{0, 0, width_, height_});
  const int row = RowHeight();
  RECT frame{0, row, width_, height_};
  // The page's frame goes first, so the current tab can be painted over its top line.
  DrawEdge(c->GetHandle(), &frame, EDGE_RAISED, BF_RECT);
  const int current = CurrentTab();
  for (int i = 0; i < TabCount(); ++i) {
    TRect r = TabRect(i);
    if (i == current) {
      // WMFocusChanged invalidates this same enlarged rectangle, so the two must change together.
      r.left -= 2;
      r.right += 2;
      r.top -= 2;
      r.bottom += 1;  // joins the page below
    }
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(TRect{r.left, r.top, r.right, r.bottom});
    c->GetPen()->SetColor(clBtnHighlight);
    c->MoveTo(r.left, r.bottom - 1);
    c->LineTo(r.left, r.top + 2);
    c->LineTo(r.left + 2, r.top);
    c->LineTo(r.right - 2, r.top);
    c->GetPen()->SetColor(clBtnShadow);
    c->MoveTo(r.right - 2, r.top + 1);
    c->LineTo(r.right - 2, r.bottom - 1);
    c->GetPen()->SetColor(cl3DDkShadow);
    c->MoveTo(r.right - 1, r.top + 2);
    c->LineTo(r.right - 1, r.bottom - 1);
    RECT tr{r.left, r.top, r.right, r.bottom};
    c->GetBrush()->SetStyle(bsClear);
    DrawText(c->GetHandle(), TabCaption(i), &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    c->GetBrush()->SetStyle(bsSolid);
    if (i == current && HandleAllocated() && GetFocus() == GetHandle()) {
      TRect fr{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
      c->DrawFocusRect(fr);
    }
  }
}

// ---- TTabControl ----------------------------------------------------------------------------
TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner) {
  tabs_ = new TStringList;
  tabs_->OnChange = [this](TObject*) { TabsChanged(); };
}

TTabControl::~TTabControl() {
  tabs_->OnChange = nullptr;
  delete tabs_;
}

void TTabControl::SetTabs(TStrings* value) { tabs_->Assign(value); }

// Keeps the index within the list without firing events: index 2 with two tabs left becomes 1, an
// emptied list gives -1, and -1 becomes 0 as soon as there is a tab again.
void TTabControl::TabsChanged() {
  if (tabIndex_ >= tabs_->GetCount()) tabIndex_ = tabs_->GetCount() - 1;
  if (tabIndex_ < 0 && tabs_->GetCount() > 0) tabIndex_ = 0;
  Invalidate();
}

int TTabControl::TabCount() { return tabs_->GetCount(); }
std::string TTabControl::TabCaption(int index) { return tabs_->GetStrings(index); }

// A change from code, made without OnChanging or OnChange; -1 selects no tab, other values out of
// range are ignored.
void TTabControl::SetTabIndex(int value) {
  if (value < -1 || value >= tabs_->GetCount()) return;
  tabIndex_ = value;
  Invalidate();
}

bool TTabControl::SelectTab(int index) {
  if (index < 0 || index >= tabs_->GetCount() || index == tabIndex_) return false;
  if (!CanChange()) return false;
  tabIndex_ = index;
  Invalidate();
  Change();
  return true;
}

// ---- TTabSheet ------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TTabSheet)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
END_MESSAGE_MAP

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = {csAcceptsControls, csNoDesignVisible};
  visible_ = false;
  align_ = alClient;
  parentColor_ = true;
}

TTabSheet::~TTabSheet() {
  // pageControl_ is null here if the page control was destroyed first.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) { SetParent(value); }

// Parent and page list change together here, and SetPageControl uses the same way. The sheet
// leaves its old page control before the parent changes and joins the new one after, because
// InsertPage may show it at once. Setting the same page control again keeps the sheet's place.
void TTabSheet::SetParent(TWinControl* value) {
  auto* pc = dynamic_cast<TPageControl*>(value);
  if (pageControl_ && pageControl_ != pc) pageControl_->RemovePage(this);
  TWinControl::SetParent(value);
  if (pc && pageControl_ != pc) pc->InsertPage(this);
}

// Position among all pages, hidden tabs included, whereas GetTabIndex counts only visible tabs:
// with the middle of three tabs hidden, the last page has page index 2 and tab index 1.
int TTabSheet::GetPageIndex() {
  if (!pageControl_) return -1;
  auto& v = pageControl_->pages_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void TTabSheet::SetPageIndex(int value) {
  if (!pageControl_) return;
  auto& v = pageControl_->pages_;
  value = std::clamp(value, 0, int(v.size()) - 1);
  v.erase(std::find(v.begin(), v.end(), this));
  // value is the final position: moving A of A B C D to 2 leaves B C D, then gives B C A D. The
  // active page is held by pointer and is not affected.
  v.insert(v.begin() + value, this);
  pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool value) {
  if (tabVisible_ == value) return;
  tabVisible_ = value;
  if (pageControl_) pageControl_->Invalidate();
}

int TTabSheet::GetTabIndex() {
  if (!pageControl_ || !tabVisible_) return -1;
  int n = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return n;
    if (p->tabVisible_) ++n;
  }
  return -1;
}

void TTabSheet::CMTextChanged(TMessage&) {
  if (pageControl_) pageControl_->Invalidate();
}

// ---- TPageControl ---------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(TPageControl)
END_MESSAGE_MAP

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {
  controlStyle_.Exclude(csAcceptsControls);
}

// Without clipping, the control's ground painted after a page was (when it takes the focus)
// covers the page, and the page's graphic controls (speed buttons) are left blank.
void TPageControl::CreateParams(TCreateParams& params) {
  TCustomTabControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
}

TPageControl::~TPageControl() {
  // Sheets destroyed later find no page control and do not call RemovePage on it.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

TTabSheet* TPageControl::GetPages(int index) const {
  if (index < 0 || index >= int(pages_.size())) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return pages_[index];
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  if (!activePage_) ChangeActivePage(page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
  TTabSheet* next = nullptr;
  if (page == activePage_) {
    // Chosen while the page is still in the list, since the search starts from its place: removing
    // B of A B C takes C, removing C wraps to A. If the search comes back to the page itself, no
    // other tab is visible and nothing becomes active.
    next = FindNextPage(page, true, true);
    if (next == page) next = nullptr;
  }
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  page->pageControl_ = nullptr;
  if (page == activePage_) {
    // Cleared first, so ChangeActivePage has no old page to touch; the one removed may be in its
    // destructor.
    activePage_ = nullptr;
    if (next) ChangeActivePage(next);
  }
  Invalidate();
}

int TPageControl::TabCount() {
  return int(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->tabVisible_; }));
}

TTabSheet* TPageControl::VisibleTab(int index) {
  // The index is counted down only on visible tabs: with B of A B C hidden, index 1 passes A,
  // skips B and stops at C. A negative index finds nothing.
  for (TTabSheet* p : pages_)
    if (p->tabVisible_ && index-- == 0) return p;
  return nullptr;
}

std::string TPageControl::TabCaption(int index) {
  TTabSheet* p = VisibleTab(index);
  return p ? p->GetCaption() : std::string();
}

int TPageControl::GetTabIndex() { return activePage_ ? activePage_->GetTabIndex() : -1; }

bool TPageControl::SelectTab(int index) {
  TTabSheet* page = VisibleTab(index);
  if (!page || page == activePage_) return false;
  if (!CanChange()) return false;
  ChangeActivePage(page);
  Change();
  return true;
}

// Set from code, so no events; null leaves no page shown and a sheet of another page control is
// ignored.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  ChangeActivePage(page);
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page == activePage_) return;
  TCustomForm* form = GetParentForm(this);
  // The focus leaves a page that is going away: to the page control itself.
  if (form && activePage_ && form->GetActiveControl() && activePage_->ContainsControl(form->GetActiveControl()) &&
      CanFocus())
    form->SetActiveControl(this);
  TTabSheet* old = activePage_;
  activePage_ = page;
  // The new page is shown before the old one is hidden, so the bare ground does not appear between
  // them.
  if (page) {
    page->BringToFront();
    page->SetVisible(true);
  }
  if (old) old->SetVisible(false);
  Invalidate();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) {
  const int count = int(pages_.size());
  if (count == 0) return nullptr;
  int start = int(std::find(pages_.begin(), pages_.end(), current) - pages_.begin());
  // A page not in the list (or null) starts the search at the far end, so that the first step
  // lands on page 0 going forward or on the last going back.
  if (start >= count) start = goForward ? count - 1 : 0;
  int i = start;
  // The start page is tried last, so the result may be current itself; null means no page
  // qualifies. Adding count - 1 steps back without a negative remainder.
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    if (!checkTabVisible || pages_[i]->tabVisible_) return pages_[i];
  } while (i != start);
  return nullptr;
}

// Fires the same events as a tab click, but not when the search finds only the page already
// active.
void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* page = FindNextPage(activePage_, goForward, true);
  if (page && page != activePage_ && CanChange()) {
    ChangeActivePage(page);
    Change();
  }
}

// Climbs from the control to the sheet of this page control that holds it; sheets of page controls
// nested inside are passed over. No change events fire.
void TPageControl::ShowControl(TControl* control) {
  for (TControl* c = control; c; c = c->GetParent()) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(c)) {
      if (sheet->pageControl_ == this) {
        ChangeActivePage(sheet);
        return;
      }
    }
  }
}

void TPageControl::CMShowControl(TMessage&) {}

void TPageControl::GetChildren(TGetChildProc proc, TComponent*) {
  // Gives the sheets in page order, which BringToFront does not disturb as it would the stacking
  // order.
  for (TTabSheet* p : pages_) proc(p);
}
