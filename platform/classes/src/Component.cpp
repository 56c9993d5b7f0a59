// TComponent: ownership, names, notification and the streaming hooks.
#include "Internal.h"

#include <classes/Component.h>
#include <classes/Filer.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace classes::detail {
namespace {
thread_local bool constructingForReader = false;
}
void SetConstructingForReader(bool value) { constructingForReader = value; }
bool ConstructingForReader() { return constructingForReader; }
}  // namespace classes::detail

// Names compare without regard to case: the index keys them upper-cased.
struct TComponent::NameIndex {
  std::unordered_map<std::string, TComponent*> byName;
};

namespace {
// Below this many owned components a search of the list is as quick as the index.
constexpr std::size_t kIndexedFrom = 32;

// Takes value out of list, searched from the end: components mostly leave last first.
bool EraseFromBack(std::vector<TComponent*>& list, TComponent* value) {
  auto it = std::find(list.rbegin(), list.rend(), value);
  if (it == list.rend()) return false;
  list.erase(std::next(it).base());
  return true;
}

}  // namespace

struct TComponent::FreeLinks::Index {
  std::unordered_map<TComponent*, std::size_t> at;
};

namespace {
// Up to this many links a search of the list is as quick as the index.
constexpr std::size_t kLinksIndexedFrom = 16;
}  // namespace

TComponent::FreeLinks::FreeLinks() = default;
TComponent::FreeLinks::~FreeLinks() = default;

std::size_t TComponent::FreeLinks::Find(TComponent* component) const {
  if (index_) {
    auto it = index_->at.find(component);
    return it == index_->at.end() ? std::string::npos : it->second;
  }
  auto it = std::find(order_.begin(), order_.end(), component);
  return it == order_.end() ? std::string::npos : static_cast<std::size_t>(it - order_.begin());
}

bool TComponent::FreeLinks::Contains(TComponent* component) const {
  return component && Find(component) != std::string::npos;
}

void TComponent::FreeLinks::Add(TComponent* component) {
  if (Contains(component)) return;
  order_.push_back(component);
  if (index_) {
    index_->at.emplace(component, order_.size() - 1);
  } else if (order_.size() > kLinksIndexedFrom) {
    index_ = std::make_unique<Index>();
    for (std::size_t i = 0; i < order_.size(); ++i)
      if (order_[i]) index_->at.emplace(order_[i], i);
  }
}

