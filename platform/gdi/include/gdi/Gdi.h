// The whole drawing interface of the graphics layer (without fonts and text).
#pragma once
#include <gdi/Blit.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Icon.h>
#include <gdi/Objects.h>
#include <gdi/Region.h>
