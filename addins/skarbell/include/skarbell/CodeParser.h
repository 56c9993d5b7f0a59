// The line reader over the host IDE's editor buffer that the property and code-snippet experts
// scan: it binds to the active file, checks its kind and hands out the buffer line by line so
// that callers can compute byte offsets for an editor writer.
//
// Offsets: the first line starts at byte 0; every later line begins with the LF of the CR LF
// before it (only the CR is consumed). Adding each line's length + 1 to a running offset o
// gives the offset of the next line's leading LF; the first character after that LF is at
// 0-based offset o + 1.
#pragma once
#include <rtl/Exceptions.h>

#include <string>

class TIdeServices;
class TIdeModule;
class TIdeEditor;
class TIdeReader;

class ECodeParseError : public Exception {
public:
  using Exception::Exception;
};

class EPropExpertError : public Exception {
public:
  using Exception::Exception;
};

// What the parser edits: code snippets go into units and projects, properties into units.
enum class TParserKind { Code = 0, Property = 1 };

class TCodeParser {
public:
  static constexpr int ChunkSize = 2000;
  static constexpr int MaxLineLength = 499;

  // Without services the parser stays unbound (IsBound false). A file of the wrong kind, or one
  // the IDE has no module or editor for, raises ECodeParseError.
  TCodeParser(TIdeServices* services, TParserKind kind);
  ~TCodeParser();
  TCodeParser(const TCodeParser&) = delete;
  TCodeParser& operator=(const TCodeParser&) = delete;

  bool IsBound() const { return editor_ != nullptr; }
  const std::string& FileName() const { return fileName_; }
  TParserKind Kind() const { return kind_; }
  // The bound editor (the parser keeps its reference).
  TIdeEditor* Editor() const { return editor_; }

  // The next read fetches from the start of the text.
  void Rewind();
  // The next line (see the header comment); after the end every call returns "". A line of
  // more than MaxLineLength bytes raises ECodeParseError.
  std::string ReadLine(TIdeReader* reader);
  bool Ended() const { return ended_; }
  // The text's length in bytes, known once the end was read.
  int EndOffset() const { return endOffset_; }
  // How many fetches reached the reader (for tests of the chunking).
  int FetchCount() const { return fetches_; }

private:
  bool ReadPair(TIdeReader* reader, char& first, char& second);

  TParserKind kind_;
  std::string fileName_;
  TIdeModule* module_ = nullptr;
  TIdeEditor* editor_ = nullptr;
  char chunk_[ChunkSize + 1] = {};
  int chunkOffset_ = -ChunkSize;
  int position_ = ChunkSize;
  bool ended_ = false;
  int endOffset_ = -1;
  int fetches_ = 0;
};
