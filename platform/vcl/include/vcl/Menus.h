// Menus: TMenuItem (a tree of items with captions, shortcuts, check marks and radio groups),
// TMainMenu (the menu bar of a form) and TPopupMenu (a menu shown at a point, and on a right
// click for controls whose PopupMenu it is).
//
// These menus are the control layer's own and are drawn by it (the window layer's menu handles,
// win/Menus.h, serve windows outside this layer, such as an OLE control's menus):
// - A form's main menu is a bar in the form's non-client area, between the caption and the
//   client area (the menu, owned by the form, chains the form's WindowProc: WM_NCCALCSIZE
//   makes room for the bar, WM_NCPAINT draws it, WM_NCHITTEST answers HTMENU over it, and a
//   click there opens the item's drop-down). Client coordinates are not changed by the bar.
// - Drop-downs, submenus and popup menus are top-level popup windows of the class
//   "TMenuWindow" that never take activation; while one is open it holds the mouse capture,
//   and a keyboard hook routes the keys to it (arrows, Enter, Escape, mnemonics).
// - Shortcuts: a key pressed in a form is matched (before the focused control sees it)
//   against the popup menus of the focused control and its parents and the form's main menu;
//   Alt+mnemonic opens the main menu's item. Popup runs without a modal loop: it shows the
//   menu and returns, and the chosen item's OnClick runs when it is chosen.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/GraphicsTypes.h>
#include <vcl/Controls.h>

#include <string>
#include <vector>

class TMenu;

// A shortcut from a key and shift state, and back.
TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);

enum TFindItemKind { fkCommand, fkHandle, fkShortCut };
enum TPopupAlignment { paLeft, paRight, paCenter };
ENUM_TYPE_INFO(TPopupAlignment, paLeft, paRight, paCenter)

class TMenuItem : public TComponent {
  DECLARE_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  // "-" makes a separator; "&" marks the mnemonic ("&&" is a literal ampersand).
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& value);
  TShortCut GetShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  bool GetChecked() const { return checked_; }
  // Checking a radio item unchecks the radio items of its group among its siblings.
  void SetChecked(bool value);
  bool GetRadioItem() const { return radioItem_; }
  void SetRadioItem(bool value);
  Byte GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Byte value);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool value);
  bool GetDefault() const { return default_; }
  void SetDefault(bool value);
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& value) { hint_ = value; }
  // Asked for by F1 while the item is highlighted (WM_HELP for a menu item to the owner window).
  int GetHelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }
  bool IsLine() const { return caption_ == "-"; }

  // ---- The tree
  int GetCount() const { return int(items_.size()); }
  // EMenuError "Menu index out of range" for a bad index.
  TMenuItem* GetItems(int index) const;
  TMenuItem* GetParent() const { return parent_; }
  int IndexOf(TMenuItem* item) const;
  int GetMenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }
  // EMenuError "Menu inserted twice" for an item that already has a parent.
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item at index out of the menu (without freeing it).
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  // The sub-item whose caption (without '&', case ignored) is caption; null when none.
  TMenuItem* Find(const std::string& caption) const;
  // The command number (unique in the process) and the handle of the item's submenu.
  Word GetCommand() const { return command_; }
  HMENU GetHandle() const { return handle_; }
  // The menu the item belongs to (null while it is not in one).
  TMenu* GetMenu() const;

  TNotifyEvent OnClick;
  virtual void Click();

  void GetChildren(TGetChildProc proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, Integer order) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;

private:
  friend class TMenu;
  void Changed();
  std::string caption_;
  std::string hint_;
  int helpContext_ = 0;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;        // set on the root item of a menu
  HMENU handle_;
  TShortCut shortCut_ = 0;
  Word command_;
  Byte groupIndex_ = 0;
  bool checked_ = false;
  bool radioItem_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
};

class EMenuError : public Exception {
public:
  using Exception::Exception;
};

class TMenu : public TComponent {
  DECLARE_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* GetItems() const { return items_; }
  TMenuItem* FindItem(std::uintptr_t value, TFindItemKind kind) const;
  // Clicks the enabled item (visible, with enabled parents) whose shortcut is the key with
  // its shift state; true when one was found.
  bool IsShortCut(Word key, TShiftState shift);
  // Called when items change (the bar of a main menu is redrawn).
  virtual void MenuChanged() {}
  void GetChildren(TGetChildProc proc, TComponent* root) override;

protected:
  TMenuItem* items_;
};

class TMainMenu : public TMenu {
  DECLARE_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  // The form whose bar this menu is (the owner when it is a form and its Menu is this).
  TCustomForm* GetForm() const;
  void MenuChanged() override;
  // The bar's height and, for a top-level item, its rectangle in window coordinates of the
  // form (empty when the bar is not shown or the item not visible).
  int GetBarHeight() const;
  TRect GetItemRect(int index);

private:
  void FormWndProc(TMessage& message);
  TCustomForm* ownerForm_ = nullptr;
  TWndMethod oldFormProc_;
};

class TPopupMenu : public TMenu {
  DECLARE_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  // Shows the menu with its top-left (paLeft) corner at the screen point.
  virtual void Popup(int x, int y);
  bool GetAutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool value) { autoPopup_ = value; }
  TPopupAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment value) { alignment_ = value; }
  // The control that was right-clicked to show the menu.
  TComponent* GetPopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* value) { popupComponent_ = value; }

  TNotifyEvent OnPopup;
  // The menu shown by Popup has closed (an item chosen, or cancelled): Popup returns at once,
  // so steps that belong after the menu go here.
  TNotifyEvent OnClose;

protected:
  virtual void DoPopup(TObject* sender);

private:
  TComponent* popupComponent_ = nullptr;
  TPopupAlignment alignment_ = paLeft;
  bool autoPopup_ = true;
};

// The menu window open now (the deepest level), or null; for tests and for code that needs
// to know whether a menu is being tracked.
HWND ActiveMenuWindow();
// Closes any open menu without choosing.
void CloseMenus();

// A new menu item without an owner (the menu it is added to frees it), as menus built in code
// make them: caption, shortcut, check mark, enabled state, click handler and name.
TMenuItem* NewItem(const std::string& caption, TShortCut shortCut, bool checked, bool enabled, TNotifyEvent onClick,
                   const std::string& name = std::string());
