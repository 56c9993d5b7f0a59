// Helpers of the spell engine's tests: dictionaries built with the project's own builder and
// hand-made node files for damaged or unusual graphs.
#pragma once
#include <testing/TempRoot.h>

#include <rtl/StringList.h>
#include <spell/DCTFile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace spelltest {

// The strings of a list, for comparing with an expected vector.
inline std::vector<std::string> Lines(TStringList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->Get(i));
  return out;
}

inline std::string DictBuild() { return std::string(TEST_BINARY_DIR) + "/dictbuild"; }

// Builds a dictionary from words (UTF-8, one a line) with dictbuild; returns its path.
inline std::string BuildDictionary(const std::string& folder, const std::string& name,
                                   const std::vector<std::string>& words, std::string* report = nullptr) {
  std::string list = folder + "/" + name + ".txt";
  std::string text;
  for (const auto& w : words) text += w + "\n";
  testing_support::WriteFile(list, text);
  std::string dct = folder + "/" + name;
  int status = 0;
  std::string out = testing_support::RunCommand(DictBuild() + " '" + list + "' '" + dct + "' 2>&1", &status);
  if (report) *report = out;
  EXPECT_EQ(status, 0) << out;
  return dct;
}

struct RawNode {
  unsigned char letter;
  bool last;
  bool end;
  std::uint32_t child;
};

inline std::uint32_t Encode(const RawNode& n) {
  return static_cast<std::uint32_t>(n.letter) << 24 | (n.last ? kDctLastSibling : 0) |
         (n.end ? kDctEndOfWord : 0) | n.child;
}

// A dictionary file made of the given nodes (node 1 first), with a chosen signature.
inline std::string RawDictionary(const std::vector<RawNode>& nodes, const char* signature = nullptr) {
  std::string out(kDctHeaderSize, '\0');
  std::memcpy(&out[kDctSignatureOffset], signature ? signature : DctSignature(), kDctSignatureSize);
  for (const auto& n : nodes) {
    std::uint32_t v = Encode(n);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
  }
  return out;
}

}  // namespace spelltest
