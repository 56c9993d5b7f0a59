// TScandro: the line scanner's file scan and line splitting.
#include <tessaly/KestoScandro.h>
#include <tessaly/ScanReader.h>
#include <tessaly/ScandroSplit.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <rtl/TextFile.h>

namespace KestoScandro {
// Splits text into tokens, either the one line the component holds or a file line by line. Execute
// admits one run at a time and picks the work by action_; both ways split through ParseString,
// which refills tokens_ from line_. A file scan reads into that same line_, so OnScan finds the
// current line and its tokens in place. The flag below is shared by all instances, and raising it
// stops a scan before its next line.
volatile bool gaborted = false;
}  // namespace KestoScandro

using KestoScandro::gaborted;

IMPLEMENT_CLASS(TScandro) {
  Published<&TScandro::GetAllowNilTokens, &TScandro::SetAllowNilTokens>("AllowNilTokens").NoDefault();
  Published<&TScandro::GetVersion, &TScandro::SetVersion>("Version");
  Published<&TScandro::GetQuoteChars, &TScandro::SetQuoteChars>("QuoteChars");
  Published<&TScandro::GetConvertCase, &TScandro::SetConvertCase>("ConvertCase").NoDefault();
  Published<&TScandro::GetFilename, &TScandro::SetFilename>("Filename");
  Published<&TScandro::GetFS, &TScandro::SetFS>("FS");
  Published<&TScandro::GetAction, &TScandro::SetAction>("Action").NoDefault();
  Published<&TScandro::GetPattern, &TScandro::SetPattern>("Pattern");
  Published<&TScandro::GetStartLine, &TScandro::SetStartLine>("StartLine").NoDefault();
  Published<&TScandro::GetEndLine, &TScandro::SetEndLine>("EndLine").NoDefault();
  Published<&TScandro::GetMatchQuotes, &TScandro::SetMatchQuotes>("MatchQuotes").NoDefault();
  Published<&TScandro::GetFilterQuotes, &TScandro::SetFilterQuotes>("FilterQuotes").NoDefault();
  Published<&TScandro::OnBegin>("OnBegin");
  Published<&TScandro::OnEnd>("OnEnd");
  Published<&TScandro::OnScan>("OnScan");
  Published<&TScandro::OnConvertCase>("OnConvertCase");
  Published<&TScandro::OnParse>("OnParse");
  Published<&TScandro::OnError>("OnError");
}

TScandro::TScandro(TComponent* owner) : TComponent(owner) { gaborted = false; }

TScandro::~TScandro() = default;

// Cut like a line read from a file: at the first NUL and at MaxLineLength.
void TScandro::SetLine(const std::string& v) { line_ = KestoScandro::LineBufferText(v); }

std::string TScandro::GetToken(Integer index) const { return KestoScandro::TokenAt(tokens_, index); }

// The first match wins, compared without regard to case; -1 when there is none.
Integer TScandro::GetItemPos(const std::string& token) const { return KestoScandro::TokenPos(tokens_, token); }

void TScandro::Execute() {
  // A handler that calls Execute while a scan or split is under way would reset the state the
  // running call walks through: refuse it.
  TLongRun run(this, [this] { endRequested_ = true; });
  if (!run.Started()) return;
  struct Guard {
    TScandro* self;
    ~Guard() {
      // An open quote carries over from line to line within a run, but not into the next run, even
      // when a handler throws.
      self->inQuote_ = false;
      self->endRequested_ = false;
    }
  } guard{this};
  endRequested_ = false;
  gaborted = false;
  if (fs_.empty()) fs_ = " \t";
  if (action_ == 0) ParseString();
  else if (action_ == 1) ScanFile();
}

void TScandro::ReportError(Integer number) {
  errNum_ = number;
  errText_ = KestoScandro::ScanErrorText(number);
  if (OnError) OnError(errNum_, errText_);
  // The number and text are held only while OnError runs.
  errNum_ = 0;
  errText_.clear();
}

void TScandro::ParseString() {
  const KestoScandro::TSplitSettings settings{fs_, quoteChars_, matchQuotes_, filterQuotes_, allowNilTokens_};
  KestoScandro::ParseLine(line_, convertCase_, OnParse, OnConvertCase, settings, inQuote_, lastSeparator_, tokens_);
}

void TScandro::ScanFile() {
  ProcessPendingMessages();
  if (startLine_ == 0) startLine_ = 1;
  if (endLine_ != 0 && startLine_ > endLine_) endLine_ = startLine_;
  lineNumber_ = 0;
  if (!FileExists(filename_)) {
    ReportError(1);
    return;
  }
  KestoScandro::TScanReader reader(filename_);  // a file that cannot be opened raises EInOutError

  // Reader calls report a read failure as error 3, which ends the scan without OnEnd.
  // Each line is read into the line buffer itself, whose storage serves the whole scan.
  auto readLine = [&]() -> bool {
    if (!reader.ReadLine(line_)) return false;
    KestoScandro::CutToLineBuffer(line_);
    percent_ = reader.Percent();
    return true;
  };
  auto failIo = [&] {
    // Reported before the reset, so lineNumber_ still counts the lines passed while OnError runs.
    ReportError(3);
    lineNumber_ = 0;
  };

  using KestoScandro::TScanStep;
  switch (KestoScandro::SkipToStart(reader, startLine_, lineNumber_, readLine)) {
    case TScanStep::IoError: return failIo();
    case TScanStep::PastEnd:
      ReportError(2);
      lineNumber_ = 0;
      return;
    default: break;
  }
  if (OnBegin) OnBegin();
  for (;;) {
    const TScanStep step = KestoScandro::NextLine(reader, action_, gaborted, endRequested_, readLine);
    if (step == TScanStep::IoError) return failIo();
    if (step != TScanStep::Next) break;
    ++lineNumber_;
    // The line after endLine_ is already in line_ by now but is not split, so tokens_ keeps those
    // of the last line scanned.
    if (endLine_ != 0 && lineNumber_ > endLine_) break;
    ParseString();
    if (OnScan) OnScan();
  }
  reader.Close();
  lineNumber_ = 0;
  if (OnEnd) OnEnd();
}
