// Helpers shared by the resource model's sources.
#pragma once
#include <rtl/Types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class TResourceList;
class TResourceItem;

namespace resimage::detail {

// A new item of the class chosen by the list's type (type -1: the root level, plain items).
TResourceItem* MakeItem(TResourceList* list, std::uint64_t entryOffset, int type);

// count UTF-16 (little-endian) characters as Windows-1252 text ('?' for what it cannot hold).
std::string Utf16ToAnsi(const Byte* data, std::size_t count);

}  // namespace resimage::detail
