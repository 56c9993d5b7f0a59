// TTreeView: nodes in a hierarchy, shown as indented rows with buttons, lines and images;
// selected by mouse and keyboard, expanded and collapsed, edited in place, sorted and dragged.
#include <vcl/ComCtrls.h>

#include <classes/Published.h>
#include <gdi/ImageList.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/Input.h>
#include <win/Window.h>

#include "RowScroll.h"

#include <algorithm>

// Keeps a tree of nodes and shows its open part as rows of equal height. The nodes own their
// children, the node list owns the roots, and the view owns the list. Structural changes pass
// through Attach and Detach, which keep the sibling order and the cached row count, and then
// NodesChanged brings scrolling and painting up to date unless an update is in progress. Row
// numbers count visible nodes from the top, and painting, hit testing and keyboard movement all
// rely on that numbering.
IMPLEMENT_CLASS(TTreeNodes) {}
IMPLEMENT_CLASS(TCustomTreeView) {}
IMPLEMENT_CLASS(TTreeView) {
  Published<&TTreeView::GetAlign, &TTreeView::SetAlign>("Align", alNone);
  Published<&TTreeView::GetBorderStyle, &TTreeView::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TTreeView::GetColor, &TTreeView::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TTreeView::GetDragMode, &TTreeView::SetDragMode>("DragMode", dmManual);
  Published<&TTreeView::GetFont, &TTreeView::SetFont>("Font");
  Published<&TTreeView::GetHideSelection, &TTreeView::SetHideSelection>("HideSelection", true);
  Published<&TTreeView::GetImages, &TTreeView::SetImages>("Images");
  Published<&TTreeView::GetIndent, &TTreeView::SetIndent>("Indent", 19);
  Published<&TTreeView::GetReadOnly, &TTreeView::SetReadOnly>("ReadOnly", false);
  Published<&TTreeView::GetRightClickSelect, &TTreeView::SetRightClickSelect>("RightClickSelect", false);
  Published<&TTreeView::GetShowButtons, &TTreeView::SetShowButtons>("ShowButtons", true);
  Published<&TTreeView::GetShowLines, &TTreeView::SetShowLines>("ShowLines", true);
  Published<&TTreeView::GetShowRoot, &TTreeView::SetShowRoot>("ShowRoot", true);
  Published<&TTreeView::GetSortType, &TTreeView::SetSortType>("SortType", stNone);
  Published<&TTreeView::GetStateImages, &TTreeView::SetStateImages>("StateImages");
  Published<&TTreeView::GetTabOrder, &TTreeView::SetTabOrder>("TabOrder");
  Published<&TTreeView::OnChange>("OnChange");
  Published<&TTreeView::OnChanging>("OnChanging");
  Published<&TTreeView::OnCollapsed>("OnCollapsed");
  Published<&TTreeView::OnCollapsing>("OnCollapsing");
  Published<&TTreeView::OnCompare>("OnCompare");
  Published<&TTreeView::OnDeletion>("OnDeletion");
  Published<&TTreeView::OnDragDrop>("OnDragDrop");
  Published<&TTreeView::OnDragOver>("OnDragOver");
  Published<&TTreeView::OnEdited>("OnEdited");
  Published<&TTreeView::OnEditing>("OnEditing");
  Published<&TTreeView::OnExpanded>("OnExpanded");
  Published<&TTreeView::OnExpanding>("OnExpanding");
  Published<&TTreeView::OnGetImageIndex>("OnGetImageIndex");
  Published<&TTreeView::OnGetSelectedIndex>("OnGetSelectedIndex");
  Published<&TTreeView::OnClick>("OnClick");
  Published<&TTreeView::OnDblClick>("OnDblClick");
  Published<&TTreeView::OnKeyDown>("OnKeyDown");
  Published<&TTreeView::OnMouseDown>("OnMouseDown");
}

// ---- TTreeNode ------------------------------------------------------------------------------
TTreeNode::TTreeNode(TTreeNodes* owner) : owner_(owner) {}

// Children go first, then the view is told while this node is still linked, because NodeDeleting
// looks for a sibling or parent to select. Only then is the node detached.
TTreeNode::~TTreeNode() {
  deleting_ = true;
  DeleteChildren();
  TCustomTreeView* tree = GetTreeView();
  if (tree) tree->NodeDeleting(this);
  // Saved now, because Detach clears parent_.
  TTreeNode* parent = parent_;
  if (owner_) owner_->Detach(this);
  // The rows and scroll range follow once for the deleted branch (not for each node in it).
  if (tree && !(parent && parent->deleting_)) tree->NodesChanged();
}

TCustomTreeView* TTreeNode::GetTreeView() const { return owner_ ? owner_->GetOwner() : nullptr; }

void TTreeNode::SetText(const std::string& value) {
  if (text_ == value) return;
  text_ = value;
  textWidthEpoch_ = -1;  // measured again at the next paint
  TCustomTreeView* tree = GetTreeView();
  if (!tree) return;
  // Only a text order can be upset by new text, so a tree sorted by data alone is left as it is.
  // The siblings are sorted, not their children.
  if (tree->sortType_ == stText || tree->sortType_ == stBoth) {
    auto& siblings = owner_->SiblingsOf(this);
    tree->SortSiblings(siblings, false, tree->OnCompare, 0);
  }
  tree->NodesChanged();
}

void TTreeNode::SetImageIndex(int value) {
  imageIndex_ = value;
  if (GetTreeView()) GetTreeView()->Invalidate();
}
void TTreeNode::SetSelectedIndex(int value) {
  selectedIndex_ = value;
  if (GetTreeView()) GetTreeView()->Invalidate();
}
void TTreeNode::SetStateIndex(int value) {
  stateIndex_ = value;
  if (GetTreeView()) GetTreeView()->Invalidate();
}
void TTreeNode::SetHasChildren(bool value) {
  hasChildren_ = value;
  if (GetTreeView()) GetTreeView()->Invalidate();
}

