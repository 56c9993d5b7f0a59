// TAlignment: how text sits in a field or a control, shared by fields, grids and controls.
#pragma once
#include <classes/TypInfo.h>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
ENUM_TYPE_INFO(TAlignment, taLeftJustify, taRightJustify, taCenter)
