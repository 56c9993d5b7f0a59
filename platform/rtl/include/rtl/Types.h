// Basic value types shared by every layer, with the widths the components' file formats and
// records rely on.
#pragma once
#include <cstdint>
#include <string>

using Byte = std::uint8_t;
using Word = std::uint16_t;
using DWORD = std::uint32_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Integer = std::int32_t;
using LongInt = std::int32_t;
using Longint = LongInt;  // the class library spells it both ways
using SmallInt = std::int16_t;
using ShortInt = std::int8_t;
using Int64 = std::int64_t;
using Extended = long double;  // 80-bit x87 extended on x86-64
using AnsiString = std::string;  // Windows-1252 text

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;
