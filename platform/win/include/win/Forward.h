// Forward declarations of the window layer, for headers that only pass handles around.
#pragma once
#include <win/Types.h>