void TTreeNode::SetExpanded(bool value) {
  if (value) Expand(false);
  else Collapse(false);
}

// Opens the node if it has children and OnExpanding does not refuse. With recurse the children are
// opened too, even when this node was already open or its opening was refused.
void TTreeNode::Expand(bool recurse) {
  TCustomTreeView* tree = GetTreeView();
  if (!expanded_ && GetHasChildren() && (!tree || tree->CanExpand(this))) {
    // Set before RowsBelow is asked, which returns 0 for a closed node. Children added by an
    // OnExpanding handler arrive while the node is still closed, so Attach does not count them and
    // the sum below does.
    expanded_ = true;
    if (tree) {
      // A negative visibleRows_ means the total is not known and will be counted later. Under a
      // closed ancestor nothing is added, since those rows are not shown.
      if (tree->visibleRows_ >= 0 && IsVisible()) tree->visibleRows_ += RowsBelow();
      tree->Expand(this);
    }
  }
  if (recurse)
    for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Expand(true);
}

// With recurse the children close before the node itself, so the rows are subtracted level by
// level and RowsBelow then finds only what is still open.
void TTreeNode::Collapse(bool recurse) {
  TCustomTreeView* tree = GetTreeView();
  if (recurse)
    for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Collapse(true);
  if (expanded_ && (!tree || tree->CanCollapse(this))) {
    // Has to come before expanded_ is cleared, or RowsBelow would give 0 and the total would stay
    // too high.
    if (tree && tree->visibleRows_ >= 0 && IsVisible()) tree->visibleRows_ -= RowsBelow();
    expanded_ = false;
    if (tree) tree->Collapse(this);
  }
}

// Counts the rows shown beneath this node, taking the node itself as visible. Three children, one
// of them open with two of its own, give 3 + 2 = 5.
int TTreeNode::RowsBelow() const {
  if (!expanded_) return 0;
  int rows = int(children_.size());
  for (TTreeNode* c : children_) rows += c->RowsBelow();
  owner_->walkSteps_ += int(children_.size());
  return rows;
}

TTreeNode* TTreeNode::GetItem(int index) const {
  if (index < 0 || index >= int(children_.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return children_[index];
}

int TTreeNode::GetLevel() const {
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Returns the place among the siblings, using the remembered index_ when it still points at this
// node. If the node is not in the list the result is the list's size, which Detach tests for.
int TTreeNode::GetIndex() const {
  const auto& siblings = owner_->SiblingsOf(const_cast<TTreeNode*>(this));
  const int n = int(siblings.size());
  if (index_ >= 0 && index_ < n && siblings[index_] == this) return index_;
  // The remembered place is out of date (a sibling before it went, or the list was changed
  // elsewhere): the ends first (deleting children from the front), then back from the old
  // place (the node moves towards the front when siblings before it go), then the rest.
  int found = -1;
  long long looked = 2;
  if (n > 0 && siblings.front() == this) found = 0;
  else if (n > 0 && siblings.back() == this) found = n - 1;
  else {
    // With 20 siblings left and a remembered place of 7, a node that lost two siblings before it
    // is found at 5 after looking at 7, 6 and 5. A remembered -1 skips the backward search and
    // starts the forward one at 0.
    const int from = std::min(index_, n - 1);
    for (int i = from; i >= 0 && found < 0; --i, ++looked)
      if (siblings[i] == this) found = i;
    for (int i = std::max(from + 1, 0); i < n && found < 0; ++i, ++looked)
      if (siblings[i] == this) found = i;
  }
  owner_->walkSteps_ += looked;
  index_ = found < 0 ? n : found;
  return index_;
}

// Counts the nodes before this one in tree order, closed branches included, so it is not the row
// number.
int TTreeNode::GetAbsoluteIndex() const {
  int n = 0;
  for (TTreeNode* p = GetPrev(); p; p = p->GetPrev()) ++n;
  return n;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& s = owner_->SiblingsOf(const_cast<TTreeNode*>(this));
  const int i = GetIndex();
  return i + 1 < int(s.size()) ? s[i + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& s = owner_->SiblingsOf(const_cast<TTreeNode*>(this));
  const int i = GetIndex();
  return i > 0 ? s[i - 1] : nullptr;
}

// Steps in tree order whether branches are open or not: the first child, else the next sibling of
// this node or of the nearest ancestor that has one. Null marks the end of the tree.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The reverse of GetNext: the node just before is the deepest last descendant of the previous
// sibling, or the parent if there is no such sibling.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* s = GetPrevSibling();
  if (!s) return parent_;
  while (!s->children_.empty()) s = s->children_.back();
  return s;
}

// True when every ancestor is open. The node may still be scrolled out of the window.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

// Same walk as GetNext, but it enters open nodes only. Starting from a visible node it therefore
// yields the row below.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* s = GetPrevSibling();
  if (!s) return parent_;
  while (s->expanded_ && !s->children_.empty()) s = s->children_.back();
  return s;
}

bool TTreeNode::HasAsParent(TTreeNode* node) const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (p == node) return true;
  return false;
}

bool TTreeNode::GetSelected() const { return GetTreeView() && GetTreeView()->selected_ == this; }
void TTreeNode::SetSelected(bool value) {
  TCustomTreeView* tree = GetTreeView();
  if (!tree) return;
  if (value) tree->SetSelected(const_cast<TTreeNode*>(this));
  else if (tree->selected_ == this) tree->SetSelected(nullptr);
}
// Focus and selection are one state in this tree.
bool TTreeNode::GetFocused() const { return GetSelected(); }
void TTreeNode::SetFocused(bool value) { SetSelected(value); }
bool TTreeNode::GetDropTarget() const { return GetTreeView() && GetTreeView()->GetDropTarget() == this; }
void TTreeNode::SetDropTarget(bool value) {
  // Clearing affects this node only: if another node is the drop target, that one is handed back
  // unchanged.
  if (TCustomTreeView* tree = GetTreeView())
    tree->SetDropTarget(value ? this : (tree->GetDropTarget() == this ? nullptr : tree->GetDropTarget()));
}

// Opens the ancestors and then scrolls by the least amount that brings the row fully into view.
void TTreeNode::MakeVisible() {
  for (TTreeNode* p = parent_; p; p = p->parent_) p->Expand(false);
  TCustomTreeView* tree = GetTreeView();
  if (!tree) return;
  const int row = tree->RowOf(this);
  // An OnExpanding handler may have refused to open an ancestor; the node then has no row to
  // scroll to.
  if (row < 0) return;
  const int visible = std::max(1, tree->VisibleRowCount());
  // With top row 10 and five rows showing, row 3 becomes the top row, while row 20 scrolls to 16
  // so that it ends up last.
  if (row < tree->topRow_) tree->ScrollToRow(row);
  else if (row >= tree->topRow_ + visible) tree->ScrollToRow(row - visible + 1);
}

bool TTreeNode::EditText() { return GetTreeView() && GetTreeView()->DoEditText(this); }
void TTreeNode::EndEdit(bool cancel) {
  if (GetTreeView() && GetTreeView()->editItem_ == this) GetTreeView()->FinishEdit(cancel);
}

// Gives the row's rectangle in client coordinates, or an empty one when an ancestor is closed. A
// row above the top one gets a negative y. The text form must match the label that Paint draws,
// including the 4 pixels of padding.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  TCustomTreeView* tree = GetTreeView();
  if (!tree) return TRect{0, 0, 0, 0};
  const int row = tree->RowOf(this);
  if (row < 0) return TRect{0, 0, 0, 0};
  const int h = tree->GetItemHeight();
  // Row 12 with top row 10 and a height of 16 starts at y = 32.
  const int y = (row - tree->topRow_) * h;
  const TRect client = tree->GetClientRect();
  if (!textOnly) return TRect{0, y, client.right, y + h};
  const int x = tree->NodeIndentX(this) + tree->ImageWidth();
  tree->GetCanvas()->GetFont()->Assign(tree->GetFont());
  return TRect{x, y, x + tree->GetCanvas()->TextWidth(text_) + 4, y + h};
}

