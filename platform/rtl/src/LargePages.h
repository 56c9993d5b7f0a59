// Large buffers filled right after they are made (a file read whole, the tables built from it).
#pragma once
#include <cstddef>

namespace rtl::detail {

// Each page of a fresh buffer is a trap to the system when first written: where the system
// offers large pages on request, this asks for them over the buffer's whole 2 MB blocks, so
// that filling it traps once per 2 MB instead of once per 4 KB. A hint: refusals are fine.
void AskForLargePages(void* buffer, std::size_t size);

}  // namespace rtl::detail
