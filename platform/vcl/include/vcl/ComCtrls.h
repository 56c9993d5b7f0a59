// The common controls: status bars, tab strips and page controls, progress bars, header
// controls, tree views and list views. Each is a custom control painted by this layer.
#pragma once
#include <classes/Collection.h>
#include <vcl/Controls.h>
#include <vcl/ItemView.h>
#include <vcl/StdCtrls.h>

#include <string>
#include <vector>

class TImageList;
class TStringList;
class TStrings;
class TEdit;

// ---- Status bar -----------------------------------------------------------------------------
enum TStatusPanelStyle { psText, psOwnerDraw };
ENUM_TYPE_INFO(TStatusPanelStyle, psText, psOwnerDraw)
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
ENUM_TYPE_INFO(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusBar;

class TStatusPanel : public TCollectionItem {
  DECLARE_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* collection);
  void Assign(TPersistent* source) override;
  std::string GetDisplayName() override { return text_; }
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& value);
  int GetWidth() const { return width_; }
  void SetWidth(int value);
  TStatusPanelStyle GetStyle() const { return style_; }
  void SetStyle(TStatusPanelStyle value);
  TStatusPanelBevel GetBevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel value);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);

private:
  std::string text_;
  int width_ = 50;
  TStatusPanelStyle style_ = psText;
  TStatusPanelBevel bevel_ = pbLowered;
  TAlignment alignment_ = taLeftJustify;
};

class TStatusPanels : public TCollection {
  DECLARE_CLASS(TStatusPanels, TCollection)
public:
  explicit TStatusPanels(TStatusBar* statusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* GetItem(int index) const { return static_cast<TStatusPanel*>(TCollection::GetItem(index)); }
  TPersistent* GetOwner() override;

protected:
  void Update(TCollectionItem* item) override;

private:
  TStatusBar* statusBar_;
};

using TDrawPanelEvent = TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TCustomControl {
  DECLARE_CLASS(TStatusBar, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;
  TStatusPanels* GetPanels() const { return panels_; }
  void SetPanels(TStatusPanels* value) { panels_->Assign(value); }
  const std::string& GetSimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& value);
  bool GetSimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool value);
  bool GetSizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool value);
  // The rectangle of panel index (client coordinates); the last panel takes the rest.
  TRect PanelRect(int index);
  TDrawPanelEvent OnDrawPanel;

protected:
  void Paint() override;
  virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);
  void CMTextChanged(TMessage& message);

private:
  TStatusPanels* panels_;
  std::string simpleText_;
  bool simplePanel_ = false;
  bool sizeGrip_ = true;
};

