// A profile file open for changes, by the rules of rtl/IniFiles.h. Its lines stay views of
// the file's bytes (a changed or added line owns its text) in a linked order, and its sections
// are found by name, so a change costs what the section it touches holds, not the whole file:
// the changes of one operation gathered on one document rewrite the file once. Text() gives
// the file back, every line not changed as it was, in the file's line-end style.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl::detail {

class IniDocument {
public:
  explicit IniDocument(std::string bytes);
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;
  ~IniDocument();

  // Each returns whether the file changed. Section, ident and value come trimmed.
  // Sets the first occurrence of the key in the section, or adds it to the section's first
  // occurrence after its last non-blank line, or adds the section at the end of the file.
  bool WriteString(std::string_view section, std::string_view ident, std::string_view value);
  // Removes every occurrence of the key in the section.
  bool DeleteKey(std::string_view section, std::string_view ident);
  // Removes every occurrence of the section with all its lines.
  bool EraseSection(std::string_view section);

  std::string Text() const;

private:
  static constexpr int kNone = -1;
  struct Line {
    std::string_view text;  // without its line end
    int prev = kNone, next = kNone;
    bool section = false;   // a section line
  };
  struct Section;
  Section* Find(std::string_view name);
  // The key lines of a section and where a new key goes, found when first needed.
  void IndexKeys(Section& s);
  int Append(std::string text, bool sectionLine);
  int InsertAfter(int at, std::string text);
  void Unlink(int line);
  std::string_view Own(std::string text);
  bool Blank(int line) const;

  std::string bytes_;
  std::deque<std::string> owned_;  // the text of changed and added lines (never moves)
  std::string eol_ = "\n";
  bool bom_ = false;
  std::vector<Line> lines_;
  int head_ = kNone, tail_ = kNone;
  struct FoldedHash {
    std::size_t operator()(std::string_view s) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Section name (a view into its first section line) -> the section.
  std::unordered_map<std::string_view, std::unique_ptr<Section>, FoldedHash, FoldedEqual> sections_;
};

}  // namespace rtl::detail
