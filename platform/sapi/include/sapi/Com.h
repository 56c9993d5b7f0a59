// The speech platform stands on the component object core of platform/ole; these names keep
// the speech layer's spelling of it.
#pragma once
#include <ole/Com.h>

namespace sapi {
using ole::TRefCounted;
inline long TaskMemOutstanding() { return ole::TaskMemOutstanding(); }
}  // namespace sapi

#define SAPI_IUNKNOWN_IMPL OLE_IUNKNOWN_IMPL
