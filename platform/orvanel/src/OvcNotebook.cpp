// The notebook: pages fill its client area; only the active one is visible.
#include <orvanel/OvcNotebook.h>

#include <classes/Published.h>

#include <algorithm>

// Implements a tabless notebook that keeps its pages in the order they were added and switches
// them by index or caption. Caption lookup ends in the same index setter, which updates every
// page's visibility in one pass. Free notifications keep the page list in step when a page is
// deleted elsewhere.
IMPLEMENT_CLASS(TOvcNotebookPage) {}
IMPLEMENT_CLASS(TOvcNotebook) {}

TOvcNotebookPage::TOvcNotebookPage(TComponent* owner) : TWinControl(owner) { SetVisible(false); }

TOvcNotebook::TOvcNotebook(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 300, 200); }

TOvcNotebookPage* TOvcNotebook::AddPage(const std::string& caption) {
  auto* page = new TOvcNotebookPage(GetOwner() ? GetOwner() : this);
  page->SetCaption(caption);
  page->SetParent(this);
  page->SetAlign(alClient);
  page->FreeNotification(this);
  pages_.push_back(page);
  // The first page added becomes active, since the index is negative until then; later pages stay
  // hidden as constructed.
  if (pageIndex_ < 0) SetPageIndex(0);
  return page;
}

TOvcNotebookPage* TOvcNotebook::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

void TOvcNotebook::SetPageIndex(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  pageIndex_ = index;
  for (int i = 0; i < GetPageCount(); ++i) pages_[i]->SetVisible(i == index);
}

std::string TOvcNotebook::GetActivePage() const {
  TOvcNotebookPage* page = GetPage(pageIndex_);
  return page ? page->GetCaption() : std::string();
}

void TOvcNotebook::SetActivePage(const std::string& caption) {
  // Captions may repeat; the first match wins, and an unknown caption changes nothing.
  for (int i = 0; i < GetPageCount(); ++i)
    if (pages_[i]->GetCaption() == caption) {
      SetPageIndex(i);
      return;
    }
}

void TOvcNotebook::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  auto it = std::find(pages_.begin(), pages_.end(), component);
  if (it == pages_.end()) return;
  const int index = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  // With index 2 active, removing page 0 moves the index to 1, which is still the same page.
  if (index < pageIndex_) --pageIndex_;
  else if (index == pageIndex_) pageIndex_ = pages_.empty() ? -1 : std::min(pageIndex_, GetPageCount() - 1);
}
