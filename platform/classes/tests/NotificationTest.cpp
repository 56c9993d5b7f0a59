// Notification among many components: what reaches the components that act on it when the
// owner passes on only what each may act on.
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <classes/Component.h>
#include <classes/Published.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using THeard = std::vector<std::pair<TComponent*, TOperation>>;

// Refers to one component, which it links; its Notification acts on that link only.
class TLinkHolder : public TComponent {
  DECLARE_CLASS(TLinkHolder, TComponent)
public:
  using TComponent::TComponent;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == Ref) Ref = nullptr;
  }
  using NotificationOnLinksOnly = TLinkHolder;
  void SetRef(TComponent* value) {
    if (Ref) Ref->RemoveFreeNotification(this);
    Ref = value;
    if (Ref) Ref->FreeNotification(this);
  }
  TComponent* Ref = nullptr;
};

// A holder whose own Notification records everything and says nothing of links.
class TRecordingHolder : public TLinkHolder {
  DECLARE_CLASS(TRecordingHolder, TLinkHolder)
public:
  using TLinkHolder::TLinkHolder;
  void Notification(TComponent* component, TOperation operation) override {
    TLinkHolder::Notification(component, operation);
    Heard.push_back({component, operation});
  }
  THeard Heard;
};

// The same without class metadata of its own.
class TUnregisteredRecordingHolder : public TLinkHolder {
public:
  using TLinkHolder::TLinkHolder;
  void Notification(TComponent* component, TOperation operation) override {
    TLinkHolder::Notification(component, operation);
    Heard.push_back({component, operation});
  }
  THeard Heard;
};

// Records everything; the class derived from it says its own Notification acts on links
// only, but the one it calls does not.
class TRecordingBase : public TComponent {
  DECLARE_CLASS(TRecordingBase, TComponent)
public:
  using TComponent::TComponent;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    Heard.push_back({component, operation});
  }
  THeard Heard;
};

class TLinksOverRecording : public TRecordingBase {
  DECLARE_CLASS(TLinksOverRecording, TRecordingBase)
public:
  using TRecordingBase::TRecordingBase;
  void Notification(TComponent* component, TOperation operation) override {
    TRecordingBase::Notification(component, operation);
  }
  using NotificationOnLinksOnly = TLinksOverRecording;
};

}  // namespace

IMPLEMENT_CLASS(TLinkHolder) {}
IMPLEMENT_CLASS(TRecordingHolder) {}
IMPLEMENT_CLASS(TRecordingBase) {}
IMPLEMENT_CLASS(TLinksOverRecording) {}

