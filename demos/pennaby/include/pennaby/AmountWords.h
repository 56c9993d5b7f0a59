// Currency amounts in English words for cheques and receipts, British style with "and":
// 105.20 is "One Hundred and Five Dollars and Twenty Cents".
#pragma once
#include <rtl/Currency.h>

#include <string>

// Amounts from 0 up to the largest signed 32-bit number of dollars; a negative amount is
// written as "Minus " and the words of its size. 0 gives "".
std::string AmountInWords(Currency amount);
// 0 .. 999; 0 gives "".
std::string HundredsInWords(int n);
// The word for 1..20 and for 30, 40, .. 90; "" for any other n.
std::string NumberWord(int n);
// The sound alias the message box plays for a message kind (warning 0, error 1,
// information 2, confirmation 3); "" for other kinds.
std::string SoundAliasOf(int kind);