void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
  // Hanging a node beneath itself or its own descendant would cut the branch off from the roots
  // and close a loop in the parent links.
  if (destination == this || (destination && destination->HasAsParent(this))) return;  // not into itself
  TCustomTreeView* tree = GetTreeView();
  // Detached first, so Attach looks up the destination in a list without this node. Moving A
  // before C in A, B, C gives B, A, C.
  owner_->Detach(this);
  TTreeNodes* target = destination ? destination->owner_ : owner_;
  owner_ = target;
  target->Attach(this, destination, mode);
  if (tree) tree->NodesChanged();
  if (target->GetOwner() && target->GetOwner() != tree) target->GetOwner()->NodesChanged();
}

void TTreeNode::Delete() { delete this; }

// Each destructor detaches its node from children_, which is what shortens the list and ends the
// loop.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) delete children_.front();
  if (GetTreeView()) GetTreeView()->NodesChanged();
}

// Sorts the direct children only, unlike the view's AlphaSort, which goes through the whole tree.
bool TTreeNode::AlphaSort() {
  TCustomTreeView* tree = GetTreeView();
  if (!tree) return false;
  tree->SortSiblings(children_, false, nullptr, 0);
  tree->NodesChanged();
  return true;
}

// ---- TTreeNodes -----------------------------------------------------------------------------
TTreeNodes::TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() { Clear(); }

// Returns the live list, not a copy, so callers can insert, erase and sort in place. Nodes without
// a parent are siblings in roots_.
std::vector<TTreeNode*>& TTreeNodes::SiblingsOf(TTreeNode* node) { return node->parent_ ? node->parent_->children_ : roots_; }

// Links a detached node into the place given by mode and relative. Without a relative the node
// becomes a root: at the front for the two "first" modes, otherwise at the end. The caller must
// call NodesChanged afterwards.
void TTreeNodes::Attach(TTreeNode* node, TTreeNode* relative, TNodeAttachMode mode) {
  std::vector<TTreeNode*>* list = &roots_;
  std::size_t at = roots_.size();
  node->parent_ = nullptr;
  switch (mode) {
    case naAdd:
    case naAddFirst:
      if (relative) {
        node->parent_ = relative->parent_;
        list = &SiblingsOf(relative);
      }
      at = mode == naAdd ? list->size() : 0;
      break;
    case naAddChild:
    case naAddChildFirst:
      if (relative) {
        node->parent_ = relative;
        list = &relative->children_;
      }
      at = mode == naAddChild ? list->size() : 0;
      break;
    case naInsert:
      if (relative) {
        node->parent_ = relative->parent_;
        list = &SiblingsOf(relative);
        at = std::size_t(std::find(list->begin(), list->end(), relative) - list->begin());
      }
      break;
  }
  list->insert(list->begin() + std::ptrdiff_t(at), node);
  // Nodes from the insertion point on have moved by one, so their remembered places are renewed;
  // those before it still hold.
  for (std::size_t i = at; i < list->size(); ++i) (*list)[i]->index_ = int(i);
  if (owner_) {
    // A moved node may bring open children along, so their rows count as well. The total is kept
    // right during an update too, when NodesChanged does nothing.
    if (owner_->visibleRows_ >= 0 && node->IsVisible()) owner_->visibleRows_ += 1 + node->RowsBelow();
    // In a text-sorted tree the order decides, so the position asked for in mode is only where the
    // node starts out.
    if (owner_->sortType_ == stText || owner_->sortType_ == stBoth) owner_->SortSiblings(*list, false, owner_->OnCompare, 0);
  }
}

// Unlinks the node with its branch and leaves it without a parent. Later siblings keep their old
// index_; GetIndex notices and corrects it when next asked.
void TTreeNodes::Detach(TTreeNode* node) {
  auto& list = SiblingsOf(node);
  const int i = node->GetIndex();
  if (i < int(list.size())) {
    // Must run while the node is still linked, because IsVisible follows parent_.
    if (owner_ && owner_->visibleRows_ >= 0 && node->IsVisible()) owner_->visibleRows_ -= 1 + node->RowsBelow();
    list.erase(list.begin() + i);
  }
  node->parent_ = nullptr;
  node->index_ = -1;
}

