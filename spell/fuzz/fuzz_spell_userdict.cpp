// Fuzz target over user dictionaries and exclusion lists (word files): any file is read, its
// words are looked up, a word is added and the dictionary saved and read again.
#include <rtl/Exceptions.h>
#include <rtl/StringList.h>
#include <spell/Dictionary.h>
#include <testing/FuzzInput.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::WriteInput(data, size, "USER.DIC");
  fuzz_support::WriteInput(data, size, "EXCLUDE.DIC");
  bool added = false;
  {
    TDictionary dictionary;  // one at a time: the engine holds one
    dictionary.OpenUserDictionary(path);
    dictionary.OpenExclusionList(fuzz_support::FuzzFolder() + "/EXCLUDE.DIC");
    TStringList* words = dictionary.GetUserList();
    for (int i = 0; i < words->GetCount() && i < 64; ++i) dictionary.IsKnown(words->Get(i));
    dictionary.Suggest("thier", 5);
    added = dictionary.AddWord("fuzzword");
    try {
      dictionary.SaveUserDictionary();
    } catch (const EInOutError&) {
      return 0;
    }
  }
  if (added) {
    TDictionary again;
    again.OpenUserDictionary(path);
    if (again.GetUserList()->IndexOf("fuzzword") < 0) std::abort();  // the saved word was lost
  }
  return 0;
}
