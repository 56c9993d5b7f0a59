/*
 * Opens the IDE's active source file and hands out its text line by line from a chunked buffer.
 * The constructor checks the extension before it loads the file and ends either with an editor or
 * with an exception, except when there are no services. Reading starts with Rewind and goes on
 * with ReadLine until the parser has ended, at which point the end offset is known.
 */
#include <ide/ToolIntf.h>
#include <rtl/Strings.h>
#include <skarbell/CodeParser.h>

#include <cstring>

namespace {
std::string UpperExtension(const std::string& file) {
  auto slash = file.find_last_of("/\\");
  auto dot = file.rfind('.');
  // A dot inside a folder name is no extension: "src.old/main" gives an empty string.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperCase(file.substr(dot));
}
}  // namespace

TCodeParser::TCodeParser(TIdeServices* services, TParserKind kind) : kind_(kind) {
  if (!services) return;
  fileName_ = services->IdeActiveFile();
  std::string ext = UpperExtension(fileName_);
  if (kind_ == TParserKind::Code) {
    if (ext != ".PAS" && ext != ".DPR") throw ECodeParseError("You can only insert code into a Unit or Project file");
  } else if (ext != ".PAS") {
    throw ECodeParseError("You can only insert a property into a Unit file");
  }
  services->IdeLoadFile(fileName_);
  module_ = services->IdeModuleOf(fileName_);
  if (module_) editor_ = module_->ModuleEditor();
  // A file without module or editor has nothing to read or write: say so instead of calling
  // through a null object later.
  if (!editor_) {
    // A constructor that throws gets no destructor call, so the module reference has to be given
    // back here.
    ReleaseRef(module_);
    module_ = nullptr;
    throw ECodeParseError("The editor of " + fileName_ + " is not available");
  }
}

TCodeParser::~TCodeParser() {
  ReleaseRef(editor_);
  ReleaseRef(module_);
}

void TCodeParser::Rewind() {
  // These values make the next ReadPair see a used-up chunk and step from -ChunkSize to offset 0.
  chunkOffset_ = -ChunkSize;
  position_ = ChunkSize;
  ended_ = false;
  endOffset_ = -1;
}

bool TCodeParser::ReadPair(TIdeReader* reader, char& first, char& second) {
  if (position_ >= ChunkSize) {
    chunkOffset_ += ChunkSize;
    std::memset(chunk_, 0, sizeof chunk_);
    // One byte more than a chunk is fetched so that the pair at the last position still has its
    // second character. The buffer is cleared first, so what lies past the end of the text reads
    // as zeros.
    int got = reader ? reader->ReaderFetch(chunkOffset_, chunk_, ChunkSize + 1) : 0;
    if (got < 0) got = 0;
    ++fetches_;
    position_ = 0;
  }
  first = chunk_[position_];
  second = chunk_[position_ + 1];
  ++position_;
  return true;
}

std::string TCodeParser::ReadLine(TIdeReader* reader) {
  std::string line;
  if (ended_) return line;
  for (;;) {
    char a, b;
    ReadPair(reader, a, b);
    // Only the pair CR LF ends a line; a lone CR or LF stays in it. Likewise a single zero byte is
    // kept as a character, and two in a row mean the end of the text.
    if (a == '\r' && b == '\n') return line;
    if (a == '\0' && b == '\0') {
      ended_ = true;
      endOffset_ = chunkOffset_ + position_ - 1;
      return line;
    }
    if (static_cast<int>(line.size()) >= MaxLineLength)
      throw ECodeParseError("Code line exceeds " + IntToStr(MaxLineLength) + " characters in length");
    line.push_back(a);
  }
}
