// Forward declarations of the graphics layer, for headers that only pass handles around.
#pragma once
#include <gdi/Handles.h>
