// TCollection and TCollectionItem: an owned, ordered list of items of one class, as status
// bars keep their panels, list views their columns and header controls their sections.
// Items are created by the collection's item class, know their collection and index, and
// tell the collection when they change (Update), which the owner uses to repaint.
#pragma once
#include <classes/Persistent.h>
#include <rtl/Types.h>

#include <string>
#include <vector>

class TCollectionItem : public TPersistent {
  DECLARE_CLASS(TCollectionItem, TPersistent)
public:
  // Adds the new item to collection (when given).
  explicit TCollectionItem(TCollection* collection);
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;
  // Leaves the collection.
  ~TCollectionItem() override;

  TCollection* GetCollection() const { return collection_; }
  // Moves the item to another collection (null: takes it out of its collection).
  virtual void SetCollection(TCollection* value);
  // A number unique within the collection, kept when items move.
  Integer GetID() const { return id_; }
  Integer GetIndex() const;
  // Moves the item to another place (clamped to the list).
  virtual void SetIndex(Integer value);
  // The text designers show; the class name unless a descendant says better.
  virtual std::string GetDisplayName();
  virtual void SetDisplayName(const std::string& value);
  std::string GetNamePath() override;
  TPersistent* GetOwner() override;

protected:
  // Tells the collection (Update) unless it is between BeginUpdate and EndUpdate.
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  Integer id_ = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
  DECLARE_CLASS(TCollection, TPersistent)
public:
  // itemClass must derive from TCollectionItem and be constructible from the collection.
  explicit TCollection(TClass itemClass);
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  ~TCollection() override;

  TCollectionItem* Add();
  TCollectionItem* Insert(Integer index);
  void Delete(Integer index);
  void Clear();
  // Another collection: its items are copied one by one (item Assign).
  void Assign(TPersistent* source) override;
  virtual void BeginUpdate();
  virtual void EndUpdate();
  TCollectionItem* FindItemID(Integer id) const;

  Integer GetCount() const { return static_cast<Integer>(items_.size()); }
  TClass GetItemClass() const { return itemClass_; }
  // EListError "List index out of bounds (%d)" for a bad index.
  TCollectionItem* GetItem(Integer index) const;
  // Assigns value to the item at index.
  void SetItem(Integer index, TCollectionItem* value);
  std::string GetNamePath() override;

protected:
  // An item changed (null: all of them or the list itself); the base does nothing.
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  virtual void SetItemName(TCollectionItem* item);
  void Changed();
  Integer GetUpdateCount() const { return updateCount_; }
  // The name of the owner's property that holds this collection (for GetNamePath).
  std::string GetPropName();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  TClass itemClass_;
  std::vector<TCollectionItem*> items_;
  Integer updateCount_ = 0;
  Integer nextID_ = 0;
};

// A collection that knows its owner (for naming and streaming).
class TOwnedCollection : public TCollection {
  DECLARE_CLASS(TOwnedCollection, TCollection)
public:
  TOwnedCollection(TPersistent* owner, TClass itemClass) : TCollection(itemClass), owner_(owner) {}
  ~TOwnedCollection() override;
  TPersistent* GetOwner() override { return owner_; }

private:
  TPersistent* owner_;
};
