// Value encodings shared by the reader, the writer and the text form converter.
#pragma once
#include <rtl/Types.h>

#include <string>

namespace classes::detail {

// The 10-byte little-endian x87 extended format.
void ExtendedToBytes(Extended value, unsigned char out[10]);
Extended BytesToExtended(const unsigned char in[10]);

// UTF-16 (little-endian code units) to and from Windows-1252; characters 1252 lacks become '?'.
std::string Utf16ToAnsi(const std::u16string& s);
std::u16string AnsiToUtf16(const std::string& s);

// A float as form text: up to 15 significant digits, '.' as the decimal point, "E" with the
// exponent's sign only when negative ("1.5", "1E20", "2.5E-7").
std::string FormFloatToText(Extended value);
// The reverse (also accepts "e", "+"); false when text is no number.
bool FormTextToFloat(const std::string& text, Extended& value);

}  // namespace classes::detail
