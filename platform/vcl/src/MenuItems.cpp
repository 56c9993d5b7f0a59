// Menu items made in code.
#include <vcl/Menus.h>

// Builds a menu item without an owner, so the caller must add it to a menu, which then deletes it,
// or delete it.
TMenuItem* NewItem(const std::string& caption, TShortCut shortCut, bool checked, bool enabled, TNotifyEvent onClick,
                   const std::string& name) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  item->SetChecked(checked);
  item->SetEnabled(enabled);
  item->OnClick = onClick;
  if (!name.empty()) item->SetName(name);
  return item;
}