namespace {

// An owner with many components that act only on their links.
struct TCrowd {
  explicit TCrowd(int count = 200) {
    for (int i = 0; i < count; ++i) new TLinkHolder(Owner.get());
  }
  std::unique_ptr<TTestModule> Owner = std::make_unique<TTestModule>(nullptr);
};

TEST(Notification, AComponentLinkedToAnotherHearsOfItLeavingHoweverItLeaves) {
  struct Case {
    const char* how;
    bool sameOwner;                                        // the referred one is a sibling
    std::function<void(TComponent* referred, TComponent* elsewhere)> leave;
  };
  const Case cases[] = {
      {"destroyed", true, [](TComponent* referred, TComponent*) { delete referred; }},
      {"taken out of the owner", true,
       [](TComponent* referred, TComponent*) { referred->GetOwnerComponent()->RemoveComponent(referred); }},
      {"moved to another owner", true,
       [](TComponent* referred, TComponent* elsewhere) { elsewhere->InsertComponent(referred); }},
      {"destroyed in another owner", false, [](TComponent* referred, TComponent*) { delete referred; }},
      {"its owner destroyed", false, [](TComponent* referred, TComponent*) { delete referred->GetOwnerComponent(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TCrowd crowd;
    auto* elsewhere = new TTestModule(nullptr);
    auto* holder = new TLinkHolder(crowd.Owner.get());
    new TLinkHolder(crowd.Owner.get());  // sorted the holder, whole
    auto* referred = new TTestPart(c.sameOwner ? static_cast<TComponent*>(crowd.Owner.get()) : elsewhere);
    holder->SetRef(referred);
    c.leave(referred, elsewhere);
    EXPECT_EQ(holder->Ref, nullptr);
    // Whatever is left of the other owner goes; the holder, its link gone, stays as it is.
    if (std::string(c.how) != "its owner destroyed") delete elsewhere;
    EXPECT_EQ(holder->Ref, nullptr);
  }
}

TEST(Notification, ALinkDroppedEndsTheHearing) {
  TCrowd crowd;
  auto* holder = new TLinkHolder(crowd.Owner.get());
  auto* first = new TTestPart(crowd.Owner.get());
  auto* second = new TTestPart(crowd.Owner.get());
  holder->SetRef(first);
  holder->SetRef(second);  // unlinks the first
  delete first;
  EXPECT_EQ(holder->Ref, second);
  delete second;
  EXPECT_EQ(holder->Ref, nullptr);
}

TEST(Notification, ComponentsThatActOnEverythingHearEverythingAmongMany) {
  struct Case {
    const char* kind;
    std::function<TComponent*(TComponent* owner)> make;
    std::function<const THeard&(TComponent*)> heard;
  };
  const Case cases[] = {
      {"overrides a holder without saying anything of links",
       [](TComponent* owner) -> TComponent* { return new TRecordingHolder(owner); },
       [](TComponent* c) -> const THeard& { return static_cast<TRecordingHolder*>(c)->Heard; }},
      {"a class without metadata of its own",
       [](TComponent* owner) -> TComponent* { return new TUnregisteredRecordingHolder(owner); },
       [](TComponent* c) -> const THeard& { return static_cast<TUnregisteredRecordingHolder*>(c)->Heard; }},
      {"says links only over a Notification that records everything",
       [](TComponent* owner) -> TComponent* { return new TLinksOverRecording(owner); },
       [](TComponent* c) -> const THeard& { return static_cast<TRecordingBase*>(c)->Heard; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TCrowd crowd(100);
    TComponent* listener = c.make(crowd.Owner.get());
    auto* next = new TLinkHolder(crowd.Owner.get());
    auto* stranger = new TTestPart(crowd.Owner.get());
    delete stranger;
    const THeard& heard = c.heard(listener);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2], std::make_pair(static_cast<TComponent*>(stranger), opInsert));
    EXPECT_EQ(heard.back(), std::make_pair(static_cast<TComponent*>(stranger), opRemove));
    // The first it heard of (its own insertion came while it was being made).
    EXPECT_EQ(heard.front(), std::make_pair(static_cast<TComponent*>(next), opInsert));
  }
}

TEST(Notification, ReachesWhatAComponentOwnsThroughIt) {
  struct Case {
    const char* when;
    bool ownsBeforeSorted;
  };
  for (const Case& c : {Case{"owns before it is sorted", true}, Case{"comes to own after it is sorted", false}}) {
    SCOPED_TRACE(c.when);
    TCrowd crowd;
    auto* holder = new TLinkHolder(crowd.Owner.get());
    TRecordingBase* grandchild = nullptr;
    if (c.ownsBeforeSorted) grandchild = new TRecordingBase(holder);
    new TLinkHolder(crowd.Owner.get());  // sorts the holder
    if (!c.ownsBeforeSorted) grandchild = new TRecordingBase(holder);
    auto* stranger = new TTestPart(crowd.Owner.get());
    ASSERT_FALSE(grandchild->Heard.empty());
    EXPECT_EQ(grandchild->Heard.back(), std::make_pair(static_cast<TComponent*>(stranger), opInsert));
    delete stranger;
    EXPECT_EQ(grandchild->Heard.back(), std::make_pair(static_cast<TComponent*>(stranger), opRemove));
  }
}

TEST(Notification, AComponentTakenOutAndPutBackKeepsHearing) {
  TCrowd crowd;
  auto* listener = new TRecordingBase(crowd.Owner.get());
  auto* holder = new TLinkHolder(crowd.Owner.get());
  auto* referred = new TTestPart(crowd.Owner.get());
  holder->SetRef(referred);
  TTestModule other(nullptr);
  other.InsertComponent(listener);
  other.InsertComponent(holder);
  crowd.Owner->InsertComponent(listener);
  crowd.Owner->InsertComponent(holder);
  EXPECT_EQ(listener->Heard.back(), std::make_pair(static_cast<TComponent*>(holder), opInsert));
  holder->SetRef(referred);
  delete referred;
  EXPECT_EQ(holder->Ref, nullptr);
  EXPECT_EQ(listener->Heard.back(), std::make_pair(static_cast<TComponent*>(referred), opRemove));
  EXPECT_EQ(other.GetComponentCount(), 0);
}

}  // namespace

// A component linked with many others (a data source under many data controls): links are
// dropped in several orders, and freeing the component tells each one still linked; those
// unlinked and not its siblings hear nothing.
TEST(Notification, ManyLinksDroppedInAnyOrderLeaveTheOthersHearingOnceInOrder) {
  const int count = 60;
  struct Order {
    const char* name;
    std::function<bool(int)> dropped;  // holder i unlinked before the component is freed
  } orders[] = {
      {"none dropped", [](int) { return false; }},
      {"first half dropped", [&](int i) { return i < count / 2; }},
      {"last half dropped", [&](int i) { return i >= count / 2; }},
      {"every other dropped", [](int i) { return i % 2 == 0; }},
      {"all but three dropped", [](int i) { return i != 5 && i != 17 && i != 41; }},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    TCrowd crowd(10);
    auto* referred = new TTestPart(crowd.Owner.get());
    std::vector<TRecordingHolder*> holders;
    for (int i = 0; i < count; ++i) {
      // Half share the owner (told through it), half stand alone (told through the link).
      auto* h = new TRecordingHolder(i % 2 ? crowd.Owner.get() : nullptr);
      h->SetRef(referred);
      h->SetRef(referred);  // linking twice links once
      holders.push_back(h);
    }
    for (int i = 0; i < count; ++i)
      if (order.dropped(i)) holders[i]->SetRef(nullptr);
    for (TRecordingHolder* h : holders) h->Heard.clear();
    delete referred;
    for (int i = 0; i < count; ++i) {
      const auto removals = std::count(holders[i]->Heard.begin(), holders[i]->Heard.end(),
                                       std::pair<TComponent*, TOperation>{referred, opRemove});
      // Those owned by the crowd's owner hear of every owned component leaving.
      const bool owned = i % 2 == 1;
      if (owned) EXPECT_GE(removals, 1) << "holder " << i;
      else EXPECT_EQ(removals, order.dropped(i) ? 0 : 1) << "holder " << i;
      EXPECT_EQ(holders[i]->Ref, nullptr) << "holder " << i;
    }
    for (int i = 0; i < count; i += 2) delete holders[i];
  }
}
