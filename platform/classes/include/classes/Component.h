// TComponent: the base of everything that sits on a form. A component belongs to its owner,
// which destroys it; it has a Name that is unique among the owner's components, a Tag, a
// ComponentState, and it hears through Notification when components are inserted into or
// removed from its owner, or when a component it asked FreeNotification of goes away.
#pragma once
#include <classes/FunctionRef.h>
#include <classes/Persistent.h>
#include <classes/SetOf.h>
#include <rtl/Types.h>

#include <memory>
#include <string>
#include <vector>

enum TComponentStateFlag {
  csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups,
  csFreeNotification, csInline, csDesignInstance
};
using TComponentState = SetOf<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

// GetChildren reports each child to this procedure.
using TGetChildProc = TFunctionRef<void(TComponent* child)>;

// A component's design place (see TComponent::GetDesignInfo) made of and taken apart into
// its left and top (16-bit signed values each).
LongInt MakeDesignInfo(Integer left, Integer top);
Integer DesignInfoLeft(LongInt info);
Integer DesignInfoTop(LongInt info);

class TComponent : public TPersistent {
  DECLARE_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* owner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Tells the components that asked for free notification, destroys the owned components
  // (last first) and leaves the owner.
  ~TComponent() override;

  // ---- Ownership
  TComponent* GetOwner() override { return owner_; }
  TComponent* GetOwnerComponent() const { return owner_; }
  Integer GetComponentCount() const { return static_cast<Integer>(components_.size()); }
  // The owned components in the order they were inserted; EListError for a bad index.
  TComponent* GetComponents(Integer index) const;
  // The place in the owner's list (-1 without an owner); setting it moves the component.
  Integer GetComponentIndex() const;
  void SetComponentIndex(Integer value);
  // Takes component from its current owner (if any) and makes this its owner.
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // The owned component of that name (case-insensitive); null for none or an empty name.
  TComponent* FindComponent(const std::string& name) const;
  void DestroyComponents();
  // Marks this component and everything it owns as being destroyed.
  void Destroying();

  // ---- Identity
  const std::string& GetName() const { return name_; }
  // An empty name or a valid identifier unique among the owner's components; else
  // EComponentError "'<name>' is not a valid component name" or "A component named <name>
  // already exists".
  virtual void SetName(const std::string& newName);
  Integer GetTag() const { return tag_; }
  void SetTag(Integer value) { tag_ = value; }
  TComponentState GetComponentState() const { return state_; }
  std::string GetNamePath() override { return name_; }

  // ---- Notification
  // Called with opInsert/opRemove when component enters or leaves the owner, and with
  // opRemove when a component this one asked FreeNotification of is destroyed. The base
  // forgets the free notification link and passes the call on to every owned component.
  //
  // A class whose Notification acts only on components it is linked with by FreeNotification
  // (it links what it refers to, and clears the reference when told of its removal) says so
  // with `using NotificationOnLinksOnly = <the class>;` beside its Notification. When every
  // Notification of a component's class is of that kind (or it keeps the base's) and the
  // component owns nothing, its owner passes on only the calls about the components it is
  // linked with: inserting or removing one of many components then costs the same whatever
  // their number. Every other component hears every call.
  virtual void Notification(TComponent* component, TOperation operation);
  // Asks to be told (Notification with opRemove) when component is destroyed; the link goes
  // both ways, so either end may go first.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // ---- Streaming
  // Called once for every component of a stream after the whole stream is in and its
  // references are resolved; the base clears csLoading.
  virtual void Loaded();
  virtual void ReadState(TReader* reader);
  virtual void WriteState(TWriter* writer);
  // The components written as this one's children (none by default; roots report the
  // components they own that have no parent).
  virtual void GetChildren(TGetChildProc proc, TComponent* root);
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual void SetChildOrder(TComponent* child, Integer order);
  virtual bool HasParent() const;
  virtual TComponent* GetParentComponent() const;
  virtual void SetParentComponent(TComponent* value);
  virtual void Updating();
  virtual void Updated();

  // ---- Design state
  void SetDesigning(bool value, bool setChildren = true);
  // Where the form designer shows a component that is no control (its left in the low 16
  // bits, its top in the high 16); kept in form files as "Left" and "Top" when not 0.
  LongInt GetDesignInfo() const { return designInfo_; }
  void SetDesignInfo(LongInt value) { designInfo_ = value; }
  void DefineProperties(TFiler* filer) override;
  void SetAncestor(bool value);
  void SetInline(bool value);

  // Checks that a component may be renamed from curName to newName among this one's
  // components (component null: the check of a root's own name).
  virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
  virtual void ValidateContainer(TComponent* component);
  virtual void ValidateInsert(TComponent* component);

protected:
  // Sets the name without checks.
  virtual void ChangeName(const std::string& newName);
  void IncludeState(TComponentStateFlag flag) { state_.Include(flag); }
  void ExcludeState(TComponentStateFlag flag) { state_.Exclude(flag); }

private:
  friend class TReader;
  friend class TWriter;
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  // Passes a notification on to the owned components that may act on it.
  void NotifyOwned(TComponent* component, TOperation operation);
  // Sorts the owned components not sorted yet into those that hear everything and those
  // that hear only of their links (done late: a component is sorted once it is made whole).
  void SortHearers();
  bool HearsLinksOnly() const;
  // This component came to own something: its owner passes it every call from now on.
  void HearEverything();
  void AddFreeLink(TComponent* component);
  void DropFreeLink(TComponent* component);
  // The owned components by name, kept once there are many of them, so that finding one by
  // name (every rename and every component read checks the name) costs the same whatever
  // their number. Dropped on any doubt (two components of one name) and made again when asked.
  struct NameIndex;
  void IndexName(TComponent* component);
  void UnindexName(TComponent* component, const std::string& name);

  TComponent* owner_ = nullptr;
  std::string name_;
  Integer tag_ = 0;
  LongInt designInfo_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  // The components linked with one by FreeNotification, in the order they were linked.
  // Adding, finding and dropping one costs the same whatever their number (a data source
  // under thousands of data controls), so freeing a component linked with L others costs L.
  class FreeLinks {
  public:
    FreeLinks();
    ~FreeLinks();
    bool Empty() const { return order_.empty(); }
    bool Contains(TComponent* component) const;
    // Adds a component not linked yet at the end.
    void Add(TComponent* component);
    void Drop(TComponent* component);
    // The one linked last (Empty() false).
    TComponent* Last() const { return order_.back(); }
    // Every linked component, in link order.
    std::vector<TComponent*> Linked() const;

  private:
    struct Index;
    // Where a linked component stands in order_; npos when it is not linked.
    std::size_t Find(TComponent* component) const;
    // Link order; a dropped component leaves a hole (null) until the holes are many. The
    // last one is never a hole.
    std::vector<TComponent*> order_;
    std::size_t holes_ = 0;
    std::unique_ptr<Index> index_;  // component -> place, once there are more than a few
  };
  FreeLinks freeNotifies_;
  // How this component hears its owner's notifications (see Notification).
  enum class Hearing : unsigned char { Unsorted, LinksOnly, Everything };
  Hearing hearing_ = Hearing::Unsorted;
  // The owned components that hear every notification, in the order they were sorted, and
  // those not sorted yet.
  std::vector<TComponent*> hearEverything_;
  std::vector<TComponent*> unsorted_;
  mutable std::unique_ptr<NameIndex> names_;
};
