// Fuzz target over grammar files: the first byte picks the kind. A JSGF grammar (odd) is
// compiled or refused with a reason, and what compiles reads back; a compiled grammar file
// (even) is read or refused, every size and count checked against the data.
#include <sapi/GrammarFile.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  sapi::TGrammarFileInfo info;
  if (data[0] & 1) {
    std::string file;
    if (!sapi::CompileJsgfGrammar(input, (data[0] & 2) != 0, file, &error)) return 0;
    if (!sapi::ReadGrammarFile(file.data(), file.size(), info, &error)) std::abort();  // unreadable output
  } else if (!sapi::ReadGrammarFile(input.data(), input.size(), info, &error)) {
    return 0;
  }
  for (const sapi::TGrammarRule& rule : info.Rules) sapi::ExpansionWords(rule.Body);
  return 0;
}