TTreeNode* TTreeNodes::InternalAdd(TTreeNode* relative, TNodeAttachMode mode, const std::string& s, void* data) {
  auto* node = new TTreeNode(this);
  // Text and data are set before Attach, which may sort the node in by them at once.
  node->text_ = s;
  node->data_ = data;
  Attach(node, relative, mode);
  if (owner_) owner_->NodesChanged();
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& s) { return InternalAdd(sibling, naAdd, s, nullptr); }
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& s, void* data) {
  return InternalAdd(sibling, naAdd, s, data);
}
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& s) {
  return InternalAdd(sibling, naAddFirst, s, nullptr);
}
TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* sibling, const std::string& s, void* data) {
  return InternalAdd(sibling, naAddFirst, s, data);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& s) {
  return InternalAdd(parent, naAddChild, s, nullptr);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& s, void* data) {
  return InternalAdd(parent, naAddChild, s, data);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& s) {
  return InternalAdd(parent, naAddChildFirst, s, nullptr);
}
TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const std::string& s, void* data) {
  return InternalAdd(parent, naAddChildFirst, s, data);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& s) { return InternalAdd(sibling, naInsert, s, nullptr); }
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const std::string& s, void* data) {
  return InternalAdd(sibling, naInsert, s, data);
}

void TTreeNodes::Delete(TTreeNode* node) { delete node; }

// Deletes every node with the updates held back, so the view is brought up to date once at the end
// and not for each node.
void TTreeNodes::Clear() {
  ++updateCount_;
  if (owner_) {
    // Cleared up front, so no deleted node is the selected one and no OnChange follows for it. An
    // open editor is cancelled because its node is about to go.
    owner_->selected_ = nullptr;
    if (owner_->editor_) owner_->FinishEdit(true);
  }
  while (!roots_.empty()) delete roots_.back();
  --updateCount_;
  if (owner_) owner_->ItemsCleared();
}

void TTreeNodes::BeginUpdate() { ++updateCount_; }
void TTreeNodes::EndUpdate() {
  // Calls may nest, and only the outermost one refreshes the view. One without a matching
  // BeginUpdate is ignored.
  if (updateCount_ > 0 && --updateCount_ == 0 && owner_) owner_->NodesChanged();
}

int TTreeNodes::GetCount() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// The index counts nodes in tree order, closed branches included, as GetAbsoluteIndex does. An
// index outside the range is noticed only after the walk has passed the last node.
TTreeNode* TTreeNodes::GetItem(int index) const {
  int i = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext(), ++i)
    if (i == index) return p;
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TTreeNodes::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TTreeNodes*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Holds back the refresh while the nodes are replaced; Clear raises and lowers the same counter
  // within it.
  BeginUpdate();
  Clear();
  struct Copier {
    TTreeNodes* to;
    void Copy(TTreeNode* from, TTreeNode* parent) {
      // The data pointer is shared with the source node. The open state is not copied, so the new
      // nodes start closed.
      TTreeNode* n = to->AddChildObject(parent, from->GetText(), from->GetData());
      n->imageIndex_ = from->imageIndex_;
      n->selectedIndex_ = from->selectedIndex_;
      n->stateIndex_ = from->stateIndex_;
      n->hasChildren_ = from->hasChildren_;
      for (TTreeNode* c : from->children_) Copy(c, n);
    }
  } copier{this};
  for (TTreeNode* r : other->roots_) copier.Copy(r, nullptr);
  EndUpdate();
}

// ---- TCustomTreeView ------------------------------------------------------------------------
TCustomTreeView::TCustomTreeView(TComponent* owner) : TCustomItemView(owner, 121, 97) {
  items_ = new TTreeNodes(this);
}

TCustomTreeView::~TCustomTreeView() {
  // The editor goes first, while the nodes and their list still exist.
  FreeEditors();
  items_->owner_ = nullptr;  // no events while the nodes go
  delete items_;
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
  TCustomItemView::CreateParams(params);
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  // The border is part of the window style set in CreateParams, so an existing window has to be
  // created anew.
  borderStyle_ = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTreeView::SetShowButtons(bool value) { showButtons_ = value; Invalidate(); }
void TCustomTreeView::SetShowLines(bool value) { showLines_ = value; Invalidate(); }
void TCustomTreeView::SetShowRoot(bool value) { showRoot_ = value; Invalidate(); }
void TCustomTreeView::SetHideSelection(bool value) { hideSelection_ = value; Invalidate(); }
void TCustomTreeView::SetIndent(int value) { indent_ = std::max(0, value); Invalidate(); }
void TCustomTreeView::SetImages(TImageList* value) { SetImageList(images_, value); }
void TCustomTreeView::SetStateImages(TImageList* value) { SetImageList(stateImages_, value); }

void TCustomTreeView::SetSortType(TSortType value) {
  if (sortType_ == value) return;
  sortType_ = value;
  // Sorting by data needs OnCompare. Without it SortSiblings would fall back to the text, so the
  // order is left alone.
  if (value == stText || value == stBoth || (value == stData && OnCompare)) AlphaSort();
}

// One height serves every row: the text plus 2 or the tallest image plus 1, whichever is larger.
// Text 13 high with 16-pixel images gives 17. It is never below 1, since other methods divide by
// it.
int TCustomTreeView::GetItemHeight() {
  GetCanvas()->GetFont()->Assign(GetFont());
  int h = GetCanvas()->TextHeight("Ag") + 2;
  if (images_) h = std::max(h, images_->GetHeight() + 1);
  if (stateImages_) h = std::max(h, stateImages_->GetHeight() + 1);
  return std::max(h, 1);
}

// Counts whole rows only: a client height of 100 with rows of 17 gives 5, though Paint also draws
// the cut-off sixth.
int TCustomTreeView::VisibleRowCount() { return std::max(0, GetClientRect().bottom / GetItemHeight()); }
int TCustomTreeView::PageRows() const { return const_cast<TCustomTreeView*>(this)->VisibleRowCount(); }

// The position in the returned list is the row number.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> rows;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) rows.push_back(n);
  items_->walkSteps_ += (long long)rows.size();
  return rows;
}

