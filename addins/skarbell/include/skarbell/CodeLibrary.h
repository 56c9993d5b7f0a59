// The code snippet library of the quick-code expert: the IDE's code-template file read into
// named snippets and written back, and the insertion of a snippet at the editor's caret.
//
// The file, line by line: "[" name " | " description "]" starts a snippet; every other line
// belongs to the code of the snippet before it; lines before the first header belong to no
// snippet and are kept as they are.
#pragma once
#include <rtl/Exceptions.h>

#include <string>
#include <vector>

class TIdeServices;

class ECodeLibraryError : public Exception {
public:
  using Exception::Exception;
};

struct TCodeFrag {
  std::string Name;
  std::string Description;
  std::string Code;  // lines joined with CR LF
};

class TCodeLibrary {
public:
  // Reads the file: the snippets sorted by name (case-insensitive, stable). Raises
  // ECodeLibraryError when the file cannot be read.
  void Load(const std::string& fileName);
  // Parses a text as the file would hold it.
  void Parse(const std::string& text);
  // The file's text: the lines before the first header, then each snippet in list order with
  // trailing blanks and line breaks removed, every line ended by CR LF.
  std::string Text() const;
  // Writes Text() through a temporary file renamed over the file; a failure raises
  // ECodeLibraryError and leaves the file as it was.
  void Save(const std::string& fileName) const;

  // Why a snippet could not be read back from the file ("" when it can).
  static std::string CheckSnippet(const std::string& name, const std::string& description, const std::string& code);

  std::vector<TCodeFrag>& Items() { return items_; }
  const std::vector<TCodeFrag>& Items() const { return items_; }
  const std::vector<std::string>& Preamble() const { return preamble_; }
  // The index of the first snippet of that name (exact), -1 for none.
  int IndexOf(const std::string& name) const;
  // Adds a snippet at its sorted place; returns its index.
  int Add(const TCodeFrag& frag);
  void Sort();

private:
  std::vector<std::string> preamble_;
  std::vector<TCodeFrag> items_;
};

// The template file's path: the "CodeFile" string of the add-in's key when not empty, else
// the IDE's "LUMBREL32.DCI" in the installation folder that the IDE records as RootDir.
std::string CodeTemplateFile();

// Inserts code at the caret of the active unit or project file (view 0), each line indented
// by the caret's column - 1 blanks: at the caret's column, or at the start of the line when the
// column lies beyond its text, or at the end of the text when the line lies beyond it. The
// caret then goes to column 1 of that line. Raises ECodeParseError as the parser does.
void InsertCodeAtCursor(TIdeServices* services, const std::string& code);
