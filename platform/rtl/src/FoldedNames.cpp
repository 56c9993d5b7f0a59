/*
 * Fills a 256-entry upper-case table through AnsiUpperChar on the first call; later calls return
 * the same pointer.
 */
#include "FoldedNames.h"

#include <rtl/CodePage.h>

#include <array>

namespace rtl::detail {

const unsigned char* FoldTable() {
  static const auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = AnsiUpperChar(static_cast<unsigned char>(c));
    return t;
  }();
  return table.data();
}

}  // namespace rtl::detail
