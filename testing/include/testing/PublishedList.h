// The published list of a component class checked against the list its documentation gives:
// the properties and events the class publishes beyond an ancestor, each with its type, and
// nothing else. An entry the ancestor already publishes counts as published when its type
// matches.
//
//   EXPECT_EQ(PublishedListDifferences(TTTS::StaticClass(), {
//     {"AudioDeviceID", TypeInfo<Integer>()},
//     {"OnVisualEvent", TypeInfo<TVisualEvent>()},
//   }), "");
//   EXPECT_TRUE(testing_support::PublishesExactly(TEyes::StaticClass(), TGraphicControl::StaticClass(),
//                                                 {{"Active", "Boolean"}, {"EyeColor", "TColor"}, ...}));
//
// A type is given as its type record (one per type, so Word and Integer, or two event types of
// different signatures, differ) or by name ("TQZSaveOptions", "TColor"). An event the class
// layer knows by no name but TNotifyEvent reads as "TMethod": an entry naming another event
// type is then checked for being an event only.
#pragma once
#include <classes/Component.h>
#include <classes/TypInfo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A property by name and type: the type's record, or the type's name where the record is not
// at hand.
struct TPublishedProp {
  TPublishedProp(std::string name, PTypeInfo type) : Name(std::move(name)), Type(type) {}
  TPublishedProp(std::string name, const char* typeName) : Name(std::move(name)), TypeName(typeName) {}
  std::string Name;
  PTypeInfo Type = nullptr;
  std::string TypeName;
  bool Matches(PTypeInfo actual) const {
    if (Type) return actual == Type;
    if (!actual) return false;
    return actual->Name == TypeName ||
           (actual->Kind == tkMethod && actual->Name == "TMethod" && TypeName != "TNotifyEvent");
  }
  std::string Listed() const;
};

enum class TPublishedOrder { Any, AsListed };

// The class whose published properties every descendant shares: TWinControl for a windowed
// control, TControl for another control, else TComponent.
inline TClass ControlLayerBase(TClass cls) {
  for (TClass c = cls; c; c = c->ClassParent())
    if (std::string(c->Name()) == "TWinControl" || std::string(c->Name()) == "TControl") return c;
  return TComponent::StaticClass();
}

// The properties cls publishes that `since` does not, in the class's order.
inline std::vector<PPropInfo> PublishedBeyond(TClass cls, TClass since) {
  std::vector<PPropInfo> result;
  for (PPropInfo p : GetPropInfos(cls))
    if (!since || !GetPropInfo(since, p->Name)) result.push_back(p);
  return result;
}

namespace testing_detail {
inline std::string TypeName(PTypeInfo t) {
  if (!t) return "(none)";
  if (t->Kind == tkMethod && t->MethodSignature) return t->Name + " <" + t->MethodSignature->name() + ">";
  return t->Name;
}
}  // namespace testing_detail

inline std::string TPublishedProp::Listed() const { return Type ? testing_detail::TypeName(Type) : TypeName; }

// One line per difference ("missing X: T", "not listed X: T", "X is T, listed as U",
// "order: ..."); empty when the class publishes exactly the list. Only what the class publishes
// beyond `since` is compared: by default beyond what the control layer publishes for every
// control (position, size, visibility, hints, tab order), else beyond TComponent's Name and Tag.
inline std::string PublishedListDifferences(TClass cls, const std::vector<TPublishedProp>& expected,
                                            TPublishedOrder order = TPublishedOrder::AsListed,
                                            TClass since = nullptr) {
  if (!since) since = ControlLayerBase(cls);
  std::string out;
  const std::vector<PPropInfo> actual = PublishedBeyond(cls, since);
  for (const TPublishedProp& e : expected) {
    PPropInfo p = GetPropInfo(cls, e.Name);
    if (!p || p->Name != e.Name)
      out += "missing " + e.Name + ": " + e.Listed() + "\n";
    else if (!e.Matches(p->PropType))
      out += e.Name + " is " + testing_detail::TypeName(p->PropType) + ", listed as " + e.Listed() + "\n";
  }
  for (PPropInfo p : actual) {
    bool listed = false;
    for (const TPublishedProp& e : expected) listed = listed || p->Name == e.Name;
    if (!listed) out += "not listed " + p->Name + ": " + testing_detail::TypeName(p->PropType) + "\n";
  }
  if (out.empty() && order == TPublishedOrder::AsListed) {
    std::string have, want;
    for (PPropInfo p : actual) have += p->Name + " ";
    for (const TPublishedProp& e : expected)
      if (!GetPropInfo(since, e.Name)) want += e.Name + " ";
    if (have != want) out += "order: " + have + "\n  listed: " + want + "\n";
  }
  return out;
}

// A list followed by more entries (a class documented as another's list plus its own).
inline std::vector<TPublishedProp> operator+(std::vector<TPublishedProp> list, const std::vector<TPublishedProp>& more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

namespace testing_support {

using TPublishedList = std::vector<TPublishedProp>;

// The same check in any order beyond a given base, as a test assertion.
inline ::testing::AssertionResult PublishesExactly(TClass cls, TClass base, const TPublishedList& expected) {
  const std::string differences = PublishedListDifferences(cls, expected, TPublishedOrder::Any, base);
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << cls->ClassName() << " publishes above " << base->ClassName() << ":\n"
                                       << differences;
}

}  // namespace testing_support
