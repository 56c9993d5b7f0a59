// Names compared without regard to case, as settings files and the registry compare them:
// byte by byte through the code page's upper-case table, without copying a name. Equal
// names hash alike, and the order is that of the upper-cased names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtl::detail {

// The code page's upper case of every byte.
const unsigned char* FoldTable();

inline bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const unsigned char* upper = FoldTable();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

// <0, 0 or >0 as the upper-cased a sorts before, with or after the upper-cased b.
inline int CompareFolded(std::string_view a, std::string_view b) {
  const unsigned char* upper = FoldTable();
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int d = upper[static_cast<unsigned char>(a[i])] - upper[static_cast<unsigned char>(b[i])];
    if (d) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline std::uint64_t HashFolded(std::string_view s) {
  const unsigned char* upper = FoldTable();
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : s) h = (h ^ upper[static_cast<unsigned char>(c)]) * 1099511628211ull;
  return h ^ (h >> 29);
}

// For ordered containers looked up by a view of a name.
struct FoldedLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareFolded(a, b) < 0; }
};

}  // namespace rtl::detail
