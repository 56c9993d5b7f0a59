// TVisScandro: the line scanner with a pattern-scan action (3: every token of every line is
// tested with Like against Pattern, OnPatternMatched fires for each match) and an output file
// that receives one record per scanned line: its tokens, each optionally enclosed in the two
// characters of OutputEmbraceChars, joined by OutputSeparator. Records are written whole.
//
// The run can be paused and stepped line by line through the shared one-byte flags below
// (the scanner's window sets them from its buttons). Every wait lets the application handle
// its messages and ends when the run is stopped (gaborted), resumed, or the scanner's form
// closes; an Execute called while one runs is refused.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <tessaly/KestoScandro.h>

#include <string>
#include <vector>

class TScandroVisuals;

namespace KestoVisScandro {
extern volatile bool gpaused;           // pause after the current line
extern volatile bool gresume;           // run freely: no pausing, no stepping
extern volatile bool gcreated;          // the window exists
extern volatile bool greplay;           // replay requested
extern volatile bool gstep;             // one more line may run in step mode
extern volatile bool gaborted;          // stop the scan
extern volatile bool gvisualdestroyed;  // the window was closed or freed
}  // namespace KestoVisScandro

class TVisScandro : public TComponent {
  DECLARE_CLASS(TVisScandro, TComponent)
public:
  explicit TVisScandro(TComponent* owner);
  ~TVisScandro() override;

  // Action 0 splits Line, 1 scans the file, 3 scans it testing each token against Pattern,
  // anything else (2: stopped) does nothing. An output file that cannot be created raises
  // EInOutError and leaves no file.
  void Execute();
  std::string GetToken(Integer index) const;
  Integer GetItemPos(const std::string& token) const;
  // The pattern test without regard to letter case, where a trailing '*' also matches the end
  // of the text. A non-empty pattern is stored into Pattern first; an empty one means Pattern.
  bool Like(const std::string& text, const std::string& pattern);
  // The output record of the current tokens (empty when there are none).
  std::string Makeoutputrecord();

  // ---- Published properties
  std::string GetVersion() const { return "3.0"; }
  void SetVersion(const std::string&) {}
  bool GetAllowNilTokens() const { return allowNilTokens_; }
  void SetAllowNilTokens(bool v) { allowNilTokens_ = v; }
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
  bool GetVisuals() const { return visuals_; }
  void SetVisuals(bool v);
  const std::string& GetVisualcaption() const { return visualCaption_; }
  void SetVisualcaption(const std::string& v) { visualCaption_ = v; }
  Integer GetVisualleft() const { return visualLeft_; }
  void SetVisualleft(Integer v) { visualLeft_ = v; }
  Integer GetVisualtop() const { return visualTop_; }
  void SetVisualtop(Integer v) { visualTop_ = v; }
  bool GetKeepVisuals() const { return keepVisuals_; }
  void SetKeepVisuals(bool v) { keepVisuals_ = v && visuals_; }
  const std::string& GetOutputEmbraceChars() const { return outputEmbraceChars_; }
  void SetOutputEmbraceChars(const std::string& v) { outputEmbraceChars_ = v; }
  const std::string& GetOutputFile() const { return outputFile_; }
  void SetOutputFile(const std::string& v) { outputFile_ = v; }
  const std::string& GetOutputSeparator() const { return outputSeparator_; }
  void SetOutputSeparator(const std::string& v) { outputSeparator_ = v; }
  bool GetOutputOverwrite() const { return outputOverwrite_; }
  void SetOutputOverwrite(bool v) { outputOverwrite_ = v; }
  bool GetStepMode() const { return stepMode_; }
  void SetStepMode(bool v) { stepMode_ = v && keepVisuals_; }

  TScandroEventtype OnBegin;
  TScandroEventtype OnEnd;
  TScandroEventtype OnScan;
  TScandroEventtype OnConvertCase;
  TScandroEventtype OnParse;
  TScandroEventtype OnPatternMatched;
  TScandroErrortype OnError;

  // ---- Run-time state
  const std::string& GetLine() const { return line_; }
  void SetLine(const std::string& v);
  Integer GetTokenCount() const { return static_cast<Integer>(tokens_.size()); }
  Integer GetLineNumber() const { return lineNumber_; }
  Integer GetPercent() const { return percent_; }
  char GetLastSeparator() const { return lastSeparator_; }
  bool GetInQuote() const { return inQuote_; }
  // The window while it exists (with Visuals, during and after a kept run).
  TScandroVisuals* GetVisualWindow() const { return window_; }

private:
  void ParseString();
  void ScanFile(bool patternMode);
  void StepControl();
  // Whether the step control has anything to do: paused, or stepping.
  static bool StepControlDue() {
    return KestoVisScandro::gpaused || (KestoVisScandro::gstep && !KestoVisScandro::gresume);
  }
  void ReportError(Integer number);
  void RunOnce();
  void PrepareWindow();
  // The window's view of the line just split, and of the line just scanned.
  void ShowSplitLine();
  void ShowScannedLine();
  void MarkDone();
  // Closes, keeps or replays the window; true when the run is to be replayed.
  bool EndWindow();
  void FreeWindow();
  bool Shown() const { return visuals_ && window_; }
  // Processes messages until done() holds, waiting for each message; also ends when the run
  // is asked to end (its form closes) or the application terminates.
  void WaitUntil(bool (*done)());

  bool allowNilTokens_ = false;
  std::string quoteChars_ = "\"";
  TScandroconvert convertCase_ = ccNone;
  std::string filename_;
  std::string fs_;
  Integer action_ = 0;
  std::string pattern_;
  Integer startLine_ = 0;
  Integer endLine_ = 0;
  bool matchQuotes_ = false;
  bool filterQuotes_ = false;
  bool visuals_ = false;
  std::string visualCaption_ = "TScandro Visuals";
  Integer visualLeft_ = 1;
  Integer visualTop_ = 1;
  bool keepVisuals_ = false;
  std::string outputEmbraceChars_;
  std::string outputFile_;
  std::string outputSeparator_ = ",";
  bool outputOverwrite_ = false;
  bool stepMode_ = false;

  std::string line_;
  std::vector<std::string> tokens_;
  Integer lineNumber_ = 0;
  Integer percent_ = 0;
  char lastSeparator_ = '\0';
  bool inQuote_ = false;
  bool endRequested_ = false;
  TScandroVisuals* window_ = nullptr;
};
