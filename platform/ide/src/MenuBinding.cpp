// Shows the expert host's menu in a class-library main menu and keeps it in step: items are
// made for new menu nodes, updated for changed ones and freed for removed ones, so the items
// the user sees (and might be clicking) stay the same objects while their nodes live.
#include "ExpertState.h"

#include <vcl/Menus.h>

#include <algorithm>

using namespace ide::detail;

namespace {

class TMenuBinder : public TObject {
public:
  TMenuBinder(TIdeHost* host, TIdeHostState* state) : host_(host), state_(state) {}
  void Click(TObject* sender) {
    for (const auto& [node, item] : state_->BoundItems)
      if (item == sender) {
        std::string name = node->Name;
        host_->ClickMenuItem(name);
        return;
      }
  }

private:
  TIdeHost* host_;
  TIdeHostState* state_;
};

TMenuItem* ItemOf(TIdeHostState& s, const MenuNode* node) {
  for (const auto& [n, item] : s.BoundItems)
    if (n.get() == node) return item;
  return nullptr;
}

void SyncChildren(TIdeHostState& s, const MenuNode* node, TMenuItem* parent, std::vector<TMenuItem*>& live) {
  int index = 0;
  for (const auto& child : node->Children) {
    TMenuItem* item = ItemOf(s, child.get());
    if (!item) {
      item = new TMenuItem(nullptr);
      s.BoundItems.emplace_back(child, item);
    }
    if (item->GetParent() != parent || item->GetMenuIndex() != index) {
      if (item->GetParent()) item->GetParent()->Remove(item);
      parent->Insert(index, item);
    }
    if (item->GetCaption() != child->Caption) item->SetCaption(child->Caption);
    if (item->GetShortCut() != child->ShortCut) item->SetShortCut(child->ShortCut);
    item->SetHint(child->Hint);
    item->SetEnabled((child->Flags & mfEnabled) != 0);
    item->SetChecked((child->Flags & mfChecked) != 0);
    if (child->Click) item->OnClick = TNotifyEvent(static_cast<TMenuBinder*>(s.MenuBinder), &TMenuBinder::Click);
    else item->OnClick = nullptr;
    live.push_back(item);
    SyncChildren(s, child.get(), item, live);
    // An item that would do nothing is not shown: one without a handler and without a
    // shown item under it (separators stay).
    bool shown = (child->Flags & mfVisible) != 0;
    if (shown && !child->Click && child->Caption != "-") {
      bool anyChildShown = false;
      for (int i = 0; i < item->GetCount(); ++i)
        if (item->GetItems(i)->GetVisible() && item->GetItems(i)->GetCaption() != "-") anyChildShown = true;
      shown = anyChildShown;
    }
    item->SetVisible(shown);
    ++index;
  }
}

}  // namespace

void TIdeHost::BindMainMenu(TMainMenu* menu) {
  TIdeHostState& s = *state_;
  if (s.BoundMenu) {
    // The items leave the old menu with their parents; free them deepest first.
    for (auto it = s.BoundItems.rbegin(); it != s.BoundItems.rend(); ++it)
      if (it->second->GetParent()) it->second->GetParent()->Remove(it->second);
    for (auto& [node, item] : s.BoundItems) delete item;
    s.BoundItems.clear();
    delete s.MenuBinder;
    s.MenuBinder = nullptr;
  }
  s.BoundMenu = menu;
  if (menu) {
    s.MenuBinder = new TMenuBinder(this, &s);
    s.MenuDirty = true;
    SyncMainMenu();
  }
}

void TIdeHost::SyncMainMenu() {
  TIdeHostState& s = *state_;
  if (!s.BoundMenu) {
    s.MenuDirty = false;
    return;
  }
  std::vector<TMenuItem*> live;
  SyncChildren(s, s.MenuRoot.get(), s.BoundMenu->GetItems(), live);
  // Items whose nodes left the menu go (taken out first, so no parent frees them twice).
  std::vector<TMenuItem*> dead;
  for (auto& [node, item] : s.BoundItems)
    if (std::find(live.begin(), live.end(), item) == live.end()) dead.push_back(item);
  for (TMenuItem* item : dead)
    if (item->GetParent()) item->GetParent()->Remove(item);
  std::erase_if(s.BoundItems, [&](const auto& p) { return std::find(dead.begin(), dead.end(), p.second) != dead.end(); });
  for (TMenuItem* item : dead) {
    // Children of a dead item are dead too and were taken out above.
    delete item;
  }
  s.MenuDirty = false;
}
