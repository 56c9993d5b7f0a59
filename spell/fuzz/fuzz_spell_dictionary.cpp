// Fuzz target over main dictionary files: any file opens and answers lookups, suggestions
// and completions in bounded time, or is refused as corrupt (TEDictionaryCorrupt).
#include <rtl/Exceptions.h>
#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <rtl/StringList.h>
#include <testing/FuzzInput.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::WriteInput(data, size, "FUZZ.DCT");
  try {
    TDictionary dictionary;
    if (!dictionary.OpenMainFile(path)) return 0;
    for (const char* word : {"cat", "the", "houses", "a", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"})
      dictionary.IsKnown(word);
    for (const char* word : {"thier", "hous", "x"}) dictionary.Suggest(word, 10);
    for (const char* word : {"c", "th", ""}) dictionary.CompleteWord(word, 10);
  } catch (const TEDictionaryCorrupt&) {
  }
  return 0;
}