int TCustomTreeView::VisibleRowTotal() const {
  // Counted only when the total is unknown; otherwise Attach, Detach, Expand and Collapse have
  // kept it current.
  if (visibleRows_ < 0) {
    int rows = 0;
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) ++rows;
    items_->walkSteps_ += rows;
    visibleRows_ = rows;
  }
  return visibleRows_;
}

// Returns the row number, or -1 for null or a node under a closed ancestor. The answer from the
// lower end is worked out from the total, so visibleRows_ must be exact.
int TCustomTreeView::RowOf(const TTreeNode* node) const {
  if (!node || !node->IsVisible()) return -1;
  // From the top and from the node down at the same time: the node's row is found from
  // whichever end is nearer (a node just added at the end costs no walk over the rest).
  const int total = VisibleRowTotal();
  int row = 0, after = 0;
  TTreeNode* top = items_->GetFirstNode();
  TTreeNode* below = node->GetNextVisible();
  while (top) {
    ++items_->walkSteps_;
    if (top == node) return row;
    // With 100 rows and the node in row 97, the lower walk runs out after two steps and gives 100
    // - 1 - 2 = 97.
    if (!below) return total - 1 - after;
    top = top->GetNextVisible();
    below = below->GetNextVisible();
    ++row;
    ++after;
  }
  return -1;
}

int TCustomTreeView::NodeIndentX(const TTreeNode* node) const {
  // Top-level nodes get a column of their own only if the root is shown with buttons or lines.
  // With that column, an indent of 19 and no sideways scroll, a node at level 2 starts at 3 * 19 +
  // 2 = 59.
  int levels = node->GetLevel() + ((showRoot_ && (showButtons_ || showLines_)) ? 1 : 0);
  return levels * indent_ + 2 - scrollX_;
}

int TCustomTreeView::ImageWidth() const {
  int w = 0;
  if (stateImages_) w += stateImages_->GetWidth();
  if (images_) w += images_->GetWidth() + 1;
  return w;
}

// Called after a change to the nodes to fit the scroll position to the new row count and repaint.
// During an update it returns at once, and EndUpdate makes the call later.
void TCustomTreeView::NodesChanged() {
  if (items_->updateCount_ > 0) return;
  const int rows = VisibleRowTotal();
  const int visible = HandleAllocated() ? VisibleRowCount() : 0;
  // Keeps the last page filled: 30 rows with 10 showing allow a top row of 20 at most. Without a
  // window one row is assumed to show.
  topRow_ = std::clamp(topRow_, 0, std::max(0, rows - std::max(visible, 1)));
  topItem_ = nullptr;
  UpdateScrollBars();
  Invalidate();
}

TTreeNode* TCustomTreeView::GetTopItem() const {
  auto rows = VisibleNodes();
  return topRow_ < int(rows.size()) ? rows[topRow_] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode* node) {
  const int row = RowOf(node);
  // A node hidden under a closed ancestor has no row and leaves the scroll position alone.
  if (row >= 0) ScrollToRow(row);
}

// Sideways the tree scrolls as far as its widest row (as last measured in Paint) reaches past
// the client area.
void TCustomTreeView::ScrollToX(int x) {
  x = std::clamp(x, 0, std::max(0, contentWidth_ - GetClientRect().right));
  if (x == scrollX_) return;
  scrollX_ = x;
  if (HandleAllocated()) vcl::rowscroll::SetHorizontalBar(GetHandle(), contentWidth_, GetClientRect().right, scrollX_);
  Invalidate();
}

int TCustomTreeView::LabelWidth(const TTreeNode* node, TCanvas* canvas) const {
  // The stored width holds only for the font epoch it was measured in; SetText sets the epoch to
  // -1 to force a new measurement.
  if (node->textWidthEpoch_ != fontEpoch_) {
    node->textWidth_ = canvas->TextWidth(node->text_);
    node->textWidthEpoch_ = fontEpoch_;
  }
  return node->textWidth_;
}

// The widest row decides the horizontal range: a row's text that reaches past the client area
// is scrolled to, not cut off. Each node keeps its text's width for the font it was measured
// in, so a paint walks the rows without measuring them again.
void TCustomTreeView::UpdateContentWidth(TCanvas* canvas) {
  TFont* font = GetFont();
  // Only what affects the width goes into the key, so a new font colour does not cause the texts
  // to be measured again.
  const std::string fontKey = font->GetName() + "/" + std::to_string(font->GetHeight()) + "/" +
                              std::to_string(font->GetStyle().Bits());
  if (fontKey != fontKey_) {
    // Epochs are unique across trees: a node moved to another tree is measured again there.
    static int epochs = 0;
    fontKey_ = fontKey;
    fontEpoch_ = ++epochs;
  }
  int widest = 0, rows = 0;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible(), ++rows)
    widest = std::max(widest, NodeIndentX(n) + scrollX_ + ImageWidth() + LabelWidth(n, canvas) + 4 + 2);
  items_->walkSteps_ += rows;
  contentWidth_ = widest;
  const int page = GetClientRect().right;
  // The widest row may have become narrower, so the old scroll offset can lie past the new end.
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, contentWidth_ - page));
  // Showing or hiding the bar resizes the client area, whose new part must be painted: that
  // is done once this paint is over, not inside it.
  const bool shown = GetWindowLong(GetHandle(), GWL_STYLE) & WS_HSCROLL;
  if (shown != (contentWidth_ > page)) {
    // One message at a time is enough. If posting fails the flag stays false and the next paint
    // tries again.
    if (!barPosted_) barPosted_ = PostMessage(GetHandle(), kUpdateHorizontalBar, 0, 0);
  } else {
    vcl::rowscroll::SetHorizontalBar(GetHandle(), contentWidth_, page, scrollX_);
  }
}

