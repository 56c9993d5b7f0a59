// TScandro: a non-visual line scanner. It reads a text file line by line over a range of
// lines, splits each line into tokens at separator characters (with optional quoting and
// letter-case conversion) and reports each step through events; or it splits one line that
// the application puts into Line. Failures are reported through OnError (1 "File Does not
// exist", 2 "Invalid Starting Line Number", 3 "File I/O Error"), never raised, except that a
// file that exists but cannot be opened raises EInOutError out of Execute.
//
// Before each line is split and before a file scan starts the scanner lets the application
// process its pending messages (ProcessPendingMessages, rtl/MessagePump.h), so a Stop button
// that sets gaborted or Action 2 acts during the scan. A form that owns the scanner and
// closes during a scan ends the scan before its next line.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <tessaly/KestoLike.h>

#include <string>
#include <vector>

enum TScandroconvert { ccNone, ccUpper, ccLower };

using TScandroEventtype = TEvent<void()>;
using TScandroErrortype = TEvent<void(Integer Errnum, std::string Errtext)>;

namespace KestoScandro {
// The stop request: anything may set it while a scan runs; the constructor and Execute clear
// it. The scan reads it before each line.
extern volatile bool gaborted;
// The longest line the scanner keeps; the rest of a longer line is skipped.
constexpr size_t MaxLineLength = 8192;
}  // namespace KestoScandro

class TScandro : public TComponent {
  DECLARE_CLASS(TScandro, TComponent)
public:
  explicit TScandro(TComponent* owner);
  ~TScandro() override;

  // Action 0 splits Line, 1 scans the file, anything else (2: stopped) does nothing. A call
  // made while Execute is already running (from an event handler, or a button handled while
  // the scan lets messages run) is refused: it does nothing.
  void Execute();
  // Token index of the last split line, from 0; empty when out of range.
  std::string GetToken(Integer index) const;
  // Index of the first token equal to token without regard to case; -1 when none.
  Integer GetItemPos(const std::string& token) const;
  // The pattern test (case-sensitive).
  bool Like(const std::string& text, const std::string& pattern) const { return KestoScandro::Like(text, pattern); }

  // ---- Published properties
  bool GetAllowNilTokens() const { return allowNilTokens_; }
  void SetAllowNilTokens(bool v) { allowNilTokens_ = v; }
  std::string GetVersion() const { return "3.0"; }
  void SetVersion(const std::string&) {}
  const std::string& GetQuoteChars() const { return quoteChars_; }
  void SetQuoteChars(const std::string& v) { quoteChars_ = v; }
  TScandroconvert GetConvertCase() const { return convertCase_; }
  void SetConvertCase(TScandroconvert v) { convertCase_ = v; }
  const std::string& GetFilename() const { return filename_; }
  void SetFilename(const std::string& v) { filename_ = v; }
  const std::string& GetFS() const { return fs_; }
  void SetFS(const std::string& v) { fs_ = v; }
  Integer GetAction() const { return action_; }
  void SetAction(Integer v) { action_ = v; }
  const std::string& GetPattern() const { return pattern_; }
  void SetPattern(const std::string& v) { pattern_ = v; }
  Integer GetStartLine() const { return startLine_; }
  void SetStartLine(Integer v) { startLine_ = v; }
  Integer GetEndLine() const { return endLine_; }
  void SetEndLine(Integer v) { endLine_ = v; }
  bool GetMatchQuotes() const { return matchQuotes_; }
  void SetMatchQuotes(bool v) { matchQuotes_ = v; }
  bool GetFilterQuotes() const { return filterQuotes_; }
  void SetFilterQuotes(bool v) { filterQuotes_ = v; }

  TScandroEventtype OnBegin;
  TScandroEventtype OnEnd;
  TScandroEventtype OnScan;
  TScandroEventtype OnConvertCase;
  TScandroEventtype OnParse;
  TScandroErrortype OnError;

  // ---- Run-time state
  const std::string& GetLine() const { return line_; }
  // Cut to MaxLineLength characters and at a NUL character, as the line buffer holds them.
  void SetLine(const std::string& v);
  Integer GetTokenCount() const { return static_cast<Integer>(tokens_.size()); }
  Integer GetLineNumber() const { return lineNumber_; }
  Integer GetPercent() const { return percent_; }
  char GetLastSeparator() const { return lastSeparator_; }
  bool GetInQuote() const { return inQuote_; }
  // The error being reported (inside OnError); 0 and empty otherwise.
  Integer GetErrorNumber() const { return errNum_; }
  const std::string& GetErrorText() const { return errText_; }

private:
  void ParseString();
  void ScanFile();
  void ReportError(Integer number);

  bool allowNilTokens_ = false;
  std::string quoteChars_;
  TScandroconvert convertCase_ = ccNone;
  std::string filename_;
  std::string fs_;
  Integer action_ = 0;
  std::string pattern_;
  Integer startLine_ = 0;
  Integer endLine_ = 0;
  bool matchQuotes_ = false;
  bool filterQuotes_ = false;

  std::string line_;
  std::vector<std::string> tokens_;
  Integer lineNumber_ = 0;
  Integer percent_ = 0;
  char lastSeparator_ = '\0';
  bool inQuote_ = false;
  Integer errNum_ = 0;
  std::string errText_;
  bool endRequested_ = false;  // the scan's form closes: stop before the next line
};
ENUM_TYPE_INFO(TScandroconvert, ccNone, ccUpper, ccLower)
