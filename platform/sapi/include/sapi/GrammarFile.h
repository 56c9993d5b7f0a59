// Recognition grammar files. A file is a header (type, flags; flag bit 0: names are 16-bit
// characters) and chunks (id, size, data). Chunk 2 lists the words, chunk 4 the exported
// rules, chunk 6 the lists, each as entries (entry size, number, zero-terminated name,
// padded to 4 bytes). The rule bodies are in a chunk of our own, id 0x100: entries of
// (entry size, flags: bit 0 exported, zero-terminated name, zero-terminated JSGF expansion).
// A rule expansion names a list as <$name>.
//
// CompileJsgfGrammar turns a JSGF grammar into such a file; ReadGrammarFile reads one back,
// checking every size and count against the data.
#pragma once
#include <rtl/Types.h>

#include <string>
#include <vector>

namespace sapi {
constexpr DWORD GRAMMAR_FILE_TYPE = 0x4D524753;  // "SGRM"
constexpr DWORD CHUNK_WORDS = 2, CHUNK_EXPORTED_RULES = 4, CHUNK_LISTS = 6, CHUNK_RULE_BODIES = 0x100;

struct TGrammarRule {
  std::string Name;
  std::string Body;  // JSGF expansion
  bool Exported = false;
};
struct TGrammarFileInfo {
  DWORD Type = 0;
  DWORD Flags = 0;
  std::vector<std::string> Words, ExportedRules, Lists;
  std::vector<TGrammarRule> Rules;
};

// False with a reason when the JSGF text is not understood.
bool CompileJsgfGrammar(const std::string& jsgf, bool wideNames, std::string& file, std::string* error);
bool ReadGrammarFile(const void* data, std::size_t size, TGrammarFileInfo& info, std::string* error);
// The words of an expansion (outside rule references, tags and weights), in order.
std::vector<std::string> ExpansionWords(const std::string& body);
}  // namespace sapi
