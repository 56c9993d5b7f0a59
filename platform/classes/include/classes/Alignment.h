// TAlignment: how text sits in a field or a control, shared by fields, grids and controls.
#pragma once
#include <classes/TypInfo.h>

// Until every layer includes this header, older guards look for this name.
#define COLLECTION_TALIGNMENT_DEFINED
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
ENUM_TYPE_INFO(TAlignment, taLeftJustify, taRightJustify, taCenter)
