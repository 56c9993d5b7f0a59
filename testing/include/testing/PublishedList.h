// The published list of a component class checked against the list its documentation gives:
// the properties and events the class adds to a base (those published by the class itself or by
// a class between it and the base), each with its type's name, and nothing else. An entry of
// the list that the base already publishes for all its descendants (the control layer publishes
// Align, Visible, ShowHint and the like for every control) counts as published when its type
// matches.
//
//   EXPECT_TRUE(testing_support::PublishesExactly(TEyes::StaticClass(), TGraphicControl::StaticClass(),
//                                                 {{"Active", "Boolean"}, {"EyeColor", "TColor"}, ...}));
//
// Events name their event type where the class layer knows it by name ("TNotifyEvent"); an
// event of another signature reads as "TMethod", so a table entry with another event type name
// is checked for being an event only.
#pragma once
#include <classes/Component.h>
#include <classes/TypInfo.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct TPublishedEntry {
  const char* Name;
  const char* Type;
};

// Name -> type name of what cls publishes above base.
inline std::map<std::string, std::string> PublishedAbove(TClass cls, TClass base) {
  std::map<std::string, std::string> out;
  for (PPropInfo p : GetPropInfos(cls))
    if (p->Owner && p->Owner->InheritsFrom(base) && p->Owner != base)
      out[p->Name] = p->PropType ? p->PropType->Name : std::string("?");
  return out;
}

using TPublishedList = std::vector<TPublishedEntry>;

// A list followed by more entries (a class documented as another's list plus its own).
inline TPublishedList operator+(TPublishedList list, const TPublishedList& more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

inline ::testing::AssertionResult PublishesExactly(TClass cls, TClass base, const TPublishedList& expected) {
  std::map<std::string, std::string> actual = PublishedAbove(cls, base);
  std::string faults;
  for (const TPublishedEntry& e : expected) {
    const PPropInfo info = GetPropInfo(cls, e.Name);
    auto it = actual.find(e.Name);
    if (it == actual.end()) {
      if (info && info->PropType) it = actual.emplace(e.Name, info->PropType->Name).first;  // the base's
      else {
        faults += "\n  missing: " + std::string(e.Name) + ": " + e.Type;
        continue;
      }
    }
    const bool event = info && info->PropType && info->PropType->Kind == tkMethod;
    const bool typeMatches =
        it->second == e.Type || (event && it->second == "TMethod" && std::string(e.Type) != "TNotifyEvent");
    if (!typeMatches) faults += "\n  " + std::string(e.Name) + " is " + it->second + ", not " + e.Type;
    actual.erase(it);
  }
  for (const auto& [name, type] : actual) faults += "\n  not in the list: " + name + ": " + type;
  if (faults.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << cls->ClassName() << " publishes above " << base->ClassName() << ":"
                                       << faults;
}

}  // namespace testing_support

// ---- Exact types and order -----------------------------------------------------------------
// The same check with a type given as its type record (one per type, so Word and Integer, or two
// event types of different signatures, differ) or by name, and optionally the order:
//
//   EXPECT_EQ(PublishedListDifferences(TTTS::StaticClass(), {
//     {"AudioDeviceID", TypeInfo<Integer>()},
//     {"OnVisualEvent", TypeInfo<TVisualEvent>()},
//   }), "");
//
// Only what the class publishes beyond an ancestor is compared: by default beyond what the
// control layer publishes for every control (position, size, visibility, hints, tab order),
// else beyond TComponent's Name and Tag. One line per difference; empty when they agree.
// A property by name and type: the type's record, or the type's name where the record is not
// at hand ("TQZSaveOptions", "TColor"; an event other than TNotifyEvent is named "TMethod").
struct TPublishedProp {
  TPublishedProp(std::string name, PTypeInfo type) : Name(std::move(name)), Type(type) {}
  TPublishedProp(std::string name, const char* typeName) : Name(std::move(name)), TypeName(typeName) {}
  std::string Name;
  PTypeInfo Type = nullptr;
  std::string TypeName;
  bool Matches(PTypeInfo actual) const { return Type ? actual == Type : actual && actual->Name == TypeName; }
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
// "order: ..."); empty when the class publishes exactly the list.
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
