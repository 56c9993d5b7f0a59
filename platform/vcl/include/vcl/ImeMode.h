// The input-method mode and name that edit controls publish, so that stored forms carrying
// them are read and written back unchanged. Input methods on Linux are driven by the desktop,
// not through these values: a control keeps them and nothing else acts on them.
#pragma once
#include <classes/TypInfo.h>

#include <string>

enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
                imSHanguel, imHanguel };
ENUM_TYPE_INFO(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
               imChinese, imSHanguel, imHanguel)

// The name of an input method; empty for the default one.
using TImeName = std::string;
