// The incremental-search edit: a single-line edit with a drop-down button inside its right
// end. Every typed character becomes a search text; a descendant searches its items for it
// (DoSearch) and, when the search text is a prefix of the located item, the edit shows the
// whole item with the completed tail selected, so the next key refines the search.
//
// The base owns no list: a descendant supplies the list window (DropDownList) and its
// options (DropDownListOptions); the base places the list under or over the edit, opens and
// closes it and keeps its look in step with the edit through TDropDownOptions.
//
// Inside a grid (its parent is a TCustomGrid, as when the grid-floating engine has moved it
// there) the control hands Tab to the grid, hides itself on exit, takes the grid's read-only
// state and editing option into account and paints like a selected cell when unfocused.
#pragma once
#include <gridfloat/DropDown.h>
#include <gridfloat/DropDownLook.h>
#include <gridfloat/FloatingEdit.h>

class TCustomBrenwick;
class TCustomGrid;

namespace brenwickset {
// The search texts fold case by the ASCII rule: only a to z and A to Z change, so accented
// letters match only themselves.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
}  // namespace brenwickset

enum TComboStyle { csIncSearch, csIncSearchEdit };
ENUM_TYPE_INFO(TComboStyle, csIncSearch, csIncSearchEdit)
enum TShowComboButton { scNever, scAlways, scFocused };
ENUM_TYPE_INFO(TShowComboButton, scNever, scAlways, scFocused)

// The look of a combo's drop-down list. Created by the descendant with the combo as owner;
// every setting is applied to the list window at once when the list exists (the settings every
// Plennard drop-down has are Floatmere's TDropDownLook).
class TDropDownOptions : public TDropDownLook {
  DECLARE_CLASS(TDropDownOptions, TDropDownLook)
public:
  explicit TDropDownOptions(TCustomBrenwick* owner);
  ~TDropDownOptions() override;

  TCustomBrenwick* GetCombo() const { return combo_; }
  int GetMaxRows() const { return maxRows_; }
  void SetMaxRows(int value) { maxRows_ = value; }
  TFont* GetFont() const { return font_; }
  void SetFont(TFont* value);
  int GetWidth() const { return width_; }
  void SetWidth(int value);

  // Applies every setting to the list window.
  virtual void InitDropDownList();
  // Width 0: the list gets CalculateListWidth while its own width is 0; -1: every time;
  // otherwise that width. Nothing without a list.
  void SetListWidth();

protected:
  void TakeEditFont() override;

private:
  TCustomBrenwick* combo_;
  int maxRows_ = 7;
  TFont* font_;
  int width_ = 0;
};

class TCustomBrenwick : public TFloatingEdit {
  DECLARE_CLASS(TCustomBrenwick, TFloatingEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomBrenwick(TComponent* owner);
  ~TCustomBrenwick() override;

  TShowComboButton GetShowComboButton() const { return showComboButton_; }
  void SetShowComboButton(TShowComboButton value);
  TComboStyle GetStyle() const { return style_; }
  void SetStyle(TComboStyle v) { style_ = v; }
  bool GetFound() const { return found_; }
  int GetDropDownRows() const { return dropDownRows_; }

  virtual void UndoChanges();
  virtual TWinControl* DropDownList() { return nullptr; }
  virtual TDropDownOptions* DropDownListOptions() { return nullptr; }
  bool CanDropDown() override { return DropDownList() != nullptr; }
  TWinControl* DropDownWindow() override { return DropDownList(); }
  virtual int CalculateListWidth();
  bool GetComboButtonVisible();

  // Leading characters in which both texts agree (Windows-1252 case folded unless
  // caseSensitive); true when that covers the whole search text (and the whole found text with wholeMatch).
  static bool CompareSearchText(const std::string& searchText, const std::string& foundText,
                                bool caseSensitive, bool wholeMatch, int& count);

  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void Loaded() override;

protected:
  friend class TDropDownOptions;
  virtual void DoSearch(bool sync) {}
  virtual bool CompareAndHighlight();
  virtual void InitCombo();
  virtual void TextChanged();
  virtual void ReSyncGrid(bool full);
  virtual void DoNewItem() {}
  virtual void DrawComboButton(HDC dest);
  void DoDropDown(TDropDownState state) override;
  void DoCloseUp() override;
  TDropDownLook* DropDownLook() override { return DropDownListOptions(); }
  bool ButtonShown() override { return GetComboButtonVisible(); }
  void DrawButtonFace(HDC dc) override { DrawComboButton(dc); }

  void Change() override;
  void SetFound(bool value) { found_ = value; }
  void ReSyncGridLow(bool full);
  // No loading, reading, designing or destroying under way (free notifications aside: a
  // control that watches its data sources is still idle).
  bool StateEmpty() const;
  // Sets the text as the control's own change: no search starts from it.
  void SetTextQuiet(const std::string& text);

  // ---- Message handlers
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void WMPaste(TMessage& message);

  std::string searchText_;
  std::string foundText_;
  bool found_ = false;
  bool searchReady_ = false;
  std::string entryText_;
  std::string lastText_;
  int dropDownRows_ = 0;

private:
  TShowComboButton showComboButton_ = scAlways;
  TComboStyle style_ = csIncSearch;
};

// A guard that clears the search-ready flag and restores it, also when an exception passes.
class TSearchGuard {
public:
  explicit TSearchGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
  ~TSearchGuard() { flag_ = saved_; }
  TSearchGuard(const TSearchGuard&) = delete;
  TSearchGuard& operator=(const TSearchGuard&) = delete;

private:
  bool& flag_;
  bool saved_;
};
