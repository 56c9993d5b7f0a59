// The small value types that published properties of many layers share: TColor (a 32-bit
// colour: 0x00BBGGRR, or 0x80000000 plus a system colour index), TCursor (a cursor number,
// the built-in ones negative) and TShortCut (a virtual key in the low byte and the Shift,
// Ctrl and Alt flags above it). Their identifier tables are in classes/Idents.h; the graphics
// layer builds on these definitions.
#pragma once
#include <cstdint>

using TColor = std::int32_t;
using TCursor = std::int16_t;
using TShortCut = std::uint16_t;

// The top bit marks a system colour and the low byte is its index: clBtnFace, 0x8000000F, is index
// 15. As TColor is signed, these values are negative, so a test for less than 0 picks them out.
// clScrollBar equals NoDefault in TypInfo.h, so a property published with it as default counts as
// having none.
inline constexpr TColor clScrollBar = TColor(0x80000000);
inline constexpr TColor clBackground = TColor(0x80000001);
inline constexpr TColor clActiveCaption = TColor(0x80000002);
inline constexpr TColor clInactiveCaption = TColor(0x80000003);
inline constexpr TColor clMenu = TColor(0x80000004);
inline constexpr TColor clWindow = TColor(0x80000005);
inline constexpr TColor clWindowFrame = TColor(0x80000006);
inline constexpr TColor clMenuText = TColor(0x80000007);
inline constexpr TColor clWindowText = TColor(0x80000008);
inline constexpr TColor clCaptionText = TColor(0x80000009);
inline constexpr TColor clActiveBorder = TColor(0x8000000A);
inline constexpr TColor clInactiveBorder = TColor(0x8000000B);
inline constexpr TColor clAppWorkSpace = TColor(0x8000000C);
inline constexpr TColor clHighlight = TColor(0x8000000D);
inline constexpr TColor clHighlightText = TColor(0x8000000E);
inline constexpr TColor clBtnFace = TColor(0x8000000F);
inline constexpr TColor clBtnShadow = TColor(0x80000010);
inline constexpr TColor clGrayText = TColor(0x80000011);
inline constexpr TColor clBtnText = TColor(0x80000012);
inline constexpr TColor clInactiveCaptionText = TColor(0x80000013);
inline constexpr TColor clBtnHighlight = TColor(0x80000014);
inline constexpr TColor cl3DDkShadow = TColor(0x80000015);
inline constexpr TColor cl3DLight = TColor(0x80000016);
inline constexpr TColor clInfoText = TColor(0x80000017);
inline constexpr TColor clInfoBk = TColor(0x80000018);

// Red is the low byte and blue the high one, the reverse of the usual RRGGBB notation: 0x000080 is
// half red, 0x800000 half blue.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
// Same value as clSilver, as clDkGray is the same as clGray, so a value alone cannot tell which of
// the two names was used.
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
// clNone and clDefault are markers above the 24-bit colours with the top bit clear, so they count
// neither as BGR nor as system colours. Compare with them before splitting a value into channels:
// the low 24 bits of clNone would read as white, those of clDefault as black.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Zero, so a zero-initialised TCursor means the default cursor; the other built-in numbers run
// down without gaps from -1 to -22.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSize = -5;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// Flags to be combined with a key code by OR: Ctrl+S is 0x4000 | 0x53 = 0x4053.
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
// Uses the top bit of the 16-bit value, so TShortCut must stay unsigned.
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;