void TComponent::FreeLinks::Drop(TComponent* component) {
  std::size_t at = Find(component);
  if (at == std::string::npos) return;
  if (!index_) {  // a few links: no index to keep in step
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
  index_->at.erase(component);
  order_[at] = nullptr;
  ++holes_;
  while (!order_.empty() && !order_.back()) {
    order_.pop_back();
    --holes_;
  }
  if (holes_ * 2 > order_.size()) {  // squeeze the holes out, keeping the order
    std::erase(order_, nullptr);
    holes_ = 0;
    index_->at.clear();
    for (std::size_t i = 0; i < order_.size(); ++i) index_->at.emplace(order_[i], i);
  }
}

std::vector<TComponent*> TComponent::FreeLinks::Linked() const {
  std::vector<TComponent*> linked;
  linked.reserve(order_.size() - holes_);
  for (TComponent* c : order_)
    if (c) linked.push_back(c);
  return linked;
}

IMPLEMENT_CLASS(TComponent) {
  Published<&TComponent::GetName, &TComponent::SetName>("Name").Type(TypeInfo_TComponentName()).Stored(false);
  Published<&TComponent::GetTag, &TComponent::SetTag>("Tag", 0);
}

TComponent::TComponent(TComponent* owner) {
  // Only the component the reader creates starts loading, not the ones its constructor makes.
  if (classes::detail::ConstructingForReader()) {
    state_.Include(csLoading);
    classes::detail::SetConstructingForReader(false);
  }
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  while (!freeNotifies_.Empty()) {
    TComponent* other = freeNotifies_.Last();
    freeNotifies_.Drop(other);
    other->DropFreeLink(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
  if (classes::detail::HaveGlobalFixups()) RemoveFixupReferences(this, {});
}

TComponent* TComponent::GetComponents(Integer index) const {
  if (index < 0 || index >= GetComponentCount())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  return components_[static_cast<std::size_t>(index)];
}

Integer TComponent::GetComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  return static_cast<Integer>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(Integer value) {
  if (!owner_) return;
  auto& list = owner_->components_;
  Integer current = GetComponentIndex();
  Integer count = static_cast<Integer>(list.size());
  value = std::clamp(value, 0, count - 1);
  if (value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + value, this);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  IndexName(component);
  HearEverything();
  // Until its insertion has been announced the component hears everything: it hears of its
  // own insertion as before, and is not sorted while it may still be under construction.
  if (component->hearing_ != Hearing::LinksOnly) hearEverything_.push_back(component);
}

void TComponent::Remove(TComponent* component) {
  EraseFromBack(components_, component);
  switch (component->hearing_) {
    case Hearing::LinksOnly: break;
    case Hearing::Everything: EraseFromBack(hearEverything_, component); break;
    case Hearing::Unsorted:
      if (!EraseFromBack(unsorted_, component)) EraseFromBack(hearEverything_, component);
      break;
  }
  component->owner_ = nullptr;
  UnindexName(component, component->name_);
}

bool TComponent::HearsLinksOnly() const {
  if (!components_.empty()) return false;
  TClass cls = ClassType();
  // A class without its own metadata may have a Notification of any kind.
  return cls->TypeId() == typeid(*this) && classes::detail::NotificationOnLinksOnly(cls);
}

void TComponent::HearEverything() {
  if (hearing_ != Hearing::LinksOnly) return;
  hearing_ = Hearing::Everything;
  if (owner_) owner_->hearEverything_.push_back(this);
}

void TComponent::SortHearers() {
  if (unsorted_.empty()) return;
  std::vector<TComponent*> pending;
  pending.swap(unsorted_);
  for (TComponent* c : pending) {
    c->hearing_ = c->HearsLinksOnly() ? Hearing::LinksOnly : Hearing::Everything;
    if (c->hearing_ == Hearing::Everything) hearEverything_.push_back(c);
  }
}

void TComponent::NotifyOwned(TComponent* component, TOperation operation) {
  SortHearers();
  // By index: a component that hears may add components.
  for (std::size_t i = 0; i < hearEverything_.size(); ++i) hearEverything_[i]->Notification(component, operation);
  // Only what this component owns can be told here: one that owns nothing (a data control
  // among many linked with one data source) looks at none of the other's links.
  if (!component || components_.empty() || component->freeNotifies_.Empty()) return;
  // The owned components that hear only of their links, told of a component they are
  // linked with; hearing may drop links (and destroy components), so each is checked again.
  const std::vector<TComponent*> partners = component->freeNotifies_.Linked();
  for (TComponent* partner : partners)
    if (component->freeNotifies_.Contains(partner) && partner->owner_ == this &&
        partner->hearing_ == Hearing::LinksOnly)
      partner->Notification(component, operation);
}

void TComponent::IndexName(TComponent* component) {
  if (!names_ || component->name_.empty()) return;
  // A name taken already: the list decides which one a search finds.
  if (!names_->byName.emplace(UpperCase(component->name_), component).second) names_.reset();
}

void TComponent::UnindexName(TComponent* component, const std::string& name) {
  if (!names_ || name.empty()) return;
  auto it = names_->byName.find(UpperCase(name));
  if (it != names_->byName.end() && it->second == component) names_->byName.erase(it);
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  component->ValidateContainer(this);
  ValidateRename(component, {}, component->name_);
  if (component->owner_) component->owner_->RemoveComponent(component);
  Insert(component);
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
  // Sorted at a later notification, when it is whole.
  if (component->owner_ == this && component->hearing_ == Hearing::Unsorted &&
      EraseFromBack(hearEverything_, component))
    unsorted_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  Notification(component, opRemove);
  Remove(component);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  if (!names_ && components_.size() >= kIndexedFrom) {
    auto index = std::make_unique<NameIndex>();
    bool unique = true;
    for (TComponent* c : components_)
      if (!c->name_.empty()) unique = index->byName.emplace(UpperCase(c->name_), c).second && unique;
    if (unique) names_ = std::move(index);
  }
  if (names_) {
    auto it = names_->byName.find(UpperCase(name));
    return it == names_->byName.end() ? nullptr : it->second;
  }
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::DestroyComponents() {
  // Last first; each removal is announced, so siblings drop their references before the
  // component goes.
  while (!components_.empty()) {
    TComponent* instance = components_.back();
    RemoveComponent(instance);
    delete instance;
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetName(const std::string& newName) {
  if (name_ == newName) return;
  if (!newName.empty() && !IsValidIdent(newName))
    throw EComponentError(Format("'%s' is not a valid component name", {newName}));
  if (owner_) owner_->ValidateRename(this, name_, newName);
  else ValidateRename(nullptr, name_, newName);
  const std::string oldName = name_;
  ChangeName(newName);
  if (owner_ && owner_->names_ && name_ != oldName) {
    owner_->UnindexName(this, oldName);
    owner_->IndexName(this);
  }
}

void TComponent::ChangeName(const std::string& newName) { name_ = newName; }

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
  // Also checked when a named component joins this owner (curName is then empty).
  if (component && !SameText(curName, newName)) {
    TComponent* other = FindComponent(newName);
    if (other && other != component) throw EComponentError(Format("A component named %s already exists", {newName}));
  }
}

void TComponent::ValidateContainer(TComponent* component) { component->ValidateInsert(this); }
void TComponent::ValidateInsert(TComponent*) {}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  NotifyOwned(component, operation);
}

void TComponent::AddFreeLink(TComponent* component) { freeNotifies_.Add(component); }

void TComponent::DropFreeLink(TComponent* component) { freeNotifies_.Drop(component); }

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  AddFreeLink(component);
  component->AddFreeLink(this);
  state_.Include(csFreeNotification);
  component->state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  DropFreeLink(component);
  component->DropFreeLink(this);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }
void TComponent::ReadState(TReader* reader) { reader->ReadData(this); }
void TComponent::WriteState(TWriter* writer) { writer->WriteData(this); }
void TComponent::GetChildren(TGetChildProc, TComponent*) {}
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
void TComponent::SetChildOrder(TComponent*, Integer) {}
bool TComponent::HasParent() const { return false; }
TComponent* TComponent::GetParentComponent() const { return nullptr; }
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::Updating() { state_.Include(csUpdating); }
void TComponent::Updated() { state_.Exclude(csUpdating); }

void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) state_.Include(csDesigning);
  else state_.Exclude(csDesigning);
  if (setChildren)
    for (TComponent* c : components_) c->SetDesigning(value);
}

Integer DesignInfoLeft(LongInt info) { return static_cast<std::int16_t>(info & 0xFFFF); }
Integer DesignInfoTop(LongInt info) {
  return static_cast<std::int16_t>((static_cast<std::uint32_t>(info) >> 16) & 0xFFFF);
}
LongInt MakeDesignInfo(Integer left, Integer top) {
  return static_cast<LongInt>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(top)) << 16) |
                              static_cast<std::uint16_t>(left));
}

