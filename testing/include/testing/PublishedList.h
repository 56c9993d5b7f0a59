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
