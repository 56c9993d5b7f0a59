// Components: ownership, names, notification and destruction; collections.
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <classes/Component.h>

namespace {

// Records the notifications it hears.
class TListener : public TComponent {
public:
  using TComponent::TComponent;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Entries keep the bare address, so once a component is deleted they serve for comparison only
    // and must not be dereferenced.
    heard.push_back({component, operation});
    if (operation == opRemove && component == watched) watched = nullptr;
  }
  std::vector<std::pair<TComponent*, TOperation>> heard;
  TComponent* watched = nullptr;
};

// The parts are made with new and not deleted here: whichever module owns them at the end destroys
// them.
TEST(Component, OwnerKeepsItsComponentsInOrderAndFindsThemByName) {
  TTestModule owner(nullptr);
  auto* a = new TTestPart(&owner);
  auto* b = new TTestPart(&owner);
  auto* c = new TTestPart(&owner);
  a->SetName("Alpha");
  b->SetName("Beta");
  ASSERT_EQ(owner.GetComponentCount(), 3);
  EXPECT_EQ(owner.GetComponents(0), a);
  EXPECT_EQ(c->GetComponentIndex(), 2);
  // Lookup ignores case, so the name set as Beta is found as BETA.
  EXPECT_EQ(owner.FindComponent("BETA"), b);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  // With three components the valid indexes are 0 to 2, so the count itself is already out of
  // range.
  EXPECT_THROW(owner.GetComponents(3), EListError);

  // Moving c from 2 to 0 shifts the others up by one: a, b, c becomes c, a, b.
  c->SetComponentIndex(0);
  EXPECT_EQ(owner.GetComponents(0), c);
  EXPECT_EQ(owner.GetComponents(1), a);
  // An index past the end is no error here, unlike in GetComponents: 99 becomes 2, the last place,
  // and the order is a, b, c again.
  c->SetComponentIndex(99);  // clamped
  EXPECT_EQ(owner.GetComponents(2), c);

  // Removal only detaches b and does not destroy it. Until the next insertion nobody owns it, so
  // nobody would free it.
  owner.RemoveComponent(b);
  EXPECT_EQ(b->GetOwnerComponent(), nullptr);
  EXPECT_EQ(owner.GetComponentCount(), 2);
  TTestModule other(nullptr);
  other.InsertComponent(b);
  EXPECT_EQ(b->GetOwnerComponent(), &other);
  // Moving to another owner takes the component from the first one.
  owner.InsertComponent(b);
  EXPECT_EQ(other.GetComponentCount(), 0);
  EXPECT_EQ(owner.GetComponentCount(), 3);
}

// An owner of many components finds each by name, whatever their number, also after
// renames, removals, moves to another owner and destruction; a freed name can be taken again.
TEST(Component, OwnerOfManyFindsThemByNameThroughChanges) {
  // The same steps run for a small and a large owner. The count must be at least 5, since parts[4]
  // is used below.
  for (int count : {5, 300}) {
    SCOPED_TRACE(count);
    TTestModule owner(nullptr);
    std::vector<TTestPart*> parts;
    for (int i = 0; i < count; ++i) {
      parts.push_back(new TTestPart(&owner));
      parts.back()->SetName("Part" + std::to_string(i));
    }
    new TTestPart(&owner);  // unnamed
    for (int i = 0; i < count; ++i) EXPECT_EQ(owner.FindComponent("part" + std::to_string(i)), parts[std::size_t(i)]);
    EXPECT_EQ(owner.FindComponent("Part" + std::to_string(count)), nullptr);

    TTestPart* renamed = parts[1];
    renamed->SetName("Other");
    EXPECT_EQ(owner.FindComponent("Part1"), nullptr);
    EXPECT_EQ(owner.FindComponent("OTHER"), renamed);
    // A component's own name does not count as a clash, even though lookup treats both spellings
    // as equal.
    renamed->SetName("OTHER");  // only the case changes
    EXPECT_EQ(owner.FindComponent("other"), renamed);
    // Uniqueness ignores case as well: parts[1] holds OTHER. The refused call must leave parts[2]
    // under its old name, which the next check looks up.
    EXPECT_THROW(parts[2]->SetName("oThEr"), EComponentError);
    EXPECT_EQ(owner.FindComponent("Part2"), parts[2]);
    parts[2]->SetName("Part1");  // the freed name
    EXPECT_EQ(owner.FindComponent("Part1"), parts[2]);
    EXPECT_EQ(owner.FindComponent("Part2"), nullptr);

    // The vector keeps the stale pointer in parts[3], so that element must not be used from here
    // on.
    delete parts[3];
    EXPECT_EQ(owner.FindComponent("Part3"), nullptr);
    auto* again = new TTestPart(&owner);
    again->SetName("Part3");
    EXPECT_EQ(owner.FindComponent("Part3"), again);

    TTestModule other(nullptr);
    other.InsertComponent(parts[4]);
    EXPECT_EQ(owner.FindComponent("Part4"), nullptr);
    EXPECT_EQ(other.FindComponent("Part4"), parts[4]);
    auto* clash = new TTestPart(&other);
    clash->SetName("Part0");
    // The name Part0 is taken in owner by parts[0]. The failed insertion must leave that entry
    // alone; the clashing part stays with other, which frees it at the end of the pass.
    EXPECT_THROW(owner.InsertComponent(clash), EComponentError);
    EXPECT_EQ(owner.FindComponent("Part0"), parts[0]);
    owner.InsertComponent(parts[4]);
    EXPECT_EQ(owner.FindComponent("Part4"), parts[4]);
    parts[0]->SetName("");
    EXPECT_EQ(owner.FindComponent("Part0"), nullptr);
  }
}