void TComponent::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  // Against an ancestor only what differs from the ancestor's place is written.
  LongInt ancestorInfo = 0;
  if (auto* ancestor = dynamic_cast<TComponent*>(filer->GetAncestor())) ancestorInfo = ancestor->designInfo_;
  filer->DefineProperty(
      "Left", [this](TReader* r) { designInfo_ = MakeDesignInfo(r->ReadInteger(), DesignInfoTop(designInfo_)); },
      [this](TWriter* w) { w->WriteInteger(DesignInfoLeft(designInfo_)); },
      DesignInfoLeft(designInfo_) != DesignInfoLeft(ancestorInfo));
  filer->DefineProperty(
      "Top", [this](TReader* r) { designInfo_ = MakeDesignInfo(DesignInfoLeft(designInfo_), r->ReadInteger()); },
      [this](TWriter* w) { w->WriteInteger(DesignInfoTop(designInfo_)); },
      DesignInfoTop(designInfo_) != DesignInfoTop(ancestorInfo));
}

void TComponent::SetAncestor(bool value) {
  if (value) state_.Include(csAncestor);
  else state_.Exclude(csAncestor);
  for (TComponent* c : components_) c->SetAncestor(value);
}

void TComponent::SetInline(bool value) {
  if (value) state_.Include(csInline);
  else state_.Exclude(csInline);
}