// ---- Tab strips and page controls -----------------------------------------------------------
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// A row of tabs along the top of the control; the display area is below it.
class TCustomTabControl : public TCustomControl {
  DECLARE_CLASS(TCustomTabControl, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomTabControl(TComponent* owner);
  int GetTabWidth() const { return tabWidth_; }
  void SetTabWidth(int value);
  int GetTabHeight() const { return tabHeight_; }
  void SetTabHeight(int value);
  // The tab under a client point, or -1.
  int IndexOfTabAt(int x, int y);
  // The rectangle of the tab at a visible-tab position.
  TRect TabRect(int index);
  // The area inside the frame below the tabs.
  TRect GetDisplayRect();
  // Children are aligned within the display area.
  void AlignControls(TControl* control, TRect& rect) override;
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

protected:
  // The captions of the tabs shown, and which is the current one.
  virtual int TabCount() = 0;
  virtual std::string TabCaption(int index) = 0;
  virtual int CurrentTab() = 0;
  // The user picked tab index; true when the change was allowed and made.
  virtual bool SelectTab(int index) = 0;
  virtual bool CanChange();
  virtual void Change();
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void WMGetDlgCode(TMessage& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMFocusChanged(TMessage& message);
  void CMDialogKey(TWMKey& message);
  void CMDialogChar(TWMKey& message);
  void CMFontChanged(TMessage& message);
  int RowHeight();
  int tabWidth_ = 0, tabHeight_ = 0;
};

class TTabControl : public TCustomTabControl {
  DECLARE_CLASS(TTabControl, TCustomTabControl)
public:
  explicit TTabControl(TComponent* owner);
  ~TTabControl() override;
  TStrings* GetTabs() const { return tabs_; }
  void SetTabs(TStrings* value);
  int GetTabIndex() const { return tabIndex_; }
  void SetTabIndex(int value);
  void TabsChanged();

protected:
  int TabCount() override;
  std::string TabCaption(int index) override;
  int CurrentTab() override { return tabIndex_; }
  bool SelectTab(int index) override;

private:
  TStringList* tabs_;
  int tabIndex_ = -1;
};

class TPageControl;

class TTabSheet : public TWinControl {
  DECLARE_CLASS(TTabSheet, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* GetPageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* value);
  int GetPageIndex();
  void SetPageIndex(int value);
  bool GetTabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  // The position among the visible tabs, or -1 when its tab is hidden.
  int GetTabIndex();
  void SetParent(TWinControl* value) override;
  void CMTextChanged(TMessage& message);

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

class TPageControl : public TCustomTabControl {
  DECLARE_CLASS(TPageControl, TCustomTabControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  int GetPageCount() const { return int(pages_.size()); }
  TTabSheet* GetPages(int index) const;
  TTabSheet* GetActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* page);
  // The position of the active page among the visible tabs (-1 when none).
  int GetTabIndex();
  // The next (or previous) page with a visible tab after current, wrapping; null when none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible);
  void SelectNextPage(bool goForward);
  void ShowControl(TControl* control) ;

protected:
  int TabCount() override;
  std::string TabCaption(int index) override;
  int CurrentTab() override { return GetTabIndex(); }
  bool SelectTab(int index) override;
  void GetChildren(TGetChildProc proc, TComponent* root) override;
  // Clips its pages, although it takes no controls but pages in the designer.
  void CreateParams(TCreateParams& params) override;
  void CMShowControl(TMessage& message);

private:
  friend class TTabSheet;
  TTabSheet* VisibleTab(int index);
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void ChangeActivePage(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

// ---- Progress bar ---------------------------------------------------------------------------
class TProgressBar : public TCustomControl {
  DECLARE_CLASS(TProgressBar, TCustomControl)
public:
  explicit TProgressBar(TComponent* owner);
  int GetMin() const { return min_; }
  void SetMin(int value);
  int GetMax() const { return max_; }
  void SetMax(int value);
  int GetPosition() const { return position_; }
  void SetPosition(int value);
  int GetStep() const { return step_; }
  void SetStep(int value) { step_ = value; }
  // Advances by Step (wrapping to Min past Max, as the common control does).
  void StepIt();
  void StepBy(int delta);

protected:
  void Paint() override;

private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

// ---- Header control -------------------------------------------------------------------------
enum THeaderSectionStyle { hsText, hsOwnerDraw };
ENUM_TYPE_INFO(THeaderSectionStyle, hsText, hsOwnerDraw)
enum TSectionTrackState { tsTrackBegin, tsTrackMove, tsTrackEnd };
ENUM_TYPE_INFO(TSectionTrackState, tsTrackBegin, tsTrackMove, tsTrackEnd)

class THeaderControl;

class THeaderSection : public TCollectionItem {
  DECLARE_CLASS(THeaderSection, TCollectionItem)
public:
  explicit THeaderSection(TCollection* collection);
  void Assign(TPersistent* source) override;
  std::string GetDisplayName() override { return text_; }
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& value);
  int GetWidth() const { return width_; }
  // Kept within MinWidth..MaxWidth.
  void SetWidth(int value);
  int GetMinWidth() const { return minWidth_; }
  void SetMinWidth(int value);
  int GetMaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int value);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool GetAllowClick() const { return allowClick_; }
  void SetAllowClick(bool value) { allowClick_ = value; }
  THeaderSectionStyle GetStyle() const { return style_; }
  void SetStyle(THeaderSectionStyle value);
  int GetLeft();
  int GetRight() { return GetLeft() + width_; }

private:
  std::string text_;
  int width_ = 50, minWidth_ = 0, maxWidth_ = 10000;
  TAlignment alignment_ = taLeftJustify;
  bool allowClick_ = true;
  THeaderSectionStyle style_ = hsText;
};

class THeaderSections : public TCollection {
  DECLARE_CLASS(THeaderSections, TCollection)
public:
  explicit THeaderSections(THeaderControl* header);
  THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
  THeaderSection* GetItem(int index) const { return static_cast<THeaderSection*>(TCollection::GetItem(index)); }
  TPersistent* GetOwner() override;

protected:
  void Update(TCollectionItem* item) override;

private:
  THeaderControl* header_;
};

using TSectionNotifyEvent = TEvent<void(THeaderControl* HeaderControl, THeaderSection* Section)>;
using TSectionTrackEvent =
    TEvent<void(THeaderControl* HeaderControl, THeaderSection* Section, int Width, TSectionTrackState State)>;
using TDrawSectionEvent =
    TEvent<void(THeaderControl* HeaderControl, THeaderSection* Section, const TRect& Rect, bool Pressed)>;

class THeaderControl : public TCustomControl {
  DECLARE_CLASS(THeaderControl, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit THeaderControl(TComponent* owner);
  ~THeaderControl() override;
  THeaderSections* GetSections() const { return sections_; }
  void SetSections(THeaderSections* value) { sections_->Assign(value); }
  // The section under x, or -1; the section whose right edge is near x (for resizing), or -1.
  int SectionAt(int x);
  int DividerAt(int x);
  TSectionNotifyEvent OnSectionClick;
  TSectionNotifyEvent OnSectionResize;
  TSectionTrackEvent OnSectionTrack;
  TDrawSectionEvent OnDrawSection;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void WMSetCursor(TMessage& message);

private:
  THeaderSections* sections_;
  int tracking_ = -1, pressed_ = -1;
  int trackStartX_ = 0, trackStartWidth_ = 0;
};

// ---- Tree view ------------------------------------------------------------------------------
class TTreeNode;
class TTreeNodes;
class TCustomTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
ENUM_TYPE_INFO(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)
enum TSortType { stNone, stData, stText, stBoth };
ENUM_TYPE_INFO(TSortType, stNone, stData, stText, stBoth)
enum THitTest { htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight,
                htOnStateIcon, htToLeft, htToRight };
ENUM_TYPE_INFO(THitTest, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel,
               htOnRight, htOnStateIcon, htToLeft, htToRight)
using THitTests = SetOf<THitTest>;

class TTreeNode : public TObject {
public:
  TTreeNode(TTreeNodes* owner);
  ~TTreeNode() override;

  TTreeNodes* GetOwner() const { return owner_; }
  TCustomTreeView* GetTreeView() const;
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& value);
  void* GetData() const { return data_; }
  void SetData(void* value) { data_ = value; }
  int GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  int GetSelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int value);
  int GetStateIndex() const { return stateIndex_; }
  void SetStateIndex(int value);
  // True when it has children, or was told so (a button before the children are added).
  bool GetHasChildren() const { return hasChildren_ || !children_.empty(); }
  void SetHasChildren(bool value);
  bool GetExpanded() const { return expanded_; }
  void SetExpanded(bool value);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  TTreeNode* GetParent() const { return parent_; }
  int GetCount() const { return int(children_.size()); }
  TTreeNode* GetItem(int index) const;
  int GetLevel() const;
  int GetIndex() const;
  int GetAbsoluteIndex() const;
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next and previous node in the whole tree's order (parents before children).
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The same among the nodes shown (all parents expanded).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool IsVisible() const;
  bool HasAsParent(TTreeNode* node) const;
  bool GetSelected() const;
  void SetSelected(bool value);
  bool GetFocused() const;
  void SetFocused(bool value);
  bool GetDropTarget() const;
  void SetDropTarget(bool value);
  // Expands the parents and scrolls the node into view.
  void MakeVisible();
  // Starts editing the label in place (false when the tree is read-only or OnEditing refuses).
  bool EditText();
  void EndEdit(bool cancel);
  // The rectangle of the row (textOnly: of the label) in the tree's client coordinates.
  TRect DisplayRect(bool textOnly) const;
  // Moves the node (and its children) relative to destination.
  void MoveTo(TTreeNode* destination, TNodeAttachMode mode);
  void Delete();
  void DeleteChildren();
  bool AlphaSort();

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  TTreeNodes* owner_;
  TTreeNode* parent_ = nullptr;
  std::vector<TTreeNode*> children_;
  // Where the node last stood among its siblings: checked before use and searched for again
  // when a change elsewhere moved it, so sibling walks stay linear.
  mutable int index_ = -1;
  int RowsBelow() const;  // rows shown below an expanded node inside its branch
  std::string text_;
  // The text's width in the tree's font of that epoch (-1: not measured).
  mutable int textWidth_ = 0, textWidthEpoch_ = -1;
  void* data_ = nullptr;
  int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
  bool hasChildren_ = false;
  bool expanded_ = false;
  bool deleting_ = false;
};

class TTreeNodes : public TPersistent {
  DECLARE_CLASS(TTreeNodes, TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;
  TCustomTreeView* GetOwner() const { return owner_; }
  // sibling's next sibling (or the last root node when sibling is null).
  TTreeNode* Add(TTreeNode* sibling, const std::string& s);
  TTreeNode* AddObject(TTreeNode* sibling, const std::string& s, void* data);
  TTreeNode* AddFirst(TTreeNode* sibling, const std::string& s);
  TTreeNode* AddObjectFirst(TTreeNode* sibling, const std::string& s, void* data);
  TTreeNode* AddChild(TTreeNode* parent, const std::string& s);
  TTreeNode* AddChildObject(TTreeNode* parent, const std::string& s, void* data);
  TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& s);
  TTreeNode* AddChildObjectFirst(TTreeNode* parent, const std::string& s, void* data);
  // Before sibling (as the last root node when sibling is null).
  TTreeNode* Insert(TTreeNode* sibling, const std::string& s);
  TTreeNode* InsertObject(TTreeNode* sibling, const std::string& s, void* data);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  // Every node, in the tree's order.
  int GetCount() const;
  TTreeNode* GetItem(int index) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  void Assign(TPersistent* source) override;
  // Nodes looked at so far while searching a node's place among its siblings or counting the
  // tree view's rows: the work the tree view does beyond the nodes' own, for measurements.
  long long GetWalkSteps() const { return walkSteps_; }

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InternalAdd(TTreeNode* relative, TNodeAttachMode mode, const std::string& s, void* data);
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* node);
  void Attach(TTreeNode* node, TTreeNode* relative, TNodeAttachMode mode);
  void Detach(TTreeNode* node);
  TCustomTreeView* owner_;
  std::vector<TTreeNode*> roots_;
  int updateCount_ = 0;
  long long walkSteps_ = 0;
};

using TTVChangingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVEditingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TEvent<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
using TTVExpandedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVCompareEvent = TEvent<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;

class TCustomTreeView : public TCustomItemView {
  DECLARE_CLASS(TCustomTreeView, TCustomItemView)
public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;
  TTreeNodes* GetItems() const { return items_; }
  void SetItems(TTreeNodes* value) { items_->Assign(value); }
  TTreeNode* GetSelected() const { return selected_; }
  void SetSelected(TTreeNode* node);
  TTreeNode* GetDropTarget() const { return static_cast<TTreeNode*>(dropItem_); }
  void SetDropTarget(TTreeNode* node) { SetDropItem(node); }
  // The node in the first row shown.
  TTreeNode* GetTopItem() const;
  void SetTopItem(TTreeNode* node);
  bool GetRightClickSelect() const { return rightClickSelect_; }
  void SetRightClickSelect(bool value) { rightClickSelect_ = value; }
  bool GetShowButtons() const { return showButtons_; }
  void SetShowButtons(bool value);
  bool GetShowLines() const { return showLines_; }
  void SetShowLines(bool value);
  bool GetShowRoot() const { return showRoot_; }
  void SetShowRoot(bool value);
  bool GetHideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  int GetIndent() const { return indent_; }
  void SetIndent(int value);
  TImageList* GetImages() const { return images_; }
  void SetImages(TImageList* value);
  TImageList* GetStateImages() const { return stateImages_; }
  void SetStateImages(TImageList* value);
  TSortType GetSortType() const { return sortType_; }
  void SetSortType(TSortType value);
  bool AlphaSort();
  bool CustomSort(TTVCompareEvent compare, int data);
  void FullExpand();
  void FullCollapse();
  TTreeNode* GetNodeAt(int x, int y);
  THitTests GetHitTestInfoAt(int x, int y);
  int GetItemHeight();
  // The number of rows that fit, and the vertical scroll position in rows.
  int VisibleRowCount();
  int GetScrollPos() const { return topRow_; }
  void SetBorderStyle(TBorderStyle value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }

  TTVChangingEvent OnChanging;
  TTVChangedEvent OnChange;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVExpandedEvent OnGetImageIndex;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVExpandedEvent OnDeletion;
  TTVCompareEvent OnCompare;

  void CreateParams(TCreateParams& params) override;
  void DoEndDrag(TObject* target, int x, int y) override;
  void WndProc(TMessage& message) override;

protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void KeyDown(Word& key, TShiftState shift) override;
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  virtual bool CanExpand(TTreeNode* node);
  virtual void Expand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Collapse(TTreeNode* node);
  virtual bool CanEdit(TTreeNode* node);
  virtual void Delete(TTreeNode* node);
  TObject* ItemAtPoint(int x, int y) override { return GetNodeAt(x, y); }
  bool PressToDrag(int x, int y) override;
  void LayoutChanged() override { NodesChanged(); }
  int RowCount() const override { return VisibleRowTotal(); }
  int PageRows() const override;
  int LineWidth() const override { return indent_; }
  void ScrollToX(int x) override;
  void EditAccepted(TObject* item, std::string& text) override;

  // The rows shown, top to bottom (every node whose parents are expanded).
  std::vector<TTreeNode*> VisibleNodes() const;
  // The number of those rows, counted again only after a change that can alter it other than
  // adding a node (adding keeps the count up to date).
  int VisibleRowTotal() const;
  int RowOf(const TTreeNode* node) const;
  int NodeIndentX(const TTreeNode* node) const;
  int ImageWidth() const;
  int LabelWidth(const TTreeNode* node, TCanvas* canvas) const;
  // Measures the widest row and sets the horizontal scroll bar for it.
  void UpdateContentWidth(TCanvas* canvas);
  void NodesChanged();
  void SortSiblings(std::vector<TTreeNode*>& list, bool recurse, TTVCompareEvent compare, int data);
  void NodeDeleting(TTreeNode* node);
  bool DoEditText(TTreeNode* node);

  TTreeNodes* items_;
  TTreeNode* selected_ = nullptr;
  TTreeNode* topItem_ = nullptr;
  TImageList* images_ = nullptr;
  TImageList* stateImages_ = nullptr;
  mutable int visibleRows_ = -1;  // VisibleRowTotal's count, -1 when it must be counted again
  int indent_ = 19;
  bool rightClickSelect_ = false;
  bool showButtons_ = true, showLines_ = true, showRoot_ = true, hideSelection_ = true;
  TSortType sortType_ = stNone;
  TBorderStyle borderStyle_ = bsSingle;
  TTreeNode* dragNode_ = nullptr;
  // Asks the tree, after a paint, to show or hide its horizontal bar.
  static constexpr UINT kUpdateHorizontalBar = CM_BASE + 0x100;
  bool barPosted_ = false;
  int contentWidth_ = 0;  // the widest row in pixels, at the last paint
  std::string fontKey_;   // the font the nodes' text widths were measured in
  int fontEpoch_ = 0;     // counts font changes; a node's width of another epoch is stale
};

class TTreeView : public TCustomTreeView {
  DECLARE_CLASS(TTreeView, TCustomTreeView)
public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// ---- List view ------------------------------------------------------------------------------
class TListItem;
class TListItems;
class TCustomListView;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
ENUM_TYPE_INFO(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
enum TItemChange { ctText, ctImage, ctState };
ENUM_TYPE_INFO(TItemChange, ctText, ctImage, ctState)

class TListColumn : public TCollectionItem {
  DECLARE_CLASS(TListColumn, TCollectionItem)
public:
  explicit TListColumn(TCollection* collection);
  void Assign(TPersistent* source) override;
  std::string GetDisplayName() override { return caption_; }
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& value);
  int GetWidth() const { return width_; }
  void SetWidth(int value);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);

private:
  std::string caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TCollection {
  DECLARE_CLASS(TListColumns, TCollection)
public:
  explicit TListColumns(TCustomListView* owner);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* GetItem(int index) const { return static_cast<TListColumn*>(TCollection::GetItem(index)); }
  TPersistent* GetOwner() override;

protected:
  void Update(TCollectionItem* item) override;

private:
  TCustomListView* owner_;
};

class TListItem : public TObject {
public:
  explicit TListItem(TListItems* owner);
  ~TListItem() override;
  TListItems* GetOwner() const { return owner_; }
  TCustomListView* GetListView() const;
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& value);
  TStrings* GetSubItems() const;
  void SetSubItems(TStrings* value);
  int GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  void* GetData() const { return data_; }
  void SetData(void* value) { data_ = value; }
  bool GetSelected() const { return selected_; }
  void SetSelected(bool value);
  bool GetFocused() const;
  void SetFocused(bool value);
  bool GetDropTarget() const;
  void SetDropTarget(bool value);
  int GetIndex() const;
  // Starts editing the caption in place.
  bool EditCaption();
  void MakeVisible(bool partialOK);
  TRect DisplayRect() const;
  void Delete();

private:
  friend class TListItems;
  friend class TCustomListView;
  TListItems* owner_;
  std::string caption_;
  TStringList* subItems_;
  int imageIndex_ = -1;
  void* data_ = nullptr;
  bool selected_ = false;
};

class TListItems : public TPersistent {
  DECLARE_CLASS(TListItems, TPersistent)
public:
  explicit TListItems(TCustomListView* owner);
  ~TListItems() override;
  TCustomListView* GetOwner() const { return owner_; }
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  int GetCount() const { return int(items_.size()); }
  TListItem* GetItem(int index) const;
  int IndexOf(const TListItem* item) const;
  void Assign(TPersistent* source) override;

private:
  friend class TListItem;
  friend class TCustomListView;
  TCustomListView* owner_;
  std::vector<TListItem*> items_;
  int updateCount_ = 0;
};

using TLVChangeEvent = TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVColumnClickEvent = TEvent<void(TObject* Sender, TListColumn* Column)>;
using TLVCompareEvent = TEvent<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
using TLVEditingEvent = TEvent<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TEvent<void(TObject* Sender, TListItem* Item, std::string& S)>;
using TLVDeletedEvent = TEvent<void(TObject* Sender, TListItem* Item)>;

class TCustomListView : public TCustomItemView {
  DECLARE_CLASS(TCustomListView, TCustomItemView)
public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;
  TListItems* GetItems() const { return items_; }
  void SetItems(TListItems* value) { items_->Assign(value); }
  TListColumns* GetColumns() const { return columns_; }
  void SetColumns(TListColumns* value) { columns_->Assign(value); }
  TViewStyle GetViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle value);
  bool GetMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  bool GetShowColumnHeaders() const { return showColumnHeaders_; }
  void SetShowColumnHeaders(bool value);
  // The first selected item (null when none); setting it selects only that item.
  TListItem* GetSelected() const;
  void SetSelected(TListItem* item);
  int GetSelCount() const;
  TListItem* GetItemFocused() const { return focused_; }
  void SetItemFocused(TListItem* item);
  TListItem* GetDropTarget() const { return static_cast<TListItem*>(dropItem_); }
  void SetDropTarget(TListItem* item) { SetDropItem(item); }
  TImageList* GetLargeImages() const { return largeImages_; }
  void SetLargeImages(TImageList* value);
  TImageList* GetSmallImages() const { return smallImages_; }
  void SetSmallImages(TImageList* value);
  TSortType GetSortType() const { return sortType_; }
  void SetSortType(TSortType value);
  bool AlphaSort();
  bool CustomSort(TLVCompareEvent compare, int data);
  TListItem* GetItemAt(int x, int y);
  // The next item after start (null: from the first) that is selected (or any item).
  TListItem* GetNextSelected(TListItem* start) const;
  TListItem* FindCaption(int startIndex, const std::string& value, bool partial, bool inclusive, bool wrap);
  int GetTopIndex() const { return topRow_; }
  void Scroll(int dx, int dy);
  // The rectangle of the item's row or cell (client coordinates).
  TRect ItemRect(int index) const;
  int HeaderHeight() const;

  TLVChangeEvent OnChange;
  TLVChangingEvent OnChanging;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TLVDeletedEvent OnDeletion;
  TLVDeletedEvent OnInsert;

  void CreateParams(TCreateParams& params) override;

protected:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumns;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(Word& key, TShiftState shift) override;
  virtual bool CanChange(TListItem* item, TItemChange change);
  virtual void Change(TListItem* item, TItemChange change);
  virtual void ColClick(TListColumn* column);
  TObject* ItemAtPoint(int x, int y) override { return GetItemAt(x, y); }
  bool PressToDrag(int x, int y) override;
  void LayoutChanged() override { ItemsChanged(); }
  int RowCount() const override;
  int PageRows() const override { return RowsVisible(); }
  int LineWidth() const override { return 8; }
  void ScrollToRow(int row) override;
  void ScrollToX(int x) override { Scroll(x - scrollX_, 0); }
  void EditAccepted(TObject* item, std::string& text) override;

  int RowHeight() const;
  // Cells of the icon views: width, height and the columns per row.
  TSize CellSize() const;
  int PerRow() const;
  int RowsVisible() const;
  // The height of a row of the view's style: a row of a report, a cell of the icon views.
  int RowStep() const;
  void ItemsChanged();
  void ItemDeleting(TListItem* item);
  void SelectItem(TListItem* item, bool only);
  TImageList* ImagesForView() const;

  TListItems* items_;
  TListColumns* columns_;
  TViewStyle viewStyle_ = vsIcon;
  TListItem* focused_ = nullptr;
  TListItem* anchor_ = nullptr;
  TImageList* largeImages_ = nullptr;
  TImageList* smallImages_ = nullptr;
  TSortType sortType_ = stNone;
  bool multiSelect_ = false, showColumnHeaders_ = true;
};

class TListView : public TCustomListView {
  DECLARE_CLASS(TListView, TCustomListView)
public:
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};
