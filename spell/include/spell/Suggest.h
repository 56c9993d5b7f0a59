// The pieces of the suggestion search: the phonetic code that prunes the graph walk, the
// Ratcliff/Obershelp similarity score that ranks candidates, the ranked list of suggestions
// and the case restoration of the results.
#pragma once
#include <spell/LinkedList.h>

#include <cstdint>
#include <string>

class TDCTFile;

class TSuggestion : public TLinkedListNode {
public:
  TSuggestion(std::string word, std::int16_t score) : Word(std::move(word)), Score(score) {}
  ~TSuggestion() override;
  std::string Word;
  std::int16_t Score;
};

// Suggestions sorted by score, highest first, holding at most Capacity of them.
class TSuggestList : public TLinkedList {
public:
  ~TSuggestList() override;
  int Capacity = 0;
  TDCTFile* File = nullptr;
  std::string TargetCode;  // 4 characters
  std::int16_t MinLength = 0;
  std::int16_t MaxLength = 0;
};

// A four-character code of an OEM word: its first letter, then the digits of the consonant
// groups (vowels dropped, repeats merged). Without pad a shorter code stays short.
std::string PhoneticCode(const std::string& word, bool pad);
// 100 * 2 * (letters in common pieces) / (both lengths), pieces found the Ratcliff/Obershelp way.
std::int16_t SimilarityScore(const std::string& target, const std::string& candidate);
// Scores candidate against target and puts it in its ranked place, keeping at most Capacity.
void AddScored(TSuggestList* list, const std::string& target, const std::string& candidate);
// Gives an ANSI suggestion the case pattern of the ANSI reference word.
std::string RestoreCase(const std::string& suggestion, const std::string& reference);
