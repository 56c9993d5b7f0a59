// Pages kept one per name of a string list (TNotebook, TTabbedNotebook): creating and
// destroying pages to match the names, finding one by index, and showing one of them.
#pragma once
#include <rtl/Exceptions.h>
#include <rtl/StringList.h>
#include <vcl/Controls.h>

#include <string>
#include <vector>

namespace vcl::pages {

// Makes one page per name, owned and parented by owner, each captioned with its name.
template <class Page>
void SyncToNames(TWinControl* owner, std::vector<Page*>& pages, TStrings* names) {
  const int count = names->GetCount();
  while (int(pages.size()) > count) {
    delete pages.back();
    pages.pop_back();
  }
  while (int(pages.size()) < count) {
    auto* page = new Page(owner);
    page->SetParent(owner);
    pages.push_back(page);
  }
  for (int i = 0; i < count; ++i) pages[i]->SetCaption(names->GetStrings(i));
}

// EListError for an index outside the pages.
template <class Page>
Page* At(const std::vector<Page*>& pages, int index) {
  if (index < 0 || index >= int(pages.size())) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return pages[index];
}

// Shows the page at index (brought to the front) and hides the others; -1 hides them all.
template <class Page>
void ShowOnly(const std::vector<Page*>& pages, int index) {
  for (int i = 0; i < int(pages.size()); ++i) {
    if (i == index) pages[i]->BringToFront();
    pages[i]->SetVisible(i == index);
  }
}

}  // namespace vcl::pages
