// The class layer's metadata attached to each TClassInfo: the class's type information and
// its published properties and methods, built the first time they are asked for.
#pragma once
#include <classes/TypInfo.h>

#include <memory>
#include <mutex>
#include <vector>

namespace classes::detail {

struct ClassTables {
  TTypeInfo TypeInfo;                              // kind tkClass
  std::vector<std::unique_ptr<TPropInfo>> Own;    // published by the class itself, in order
  std::vector<TPublishedMethod> Methods;
  bool Published = false;
  bool AllBuilt = false;
  TPropList All;                                   // ancestors' first
};

std::recursive_mutex& MetadataMutex();
// The tables of cls, created on first use (without publishing).
ClassTables& TablesOf(TClass cls);
// The tables of cls with its members published.
ClassTables& PublishedTablesOf(TClass cls);

}  // namespace classes::detail
