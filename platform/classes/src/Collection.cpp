// TCollection and TCollectionItem.
#include <classes/Collection.h>
#include <classes/Published.h>
#include <rtl/Format.h>

#include <algorithm>

// Keeps an ordered list of items that the collection owns, each pointing back at it. Both sides of
// that link change together in InsertItem and RemoveItem, which SetCollection calls when an item
// is constructed, moved or destroyed. Changes end in the virtual Update, held back while
// updateCount_ is above zero, so BeginUpdate and EndUpdate must be paired.
IMPLEMENT_CLASS(TCollectionItem) {}
IMPLEMENT_CLASS(TCollection) {}
IMPLEMENT_CLASS(TOwnedCollection) {}

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// Unlinks itself, so a plain delete is enough for Delete, and the loop in Clear ends because each
// delete shortens the list.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* value) {
  if (collection_ == value) return;
  if (collection_) collection_->RemoveItem(this);
  if (value) value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  return static_cast<Integer>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(Integer value) {
  if (!collection_) return;
  auto& items = collection_->items_;
  Integer current = GetIndex();
  // Out-of-range positions are clamped: with 3 items, 10 becomes 2 and -5 becomes 0.
  value = std::clamp(value, 0, static_cast<Integer>(items.size()) - 1);
  if (value == current) return;
  items.erase(items.begin() + current);
  // The value is the final position: moving A to 2 in A B C D leaves B C D, then gives B C A D.
  items.insert(items.begin() + value, this);
  Changed(true);
}

std::string TCollectionItem::GetDisplayName() { return ClassName(); }
void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() {
  if (!collection_) return ClassName();
  return Format("%s[%d]", {collection_->GetNamePath(), GetIndex()});
}

TPersistent* TCollectionItem::GetOwner() { return collection_; }

void TCollectionItem::Changed(bool allItems) {
  // Update receives null when the whole list is affected, otherwise the one item that changed.
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

TCollection::TCollection(TClass itemClass) : itemClass_(itemClass) {
  if (!itemClass || !itemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidOperation("A collection needs a collection item class");
}

TCollection::~TCollection() {
  // Clear raises this to 2 and returns it to 1, so Changed never reaches Update.
  updateCount_ = 1;  // no updates while the items go
  Clear();
}

TCollectionItem* TCollection::Add() {
  auto create = itemClass_->GetFactory();
  if (!create) throw EInvalidOperation(Format("Cannot create an instance of the abstract class %s", {itemClass_->ClassName()}));
  auto* item = static_cast<TCollectionItem*>(create(this));
  // The base constructor normally links the item already; this covers an item class that did not
  // pass the collection on.
  if (item->collection_ != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(Integer index) {
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

// A bad index throws in GetItem before anything is deleted.
void TCollection::Delete(Integer index) { delete GetItem(index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) delete items_.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TCollection*>(source)) {
    // The pair inside Clear nests in this one, taking the count from 1 to 2 and back, so Update
    // waits for the last EndUpdate.
    BeginUpdate();
    try {
      Clear();
      for (TCollectionItem* item : other->items_) Add()->Assign(item);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

TCollectionItem* TCollection::FindItemID(Integer id) const {
  // Ids come from nextID_ at insertion, so reordering keeps them but joining another collection
  // assigns a new one.
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

TCollectionItem* TCollection::GetItem(Integer index) const {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return items_[static_cast<std::size_t>(index)];
}

void TCollection::SetItem(Integer index, TCollectionItem* value) { GetItem(index)->Assign(value); }

std::string TCollection::GetPropName() {
  TPersistent* owner = GetOwner();
  if (!owner) return {};
  for (PPropInfo p : GetPropInfos(owner->ClassType()))
    if (p->GetObj && p->GetObj(owner) == this) return p->Name;
  return {};
}

std::string TCollection::GetNamePath() {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  std::string path = owner->GetNamePath();
  std::string prop = GetPropName();
  if (path.empty() || prop.empty()) return ClassName();
  return path + "." + prop;
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}
void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  // Runs from the item's base constructor too, so the item's class is not checked here: the
  // collection creates its items from its item class.
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = nextID_++;
  // The hooks run after the link and id are set, so they can use the item's index.
  SetItemName(item);
  Notify(item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Announced while the item is still in the list, so its index can still be read.
  Notify(item, cnExtracting);
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  Changed();
}

TOwnedCollection::~TOwnedCollection() = default;