TEST(Component, NamesAreValidatedAndUniqueWithinTheOwner) {
  TTestModule owner(nullptr);
  auto* a = new TTestPart(&owner);
  auto* b = new TTestPart(&owner);
  a->SetName("Part1");
  struct Case {
    const char* name;
    const char* error;
  } bad[] = {{"1Part", "'1Part' is not a valid component name"},
             {"Part 2", "'Part 2' is not a valid component name"},
             {"PART1", "A component named PART1 already exists"}};
  // The cases fail in turn for a leading digit, a space, and a match with Part1 when case is
  // ignored. The message quotes the name as requested, not as the other component spells it. After
  // each refusal b must still be unnamed.
  for (const Case& c : bad) {
    try {
      b->SetName(c.name);
      ADD_FAILURE() << c.name;
    } catch (const EComponentError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(b->GetName(), "");
  }
  a->SetName("PART1");  // its own name in another case
  EXPECT_EQ(a->GetName(), "PART1");
  b->SetName("_Part2");
  b->SetName("");
  EXPECT_EQ(b->GetName(), "");
  // A component with a taken name cannot join the owner.
  TTestModule other(nullptr);
  auto* c = new TTestPart(&other);
  c->SetName("Part1");
  // The check has to come before c leaves its owner: if c were detached first, the throw would
  // leave it without one.
  EXPECT_THROW(owner.InsertComponent(c), EComponentError);
  EXPECT_EQ(c->GetOwnerComponent(), &other);
}

TEST(Component, NotifiesInsertAndRemoveToTheOwnerAndItsComponents) {
  TListener owner(nullptr);
  auto* sibling = new TListener(&owner);
  auto* part = new TTestPart(&owner);
  // One entry for the insertion of sibling and one for part, so part is at index 1.
  ASSERT_EQ(owner.heard.size(), 2u);
  EXPECT_EQ(owner.heard[1], std::make_pair(static_cast<TComponent*>(part), opInsert));
  // The owner passes notifications on to what it owns.
  EXPECT_EQ(sibling->heard.back(), std::make_pair(static_cast<TComponent*>(part), opInsert));
  // Deleting an owned component directly is allowed: it reports opRemove and leaves the owner's
  // list, so the owner does not destroy it a second time.
  delete part;
  EXPECT_EQ(owner.heard.back(), std::make_pair(static_cast<TComponent*>(part), opRemove));
  EXPECT_EQ(sibling->heard.back(), std::make_pair(static_cast<TComponent*>(part), opRemove));
  EXPECT_EQ(owner.GetComponentCount(), 1);
}

// The two forms do not own each other, so no owner's broadcast can carry the news from source to
// user; only the link made through SetBuddy can.
TEST(Component, FreeNotificationReachesComponentsOfOtherOwners) {
  auto* form1 = new TTestModule(nullptr);
  auto* form2 = new TTestModule(nullptr);
  auto* source = new TTestPart(form1);
  auto* user = new TTestPart(form2);
  user->SetBuddy(source);
  delete form1;  // destroys source; user must hear of it
  EXPECT_EQ(user->Buddy, nullptr);
  // The link goes both ways: the watcher may go first without a dangling entry.
  auto* form3 = new TTestModule(nullptr);
  auto* target = new TTestPart(form3);
  user->SetBuddy(target);
  // This destroys user first. If target still listed it, destroying form3 would notify a dead
  // component.
  delete form2;
  delete form3;
}

// Neither listener has an owner, so whatever a hears can only come through the link.
TEST(Component, RemoveFreeNotificationEndsTheLink) {
  TListener a(nullptr);
  auto* b = new TListener(nullptr);
  a.FreeNotification(b);
  a.RemoveFreeNotification(b);
  delete b;
  EXPECT_TRUE(a.heard.empty());
  auto* c = new TListener(nullptr);
  // The call is made on a, yet it is c that gets deleted below. That a hears of it shows that one
  // call links both sides.
  a.FreeNotification(c);
  EXPECT_TRUE(a.GetComponentState().Contains(csFreeNotification));
  delete c;
  ASSERT_EQ(a.heard.size(), 1u);
  EXPECT_EQ(a.heard[0].second, opRemove);
}

// The references run both ways on purpose. Second goes first while first->Source still points to
// it, and then first goes after second, which was linked to it, no longer exists.
TEST(Component, DestroysOwnedComponentsLastFirstAndSiblingsDropReferences) {
  auto* owner = new TTestModule(nullptr);
  auto* first = new TTestPart(owner);
  auto* second = new TTestPart(owner);
  first->Source = second;  // a reference without free notification: the owner's broadcast clears it
  second->SetBuddy(first);
  // Marks the owned components too, before any destructor has run.
  owner->Destroying();
  EXPECT_TRUE(first->GetComponentState().Contains(csDestroying));
  delete owner;  // under ASan: no use after free
}

TEST(Component, DestroyComponentsEmptiesTheOwner) {
  TTestModule owner(nullptr);
  new TTestPart(&owner);
  new TTestPart(&owner);
  owner.DestroyComponents();
  EXPECT_EQ(owner.GetComponentCount(), 0);
}

// The state reaches a, owned before the call, and b, which takes it from the owner on joining.
TEST(Component, DesigningSpreadsToOwnedComponents) {
  TTestModule owner(nullptr);
  auto* a = new TTestPart(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(a->GetComponentState().Contains(csDesigning));
  auto* b = new TTestPart(&owner);
  EXPECT_TRUE(b->GetComponentState().Contains(csDesigning));
}

class TCountingCollection : public TCollection {
public:
  using TCollection::TCollection;
  void Update(TCollectionItem* item) override {
    ++updates;
    lastItem = item;
  }
  int updates = 0;
  // Starts as a non-null marker, so a null found later must have been stored by Update. It is
  // never dereferenced.
  TCollectionItem* lastItem = reinterpret_cast<TCollectionItem*>(1);
};

TEST(Collection, AddsMovesDeletesAndAssignsItems) {
  TCountingCollection panels(TTestItem::StaticClass());
  auto* a = static_cast<TTestItem*>(panels.Add());
  auto* b = static_cast<TTestItem*>(panels.Add());
  // Inserting at 0 gives the order c, a, b, while IDs follow creation: a is 0, b is 1, c is 2.
  // Later moves change an item's index but not its ID.
  auto* c = static_cast<TTestItem*>(panels.Insert(0));
  EXPECT_EQ(panels.GetCount(), 3);
  EXPECT_EQ(panels.GetItem(0), c);
  EXPECT_EQ(a->GetIndex(), 1);
  EXPECT_EQ(a->GetID(), 0);
  EXPECT_EQ(c->GetID(), 2);
  EXPECT_EQ(panels.FindItemID(1), b);
  EXPECT_EQ(a->GetCollection(), &panels);
  EXPECT_EQ(a->GetDisplayName(), "TTestItem");

  int before = panels.updates;
  panels.BeginUpdate();
  // The order goes from c, a, b to c, b, a; deleting index 0 then destroys c and leaves b, a. The
  // pointer c is stale afterwards.
  a->SetIndex(2);
  panels.Delete(0);
  EXPECT_EQ(panels.updates, before);  // held until EndUpdate
  panels.EndUpdate();
  // Two held changes end in a single Update, with a null item because the collection as a whole
  // changed.
  EXPECT_EQ(panels.updates, before + 1);
  EXPECT_EQ(panels.lastItem, nullptr);
  EXPECT_EQ(panels.GetItem(0), b);
  EXPECT_EQ(panels.GetItem(1), a);
  EXPECT_THROW(panels.GetItem(2), EListError);

  a->Caption = "A";
  a->Width = 10;
  TCollection copy(TTestItem::StaticClass());
  // This item is there to be replaced: Assign must end with the two copied items, not three.
  copy.Add();
  copy.Assign(&panels);
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(copy.GetItem(1))->Caption, "A");
  EXPECT_EQ(static_cast<TTestItem*>(copy.GetItem(1))->Width, 10);

  delete b;  // an item leaves its collection when destroyed
  EXPECT_EQ(panels.GetCount(), 1);
  panels.Clear();
  EXPECT_EQ(panels.GetCount(), 0);
  // The item class is checked in the constructor, so an unsuitable one fails before anything can
  // be added.
  EXPECT_THROW(TCollection(TTestFont::StaticClass()), EInvalidOperation);
}

TEST(Collection, NamePathFollowsTheOwnersProperty) {
  TTestModule owner(nullptr);
  auto* part = new TTestPart(&owner);
  part->SetName("Part1");
  // Declared after owner, so it is destroyed first, while part still exists.
  TOwnedCollection columns(part, TTestItem::StaticClass());
  columns.Add();
  auto* second = columns.Add();
  // With no property to name it by, the path falls back to the collection's class name and the
  // item's index, here 1 for the second item.
  EXPECT_EQ(second->GetNamePath(), "TOwnedCollection[1]");  // not one of Part1's properties
  auto* item = part->GetItems()->Add();
  EXPECT_EQ(item->GetNamePath(), "TCollection[0]");  // a plain collection has no owner
}

}  // namespace