void TCustomTreeView::WndProc(TMessage& message) {
  if (message.Msg == kUpdateHorizontalBar) {
    // Lowered first, so that a later paint can ask for another change.
    barPosted_ = false;
    const int page = GetClientRect().right;
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, contentWidth_ - page));
    vcl::rowscroll::SetHorizontalBar(GetHandle(), contentWidth_, page, scrollX_);
    Invalidate();
    return;
  }
  TCustomItemView::WndProc(message);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) {
  const THitTests hit = GetHitTestInfoAt(x, y);
  if (!(hit.Contains(htOnItem) || hit.Contains(htOnButton) || hit.Contains(htOnIndent) || hit.Contains(htOnRight)))
    return nullptr;
  const int row = topRow_ + y / GetItemHeight();
  auto rows = VisibleNodes();
  return row >= 0 && row < int(rows.size()) ? rows[row] : nullptr;
}

// Tells which part of a row lies at the point, testing from left to right in the order Paint lays
// the parts out: indent, state image, image, label. A change to the layout there has to be made
// here too.
THitTests TCustomTreeView::GetHitTestInfoAt(int x, int y) {
  THitTests result;
  const TRect client = GetClientRect();
  if (y < 0) result.Include(htAbove);
  if (y >= client.bottom) result.Include(htBelow);
  if (x < 0) result.Include(htToLeft);
  if (x >= client.right) result.Include(htToRight);
  // Outside the client area the flags may combine, such as above and to the left, and no row is
  // looked up.
  if (result.Bits() != 0) return result;
  const int row = topRow_ + y / GetItemHeight();
  auto rows = VisibleNodes();
  if (row < 0 || row >= int(rows.size())) {
    result.Include(htNowhere);
    return result;
  }
  TTreeNode* node = rows[row];
  const int indentX = NodeIndentX(node);
  if (x < indentX) {
    // The button's zone is the whole indent column next to the node, not just the drawn box. With
    // a row starting at 40 and an indent of 19 it covers 21 to 39, and smaller x counts as indent.
    if (showButtons_ && node->GetHasChildren() && x >= indentX - indent_ && (node->parent_ || showRoot_))
      result.Include(htOnButton);
    else
      result.Include(htOnIndent);
    return result;
  }
  int ix = indentX;
  if (stateImages_) {
    if (x < ix + stateImages_->GetWidth()) {
      result.Include(htOnStateIcon);
      return result;
    }
    ix += stateImages_->GetWidth();
  }
  if (images_) {
    if (x < ix + images_->GetWidth() + 1) {
      result.Include(htOnIcon);
      result.Include(htOnItem);
      return result;
    }
    ix += images_->GetWidth() + 1;
  }
  GetCanvas()->GetFont()->Assign(GetFont());
  if (x < ix + GetCanvas()->TextWidth(node->text_) + 4) {
    result.Include(htOnLabel);
    result.Include(htOnItem);
  } else {
    result.Include(htOnRight);
  }
  return result;
}

// The answer is yes unless an OnChanging handler clears the flag.
bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, node, allow);
  return allow;
}
void TCustomTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}
bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, node, allow);
  return allow;
}
void TCustomTreeView::Expand(TTreeNode* node) {
  NodesChanged();
  if (OnExpanded) OnExpanded(this, node);
}
bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, node, allow);
  return allow;
}
void TCustomTreeView::Collapse(TTreeNode* node) {
  // A selection inside the collapsed branch moves up to the collapsed node.
  if (selected_ && selected_->HasAsParent(node)) {
    // Assigned directly, so OnChanging is not asked: the old selection no longer has a row and
    // cannot be kept.
    selected_ = node;
    Change(node);
  }
  NodesChanged();
  if (OnCollapsed) OnCollapsed(this, node);
}
bool TCustomTreeView::CanEdit(TTreeNode* node) {
  // A read-only tree refuses before OnEditing is raised.
  if (readOnly_) return false;
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}
void TCustomTreeView::Delete(TTreeNode* node) {
  if (OnDeletion) OnDeletion(this, node);
}

// Drops the view's references to a node about to be destroyed. It runs while the node is still
// linked, so the handlers and the search for a neighbour can use its parent and siblings.
void TCustomTreeView::NodeDeleting(TTreeNode* node) {
  if (items_->owner_) Delete(node);
  if (editItem_ == node) FinishEdit(true);
  if (dropItem_ == node) dropItem_ = nullptr;
  if (dragNode_ == node) dragNode_ = nullptr;
  if (selected_ == node) {
    selected_ = nullptr;
    // The selection moves to a neighbour, as the common control moves it.
    if (items_->updateCount_ == 0 && items_->owner_) {
      TTreeNode* next = node->GetNextSibling();
      if (!next) next = node->GetPrevSibling();
      // Deleting B from A, B, C selects C, and deleting C selects B. An only child passes the
      // selection to its parent, unless that is being deleted as well.
      if (!next) next = node->parent_ && !node->parent_->deleting_ ? node->parent_ : nullptr;
      selected_ = next;
      Change(next);
    }
  }
  if (items_->owner_ && !node->deleting_) NodesChanged();
}

// Null clears the selection. OnChanging may refuse before anything changes, and OnChange runs
// last, when the node has been selected and scrolled into view.
void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_) return;
  if (!CanChange(node)) return;
  selected_ = node;
  if (node) node->MakeVisible();
  Invalidate();
  Change(node);
}

void TCustomTreeView::FullExpand() {
  // Loops over a copy, because the event handlers can add nodes to roots_ while it runs.
  for (TTreeNode* n : std::vector<TTreeNode*>(items_->roots_)) n->Expand(true);
}
void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n : std::vector<TTreeNode*>(items_->roots_)) n->Collapse(true);
}

