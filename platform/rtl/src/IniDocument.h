// A profile file open for changes, by the rules of rtl/IniFiles.h. Its lines stay views of
// the file's bytes (a changed or added line owns its text) in a linked order, and its sections
// are found by name, so a change costs what the section it touches holds, not the whole file:
// the changes of one operation gathered on one document rewrite the file once. Text() gives
// the file back, every line not changed as it was, in the file's line-end style.
#pragma once
#include "LargePages.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl::detail {

class IniDocument {
public:
  explicit IniDocument(LargeString bytes);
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
  // The section lines of a section, in file order: most sections have one, kept without an
  // allocation of its own.
  class Starts {
  public:
    void push_back(int line) {
      if (first_ == kNone) first_ = line;
      else more_.push_back(line);
    }
    std::size_t size() const { return first_ == kNone ? 0 : 1 + more_.size(); }
    int operator[](std::size_t i) const { return i == 0 ? first_ : more_[i - 1]; }

  private:
    int first_ = kNone;
    std::vector<int> more_;
  };
  struct Section {
    Starts starts;
    bool indexed = false;
    // Upper-case key -> its key lines in file order (every occurrence of the section).
    std::unordered_map<std::string, std::vector<int>> keys;
    int insertAfter = kNone;  // the last non-blank line of the first occurrence
  };
  Section* Find(std::string_view name);
  // The key lines of a section and where a new key goes, found when first needed.
  void IndexKeys(Section& s);
  int Append(std::string text, bool sectionLine);
  int InsertAfter(int at, std::string text);
  void Unlink(int line);
  std::string_view Own(std::string text);
  bool Blank(int line) const;

  LargeString bytes_;
  std::deque<std::string> owned_;  // the text of changed and added lines (never moves)
  std::string eol_ = "\n";
  bool bom_ = false;
  std::vector<Line, LargePageAllocator<Line>> lines_;  // a line of a large file's many
  int head_ = kNone, tail_ = kNone;
  struct FoldedHash {
    std::size_t operator()(std::string_view s) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Section name (a view into its first section line) -> the section (which stays in place).
  std::unordered_map<std::string_view, Section, FoldedHash, FoldedEqual> sections_;
};

}  // namespace rtl::detail
