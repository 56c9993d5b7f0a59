// Notebooks: pages chosen by index or name, with or without tabs.
#include <vcl/Notebook.h>

#include <classes/Published.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include "NamedPages.h"

#include <algorithm>

IMPLEMENT_CLASS(TPage) { Published<&TPage::GetCaption, &TPage::SetCaption>("Caption"); }
IMPLEMENT_CLASS(TNotebook) {
  Published<&TNotebook::GetActivePage, &TNotebook::SetActivePage>("ActivePage");
  Published<&TNotebook::GetAlign, &TNotebook::SetAlign>("Align", alNone);
  Published<&TNotebook::GetPageIndex, &TNotebook::SetPageIndex>("PageIndex", 0);
  Published<&TNotebook::GetPages, &TNotebook::SetPages>("Pages");
  Published<&TNotebook::OnPageChanged>("OnPageChanged");
}
IMPLEMENT_CLASS(TTabPage) { Published<&TTabPage::GetCaption, &TTabPage::SetCaption>("Caption"); }
IMPLEMENT_CLASS(TTabbedNotebook) {
  Published<&TTabbedNotebook::GetActivePage, &TTabbedNotebook::SetActivePage>("ActivePage");
  Published<&TTabbedNotebook::GetAlign, &TTabbedNotebook::SetAlign>("Align", alNone);
  Published<&TTabbedNotebook::GetPageIndex, &TTabbedNotebook::SetPageIndex>("PageIndex", 0);
  Published<&TTabbedNotebook::GetPages, &TTabbedNotebook::SetPages>("Pages");
  Published<&TTabbedNotebook::OnChange>("OnChange");
  Published<&TTabbedNotebook::OnClick>("OnClick");
}

// ---- TPage ----------------------------------------------------------------------------------
TPage::TPage(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ = {csAcceptsControls};
  visible_ = false;
  align_ = alClient;
}

void TPage::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(GetClientRect());
}

// ---- TNotebook ------------------------------------------------------------------------------
TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner) {
  width_ = 150;
  height_ = 150;
  names_ = new TStringList;
  // The handler is set before "Default" is added, so that first name already goes through
  // PagesChanged and gets its page.
  names_->OnChange = [this](TObject*) { PagesChanged(); };
  names_->Add("Default");
}

TNotebook::~TNotebook() {
  // Cleared first, so no change raised while the list is deleted calls PagesChanged on a notebook
  // being destroyed.
  names_->OnChange = nullptr;
  delete names_;
}

TStrings* TNotebook::GetPages() const { return names_; }
void TNotebook::SetPages(TStrings* value) { names_->Assign(value); }

TPage* TNotebook::GetPage(int index) const { return vcl::pages::At(pages_, index); }

// Brings pages and selection in line with the names after a change to the list. The old index is
// kept where it still fits: with index 3 and two names left the clamp gives 1, and with no names
// both bounds are -1.
void TNotebook::PagesChanged() {
  // A change raised while pages are being made or captioned returns here, so SyncToNames is not
  // entered twice.
  if (syncing_) return;
  syncing_ = true;
  vcl::pages::SyncToNames(this, pages_, names_);
  const int count = names_->GetCount();
  syncing_ = false;
  const int index = std::clamp(pageIndex_, count > 0 ? 0 : -1, count - 1);
  // -2 matches no accepted value, so SetPageIndex runs in full even for an unchanged index; it
  // also reads -2 as the sign not to fire OnPageChanged.
  pageIndex_ = -2;  // shows the page again
  SetPageIndex(index);
}

// Accepts -1 for no page; the current index and values out of range are ignored without an error.
void TNotebook::SetPageIndex(int value) {
  if (value == pageIndex_ || value < -1 || value >= int(pages_.size())) return;
  const bool changed = pageIndex_ != -2;
  pageIndex_ = value;
  vcl::pages::ShowOnly(pages_, value);
  if (changed && OnPageChanged) OnPageChanged(this);
}

std::string TNotebook::GetActivePage() const { return pageIndex_ >= 0 ? names_->GetStrings(pageIndex_) : std::string(); }

// The first name that matches without regard to case wins; a name not in the list leaves the
// current page.
void TNotebook::SetActivePage(const std::string& value) {
  for (int i = 0; i < names_->GetCount(); ++i)
    if (AnsiSameText(names_->GetStrings(i), value)) {
      SetPageIndex(i);
      return;
    }
}

// ---- TTabbedNotebook ------------------------------------------------------------------------
TTabPage::TTabPage(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = {csAcceptsControls};
  visible_ = false;
  align_ = alClient;
}

TTabbedNotebook::TTabbedNotebook(TComponent* owner) : TCustomTabControl(owner) {
  names_ = new TStringList;
  names_->OnChange = [this](TObject*) { PagesChanged(); };
  names_->Add("Default");
}

TTabbedNotebook::~TTabbedNotebook() {
  names_->OnChange = nullptr;
  delete names_;
}

TStrings* TTabbedNotebook::GetPages() const { return names_; }
void TTabbedNotebook::SetPages(TStrings* value) { names_->Assign(value); }

TTabPage* TTabbedNotebook::GetPage(int index) const { return vcl::pages::At(pages_, index); }

// Needs no -2 step as in TNotebook: ShowPage does not compare with the old index, so it reapplies
// visibility each time, and it fires no events.
void TTabbedNotebook::PagesChanged() {
  if (syncing_) return;
  syncing_ = true;
  vcl::pages::SyncToNames(this, pages_, names_);
  const int count = names_->GetCount();
  syncing_ = false;
  ShowPage(std::clamp(pageIndex_, count > 0 ? 0 : -1, count - 1));
  Invalidate();
}

void TTabbedNotebook::ShowPage(int index) {
  pageIndex_ = index;
  vcl::pages::ShowOnly(pages_, index);
  Invalidate();
}

int TTabbedNotebook::TabCount() { return int(pages_.size()); }
std::string TTabbedNotebook::TabCaption(int index) { return names_->GetStrings(index); }

// The way in for a user's choice, called by the tab strip's mouse and key handling. OnChange is
// asked first, with the old page still current, and may clear allow; OnClick follows once the new
// page is shown.
bool TTabbedNotebook::SelectTab(int index) {
  if (index < 0 || index >= int(pages_.size()) || index == pageIndex_) return false;
  bool allow = true;
  if (OnChange) OnChange(this, index, allow);
  if (!allow) return false;
  ShowPage(index);
  if (OnClick) OnClick(this);
  return true;
}

// A change from code: neither OnChange nor OnClick fires, and unlike TNotebook -1 is refused.
void TTabbedNotebook::SetPageIndex(int value) {
  if (value < 0 || value >= int(pages_.size()) || value == pageIndex_) return;
  ShowPage(value);
}

std::string TTabbedNotebook::GetActivePage() const {
  return pageIndex_ >= 0 ? names_->GetStrings(pageIndex_) : std::string();
}

int TTabbedNotebook::GetIndexForPage(const std::string& name) const {
  for (int i = 0; i < names_->GetCount(); ++i)
    if (AnsiSameText(names_->GetStrings(i), name)) return i;
  return -1;
}

// An unknown name gives -1, which SetPageIndex ignores, so the page stays.
void TTabbedNotebook::SetActivePage(const std::string& value) { SetPageIndex(GetIndexForPage(value)); }