// Sorts one list of siblings, and with recurse the lists below it. The compare argument comes
// first, then OnCompare if the tree sorts by data, and otherwise the texts. Nodes that compare
// equal keep their order.
void TCustomTreeView::SortSiblings(std::vector<TTreeNode*>& list, bool recurse, TTVCompareEvent compare, int data) {
  const bool byData = sortType_ == stData || sortType_ == stBoth;
  std::stable_sort(list.begin(), list.end(), [&](TTreeNode* a, TTreeNode* b) {
    int result = 0;
    if (compare) compare(this, a, b, data, result);
    else if (OnCompare && byData) OnCompare(this, a, b, data, result);
    else result = AnsiCompareText(a->text_, b->text_);
    return result < 0;
  });
  // The remembered places are renewed at once, so GetIndex finds each node without a search.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->index_ = int(i);
  if (recurse)
    for (TTreeNode* n : list) SortSiblings(n->children_, true, compare, data);
}

bool TCustomTreeView::AlphaSort() {
  SortSiblings(items_->roots_, true, nullptr, 0);
  NodesChanged();
  return true;
}

bool TCustomTreeView::CustomSort(TTVCompareEvent compare, int data) {
  SortSiblings(items_->roots_, true, compare, data);
  NodesChanged();
  return true;
}

// ---- In-place editing ----------------------------------------------------------------------
bool TCustomTreeView::DoEditText(TTreeNode* node) {
  if (!node || !CanEdit(node)) return false;
  // An edit still open on another node is accepted, not cancelled.
  if (editor_) FinishEdit(false);
  // Scrolling has to come before DisplayRect, whose result depends on the top row.
  node->MakeVisible();
  const TRect r = node->DisplayRect(true);
  // Leaves room for typing: a label 100 wide gets an editor of 130, and one of 24 gets the minimum
  // of 60.
  StartEdit(node, TRect{r.left - 2, r.top - 1, r.left - 2 + std::max<int>(r.right - r.left + 30, 60), r.bottom + 3},
            node->text_);
  return true;
}

void TCustomTreeView::EditAccepted(TObject* item, std::string& text) {
  auto* node = static_cast<TTreeNode*>(item);
  // The handler receives the text by reference and may change it before SetText stores it and
  // sorts the node again.
  if (OnEdited) OnEdited(this, node, text);
  node->SetText(text);
}

// ---- Mouse and keyboard ---------------------------------------------------------------------
// A press on a node's button only opens or closes it; elsewhere on the row the drag begins with
// the node selected (a press on the label selects the node pressed first).
bool TCustomTreeView::PressToDrag(int x, int y) {
  const THitTests hit = GetHitTestInfoAt(x, y);
  TTreeNode* node = GetNodeAt(x, y);
  if (!node) return false;
  if (hit.Contains(htOnButton)) {
    node->SetExpanded(!node->expanded_);
    return true;
  }
  if (hit.Contains(htOnItem)) SetSelected(node);
  // Taken from selected_ and not from node: if OnChanging refuses, the drag carries the node that
  // stayed selected.
  dragNode_ = selected_;
  BeginDrag(false, -1);
  return true;
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused() && button == mbLeft) SetFocus();
  // Node and hit are read before anything is selected or opened, since either can scroll the rows
  // away from under the point.
  TTreeNode* node = GetNodeAt(x, y);
  const THitTests hit = GetHitTestInfoAt(x, y);
  if (button == mbLeft && node) {
    if (hit.Contains(htOnButton)) {
      node->SetExpanded(!node->expanded_);
    } else if (hit.Contains(htOnItem) || hit.Contains(htOnRight) || hit.Contains(htOnIndent)) {
      // A click on the label of the node already selected starts editing it.
      const bool wasSelected = node == selected_ && hit.Contains(htOnLabel) && !shift.Contains(ssDouble);
      SetSelected(node);
      if (wasSelected && selected_ == node) DoEditText(node);
    }
  } else if (button == mbRight && node && rightClickSelect_) {
    SetSelected(node);
  }
  TCustomItemView::MouseDown(button, shift, x, y);
}

void TCustomTreeView::DblClick() {
  // The event brings no coordinates, so they are read from the cursor and converted from screen to
  // client.
  POINT p;
  GetCursorPos(&p);
  TPoint c = ScreenToClient(TPoint{p.x, p.y});
  TCustomItemView::DblClick();
  if (TTreeNode* node = GetNodeAt(c.x, c.y))
    if (!GetHitTestInfoAt(c.x, c.y).Contains(htOnButton)) node->SetExpanded(!node->expanded_);
}

void TCustomTreeView::KeyDown(Word& key, TShiftState shift) {
  TCustomItemView::KeyDown(key, shift);
  // The inherited handling has used up the key.
  if (key == 0) return;
  auto rows = VisibleNodes();
  if (rows.empty()) return;
  TTreeNode* node = selected_;
  const int page = std::max(1, VisibleRowCount());
  // Without a selection the row is -1, so Page Down with a page of 10 goes to row 9 and Page Up to
  // row 0.
  int row = node ? RowOf(node) : -1;
  switch (key) {
    // On the last row there is no next node; the node itself is passed and SetSelected does
    // nothing.
    case VK_DOWN: SetSelected(node ? (node->GetNextVisible() ? node->GetNextVisible() : node) : rows.front()); break;
    case VK_UP: SetSelected(node ? (node->GetPrevVisible() ? node->GetPrevVisible() : node) : rows.front()); break;
    case VK_HOME: SetSelected(rows.front()); break;
    case VK_END: SetSelected(rows.back()); break;
    case VK_NEXT: SetSelected(rows[std::min<int>(int(rows.size()) - 1, row + page)]); break;
    case VK_PRIOR: SetSelected(rows[std::max(0, row - page)]); break;
    case VK_RIGHT:
      if (!node) break;
      // The first press opens a closed node, and the next one moves to its first child. VK_LEFT
      // mirrors this by closing the node and then moving to its parent.
      if (!node->expanded_ && node->GetHasChildren()) node->Expand(false);
      else if (node->GetFirstChild()) SetSelected(node->GetFirstChild());
      break;
    case VK_LEFT:
      if (!node) break;
      if (node->expanded_) node->Collapse(false);
      else if (node->parent_) SetSelected(node->parent_);
      break;
    case VK_ADD:
      if (node) node->Expand(false);
      break;
    case VK_SUBTRACT:
      if (node) node->Collapse(false);
      break;
    case VK_MULTIPLY:
      if (node) node->Expand(true);
      break;
    case VK_F2:
      if (node) DoEditText(node);
      break;
    // Keys not used here keep their value; a handled key is set to 0 below so that nothing else
    // acts on it.
    default: return;
  }
  key = 0;
}

