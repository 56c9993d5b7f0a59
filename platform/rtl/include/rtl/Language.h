// Language identifiers as programs ask for them: a 16-bit value whose low 10 bits name the
// language (7 German, 9 English ...) and whose high 6 bits the sublanguage (1 Germany,
// 3 Austria ...). The user's and the system's language both come from the environment's
// locale: the first of LC_ALL, LC_MESSAGES and LANG that is set ("de_DE.UTF-8" 0x0407,
// "de_AT" 0x0C07, "en_US", "C" and "POSIX" 0x0409). A locale this table does not know answers
// its language's main sublanguage when the language is known, else US English.
#pragma once
#include <rtl/Types.h>

#include <string>

using LANGID = Word;

inline constexpr Word PRIMARYLANGID(LANGID id) { return Word(id & 0x3FF); }
inline constexpr Word SUBLANGID(LANGID id) { return Word(id >> 10); }
inline constexpr LANGID MAKELANGID(Word primary, Word sub) { return LANGID((sub << 10) | primary); }

enum : Word { LANG_NEUTRAL = 0x00, LANG_GERMAN = 0x07, LANG_ENGLISH = 0x09, LANG_FRENCH = 0x0C };
enum : Word { SUBLANG_NEUTRAL = 0, SUBLANG_DEFAULT = 1, SUBLANG_GERMAN = 1, SUBLANG_GERMAN_SWISS = 2,
              SUBLANG_GERMAN_AUSTRIAN = 3, SUBLANG_ENGLISH_US = 1, SUBLANG_ENGLISH_UK = 2 };

// The identifier of a locale name ("de_AT.UTF-8@euro", "en_US", "C"); empty counts as "C".
LANGID LangIdFromLocaleName(const std::string& name);
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();

// a * b / c computed in 64 bits and rounded half away from zero; -1 when c is 0 or the result
// does not fit in 32 bits.
int MulDiv(int a, int b, int c);