// ---- Drag and drop --------------------------------------------------------------------------
void TCustomTreeView::DoEndDrag(TObject* target, int x, int y) {
  TCustomItemView::DoEndDrag(target, x, y);
  // Cleared last, so dragNode_ can still be read during the inherited handling.
  dragNode_ = nullptr;
}

// ---- Painting -------------------------------------------------------------------------------
void TCustomTreeView::Paint() {
  TCanvas* c = PaintBackground();
  // Comes before any row is placed, since it may correct scrollX_, from which NodeIndentX works
  // out each position.
  UpdateContentWidth(c);
  const TRect client = GetClientRect();
  const int h = GetItemHeight();
  // Only the rows from the top one down to the bottom edge are walked.
  TTreeNode* first = items_->GetFirstNode();
  for (int r = 0; first && r < topRow_; ++r) first = first->GetNextVisible();
  items_->walkSteps_ += topRow_;
  const bool focused = ShowsFocus();
  TTreeNode* const dropTarget = GetDropTarget();
  int r = topRow_;
  for (TTreeNode* node = first; node; node = node->GetNextVisible(), ++r) {
    const int y = (r - topRow_) * h;
    if (y >= client.bottom) break;
    const int indentX = NodeIndentX(node);
    const int midY = y + h / 2;
    const bool hasButtonColumn = node->parent_ || (showRoot_ && (showButtons_ || showLines_));
    // The middle of the indent column: a row starting at 21 with an indent of 19 has its lines and
    // button centred on 11.
    const int cx = indentX - indent_ / 2 - 1;
    if (showLines_ && hasButtonColumn) {
      // A dotted pen fills its gaps with the brush colour: the tree's own, not the colour the
      // row above filled its selected label with.
      c->GetBrush()->SetColor(GetColor());
      c->GetPen()->SetColor(clGray);
      c->GetPen()->SetStyle(psDot);
      c->MoveTo(cx, midY);
      c->LineTo(indentX - 1, midY);
      // The upright line starts at mid-row for the very first root and ends at mid-row for a last
      // sibling, so it does not stick out past the branch.
      c->MoveTo(cx, node->GetPrevSibling() || node->parent_ ? y : midY);
      c->LineTo(cx, node->GetNextSibling() ? y + h : midY);
      for (TTreeNode* a = node->parent_; a; a = a->parent_) {
        // An ancestor's line runs through this row only if a later sibling of that ancestor still
        // has to be joined up. Roots have no line when their column is not shown.
        if (!a->GetNextSibling() || (!a->parent_ && !showRoot_)) continue;
        const int ax = NodeIndentX(a) - indent_ / 2 - 1;
        c->MoveTo(ax, y);
        c->LineTo(ax, y + h);
      }
      c->GetPen()->SetStyle(psSolid);
    }
    if (showButtons_ && hasButtonColumn && node->GetHasChildren()) {
      c->GetPen()->SetColor(clGray);
      c->GetBrush()->SetColor(clWindow);
      // The right and bottom edges are exclusive, so this is a 9 by 9 box centred on cx and midY.
      c->Rectangle(cx - 4, midY - 4, cx + 5, midY + 5);
      c->GetPen()->SetColor(clBlack);
      c->MoveTo(cx - 2, midY);
      c->LineTo(cx + 3, midY);
      // The horizontal stroke alone is a minus; a closed node gets the upright one too, making a
      // plus.
      if (!node->expanded_) {
        c->MoveTo(cx, midY - 2);
        c->LineTo(cx, midY + 3);
      }
    }
    int x = indentX;
    if (stateImages_) {
      // A negative index draws nothing, but the column is still reserved so that the labels line
      // up.
      if (node->stateIndex_ >= 0) stateImages_->Draw(c, x, y + (h - stateImages_->GetHeight()) / 2, node->stateIndex_);
      x += stateImages_->GetWidth();
    }
    if (images_) {
      // The handlers run before the indexes are read, so what they set applies to this very paint.
      if (OnGetImageIndex) OnGetImageIndex(this, node);
      if (node == selected_ && OnGetSelectedIndex) OnGetSelectedIndex(this, node);
      const int image = node == selected_ && node->selectedIndex_ >= 0 ? node->selectedIndex_ : node->imageIndex_;
      if (image >= 0) images_->Draw(c, x, y + (h - images_->GetHeight()) / 2, image);
      x += images_->GetWidth() + 1;
    }
    const int tw = c->TextWidth(node->text_) + 4;
    TRect label{x, y, x + tw, y + h};
    // While a drag hovers over a node, that node is highlighted and the selection is not.
    // Otherwise the selection shows if the tree has the focus or hideSelection_ is off.
    const bool highlight = node == dropTarget || (node == selected_ && !dropTarget && (focused || !hideSelection_));
    // A selection that stays visible without the focus gets the button face colour and keeps the
    // normal text colour.
    c->GetBrush()->SetColor(highlight ? (focused || node == dropTarget ? clHighlight : clBtnFace) : GetColor());
    c->FillRect(label);
    c->GetFont()->SetColor(highlight && (focused || node == dropTarget) ? clHighlightText : GetFont()->GetColor());
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(x + 2, y + 1, node->text_);
    // Brush style and font colour are put back, because the next row draws with the same canvas.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetFont()->SetColor(GetFont()->GetColor());
    if (node == selected_ && focused) c->DrawFocusRect(label);
  }
}
