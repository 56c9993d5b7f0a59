// TVisScandro: the visual line scanner's file scan, pattern scan, output file and step
// control. The splitting and the pattern test are the line scanner's own sources.
#include <quorrel/KestoVisScandro.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/ProgramData.h>
#include <rtl/Strings.h>
#include <rtl/TextFile.h>
#include <tessaly/KestoLike.h>
#include <tessaly/ScanReader.h>
#include <tessaly/ScandroSplit.h>
#include <quorrel/visuals.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <memory>

namespace KestoVisScandro {
// Runs the line scanner with an optional window that shows the lines as they are split and lets
// the user pause, step, stop or replay. Execute repeats RunOnce while EndWindow asks for a replay;
// RunOnce sets the flags, readies the window and splits one line or scans the file. The window's
// buttons do not call the scanner: they set the flags declared here, and the scan looks at them
// between lines or inside WaitUntil. One set of flags serves the whole process, so all scanners
// share it.
volatile bool gpaused = false;
volatile bool gresume = true;
volatile bool gcreated = false;
volatile bool greplay = false;
volatile bool gstep = false;
volatile bool gaborted = false;
volatile bool gvisualdestroyed = false;
}  // namespace KestoVisScandro

using namespace KestoVisScandro;

namespace {

// Letters a to z and A to Z only, as the pattern test compares them.
std::string AsciiCase(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

IMPLEMENT_CLASS(TVisScandro) {
  Published<&TVisScandro::GetVersion, &TVisScandro::SetVersion>("Version");
  Published<&TVisScandro::GetAllowNilTokens, &TVisScandro::SetAllowNilTokens>("AllowNilTokens").NoDefault();
  Published<&TVisScandro::GetQuoteChars, &TVisScandro::SetQuoteChars>("QuoteChars");
  Published<&TVisScandro::GetConvertCase, &TVisScandro::SetConvertCase>("ConvertCase").NoDefault();
  Published<&TVisScandro::GetFilename, &TVisScandro::SetFilename>("Filename");
  Published<&TVisScandro::GetFS, &TVisScandro::SetFS>("FS");
  Published<&TVisScandro::GetAction, &TVisScandro::SetAction>("Action").NoDefault();
  Published<&TVisScandro::GetPattern, &TVisScandro::SetPattern>("Pattern");
  Published<&TVisScandro::GetStartLine, &TVisScandro::SetStartLine>("StartLine").NoDefault();
  Published<&TVisScandro::GetEndLine, &TVisScandro::SetEndLine>("EndLine").NoDefault();
  Published<&TVisScandro::GetMatchQuotes, &TVisScandro::SetMatchQuotes>("MatchQuotes").NoDefault();
  Published<&TVisScandro::GetFilterQuotes, &TVisScandro::SetFilterQuotes>("FilterQuotes").NoDefault();
  Published<&TVisScandro::OnBegin>("OnBegin");
  Published<&TVisScandro::OnEnd>("OnEnd");
  Published<&TVisScandro::OnScan>("OnScan");
  Published<&TVisScandro::OnError>("OnError");
  Published<&TVisScandro::OnConvertCase>("OnConvertCase");
  Published<&TVisScandro::OnPatternMatched>("OnPatternMatched");
  Published<&TVisScandro::OnParse>("OnParse");
  Published<&TVisScandro::GetVisuals, &TVisScandro::SetVisuals>("Visuals").NoDefault();
  Published<&TVisScandro::GetVisualcaption, &TVisScandro::SetVisualcaption>("Visualcaption");
  Published<&TVisScandro::GetVisualleft, &TVisScandro::SetVisualleft>("Visualleft").NoDefault();
  Published<&TVisScandro::GetVisualtop, &TVisScandro::SetVisualtop>("Visualtop").NoDefault();
  Published<&TVisScandro::GetKeepVisuals, &TVisScandro::SetKeepVisuals>("KeepVisuals").NoDefault();
  Published<&TVisScandro::GetOutputEmbraceChars, &TVisScandro::SetOutputEmbraceChars>("OutputEmbraceChars");
  Published<&TVisScandro::GetOutputFile, &TVisScandro::SetOutputFile>("OutputFile");
  Published<&TVisScandro::GetOutputSeparator, &TVisScandro::SetOutputSeparator>("OutputSeparator");
  Published<&TVisScandro::GetOutputOverwrite, &TVisScandro::SetOutputOverwrite>("OutputOverwrite").NoDefault();
  Published<&TVisScandro::GetStepMode, &TVisScandro::SetStepMode>("StepMode").NoDefault();
}

TVisScandro::TVisScandro(TComponent* owner) : TComponent(owner) {
  gstep = stepMode_;
  gresume = !stepMode_;
  gpaused = false;
  gcreated = false;
  greplay = false;
  gaborted = false;
  gvisualdestroyed = false;
}

TVisScandro::~TVisScandro() { FreeWindow(); }

// Keeping the window open and stepping both need a window, so they go off with it; turning Visuals
// on again does not bring them back.
void TVisScandro::SetVisuals(bool v) {
  visuals_ = v;
  if (!v) keepVisuals_ = stepMode_ = false;
}

void TVisScandro::SetLine(const std::string& v) { line_ = KestoScandro::LineBufferText(v); }

std::string TVisScandro::GetToken(Integer index) const { return KestoScandro::TokenAt(tokens_, index); }

Integer TVisScandro::GetItemPos(const std::string& token) const { return KestoScandro::TokenPos(tokens_, token); }

// An empty pattern means the stored one, which is how ScanFile calls this; a non-empty one
// replaces it for later calls too. Text and pattern are folded to the same case, so letter case
// does not count. The direction still matters in a range that reaches past the letters: for [A-_]
// upper folding gives codes 65 to 95, with 'b' inside as 66, while lower folding gives 97 to 95,
// which holds nothing.
bool TVisScandro::Like(const std::string& text, const std::string& pattern) {
  if (!pattern.empty()) pattern_ = pattern;
  const bool upper = convertCase_ != ccLower;
  if (Shown()) window_->SetStatus("Matching Pattern...");
  return KestoScandro::Like(AsciiCase(text, upper), AsciiCase(pattern_, upper), true);
}

// Separators go between tokens, not after the last. The first two characters of OutputEmbraceChars
// open and close each token; with fewer than two the tokens go out bare. Tokens a and b with "[]"
// and "," give [a],[b].
std::string TVisScandro::Makeoutputrecord() {
  std::string record;
  if (tokens_.empty()) return record;
  const bool embrace = outputEmbraceChars_.size() >= 2;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    if (embrace) record += outputEmbraceChars_[0];
    record += tokens_[i];
    if (embrace) record += outputEmbraceChars_[1];
    if (i + 1 < tokens_.size()) record += outputSeparator_;
  }
  if (Shown()) window_->Memo3->GetLines()->Add(record);
  return record;
}

void TVisScandro::Execute() {
  // A handler (or a button handled during a wait) that calls Execute while a run goes on
  // would reset the state the running call walks through: refuse it.
  TLongRun run(this, [this] { endRequested_ = true; });
  if (!run.Started()) return;
  // The guard also runs when a handler or the opening of a file raises an exception, so a later
  // run starts outside a quote and without an old end request.
  struct Guard {
    TVisScandro* self;
    ~Guard() {
      self->inQuote_ = false;
      self->endRequested_ = false;
    }
  } guard{this};
  do {
    endRequested_ = false;
    RunOnce();
  } while (EndWindow());
}

// The flags are set before the window appears, because PrepareWindow handles messages and a click
// made there must not be wiped out afterwards.
void TVisScandro::RunOnce() {
  gaborted = false;
  gvisualdestroyed = false;
  gpaused = false;
  gresume = !stepMode_;
  gstep = stepMode_;
  if (visuals_) PrepareWindow();
  if (fs_.empty()) fs_ = " \t";
  if (action_ == 0) ParseString();
  else if (action_ == 1) ScanFile(false);
  else if (action_ == 3) ScanFile(true);
  inQuote_ = false;
}

// window_ is emptied before the delete so that code run by the window's destruction finds no
// window. The global pointer is cleared only when it names this window, as another scanner may
// have put its own there.
void TVisScandro::FreeWindow() {
  if (!window_) return;
  TScandroVisuals* w = window_;
  window_ = nullptr;
  if (ScandroVisuals == w) ScandroVisuals = nullptr;
  delete w;
  gcreated = false;
}

void TVisScandro::PrepareWindow() {
  if (!gcreated || !window_) {
    FreeWindow();
    window_ = new TScandroVisuals(this);
    ScandroVisuals = window_;
    window_->SetLeft(visualLeft_);
    window_->SetTop(visualTop_);
    gcreated = true;
  }
  TScandroVisuals* w = window_;
  w->SetStatus("Executing...");
  w->matchcheck->SetChecked(matchQuotes_);
  w->filtercheck->SetChecked(filterQuotes_);
  w->allownilcheck->SetChecked(allowNilTokens_);
  w->upper->SetChecked(convertCase_ == ccUpper);
  w->lower->SetChecked(convertCase_ == ccLower);
  const bool scanning = action_ == 1 || action_ == 3;
  w->meter->SetVisible(scanning);
  w->Label6->SetVisible(!outputFile_.empty());
  w->outsep->SetCaption("Output Separator: [" + outputSeparator_ + "]");
  w->emb->SetCaption("Output Embracer: " + outputEmbraceChars_);
  w->SetCaption(visualCaption_);
  if (action_ == 1) {
    w->inputlabel->SetCaption("File Input: " + ExtractFileName(filename_));
    w->outputlabel->SetCaption(outputFile_.empty() ? std::string("File Output: None")
                                                   : "File Output: " + ExtractFileName(outputFile_));
  } else {
    w->inputlabel->SetCaption("File Input: None");
    w->outputlabel->SetCaption("File Output: None");
  }
  w->pat->SetCaption("Pattern: " + pattern_);
  w->sep->SetCaption("Separator: [" + fs_ + "]");
  w->btnResume->SetEnabled(stepMode_ && scanning);
  w->btnstep->SetEnabled(stepMode_ && scanning);
  w->btnpause->SetEnabled(scanning && !stepMode_);
  for (TControl* c : std::initializer_list<TControl*>{w->btnclose, w->btnpause, w->btnResume, w->btnstep,
                                                      w->btnReplay, w->bevel})
    c->SetVisible(keepVisuals_);
  // Without the button row the notebook moves to the top edge and the form shrinks: with the bevel
  // 50 high, 363 - 50 + 9 gives 322, which leaves 9 pixels below the 313-high notebook.
  const int bevelHeight = w->bevel->GetHeight();
  w->notebook->SetTop(keepVisuals_ ? bevelHeight : 0);
  w->SetClientHeight(keepVisuals_ ? 363 : 363 - bevelHeight + 9);
  w->Show();
  ProcessPendingMessages();
}

void TVisScandro::ShowScannedLine() {
  if (!Shown()) return;
  TScandroVisuals* w = window_;
  w->textlabel->SetCaption("Text (length = " + std::to_string(line_.size()) + ")");
  w->tokenlabel->SetCaption(std::to_string(tokens_.size()) + " Tokens");
  w->SetStatus("Line: " + std::to_string(lineNumber_));
  w->meter->SetPosition(percent_);
  w->outputmeter->SetPosition(percent_);
}

void TVisScandro::MarkDone() {
  if (!(visuals_ && keepVisuals_ && window_)) return;
  window_->SetStatus("Done");
  window_->btnpause->SetEnabled(false);
  window_->btnResume->SetEnabled(false);
  window_->btnstep->SetEnabled(false);
}

// True only for a replay. Done and a closed window are told by gvisualdestroyed, because NextLine
// clears gaborted when it acts on it. With KeepVisuals the wait happens here, inside Execute, so
// Execute does not return to its caller until the user is done with the window or the run is
// ended.
bool TVisScandro::EndWindow() {
  if (visuals_ && !gvisualdestroyed && !keepVisuals_) {
    FreeWindow();
    gvisualdestroyed = true;
    return false;
  }
  if (gvisualdestroyed) {
    FreeWindow();
    return false;
  }
  if (keepVisuals_ && window_) {
    window_->btnReplay->SetEnabled(true);
    WaitUntil([] { return gvisualdestroyed || greplay || gaborted; });
    if (gaborted || gvisualdestroyed || !window_) {
      FreeWindow();
      return false;
    }
    if (greplay) {
      greplay = false;
      window_->btnReplay->SetEnabled(false);
      return true;
    }
  }
  return false;
}

void TVisScandro::ReportError(Integer number) {
  if (OnError) OnError(number, KestoScandro::ScanErrorText(number));
}

// The settings refer to FS and QuoteChars but copy the three switches. An OnParse handler that
// changes FS therefore affects the current line, while a change of MatchQuotes counts from the
// next one. inQuote_ is carried on, so a quote may span lines.
void TVisScandro::ParseString() {
  const KestoScandro::TSplitSettings settings{fs_, quoteChars_, matchQuotes_, filterQuotes_, allowNilTokens_};
  KestoScandro::ParseLine(line_, convertCase_, OnParse, OnConvertCase, settings, inQuote_, lastSeparator_, tokens_);
  if (Shown()) ShowSplitLine();
}

void TVisScandro::ShowSplitLine() {
  TScandroVisuals* w = window_;
  w->Memo1->GetLines()->Clear();
  w->Memo2->GetLines()->Clear();
  w->Memo3->GetLines()->Clear();
  w->ListBox1->GetItems()->Clear();
  if (line_.empty()) return;
  w->SetStatus("Parsing...");
  w->Memo1->GetLines()->Add(line_);
  w->Memo2->GetLines()->Add(line_);
  for (const std::string& t : tokens_) w->ListBox1->GetItems()->Add(t.empty() && allowNilTokens_ ? "<nil token>" : t);
  ProcessPendingMessages();
  if (window_) window_->mainpanel->GetPanels()->GetItem(1)->SetText("Tokens: " + std::to_string(tokens_.size()));
}

// The condition is a plain function pointer, so it captures nothing and reads the global flags.
// These change while HandleMessage runs a button's handler, hence the new test after each message.
// A stop or end request ends the wait whatever the condition says.
void TVisScandro::WaitUntil(bool (*done)()) {
  while (!done() && !gaborted && !endRequested_) {
    if (!Application || Application->GetTerminated()) {
      gaborted = true;  // the application ends: so does the run
      break;
    }
    Application->HandleMessage();  // waits for the next message when none is pending
  }
}

void TVisScandro::StepControl() {
  if (!StepControlDue()) return;
  if (Shown()) window_->SetStatus(gpaused && !gstep ? "PAUSED" : gstep ? "STEP MODE" : "");
  // Step clicked during a pause clears gpaused and sets gstep: this wait ends, one more line runs,
  // and the next call waits in the second branch.
  if (gpaused && !gstep) {
    WaitUntil([] { return !gpaused || gresume; });
  } else if (gstep && !gpaused && !gresume) {
    // gstep is good for one line: it is used up here, and the scan stands still until Step sets it
    // again or Resume sets gresume.
    gstep = false;
    WaitUntil([] { return static_cast<bool>(gstep) || gresume; });
  }
}

// OnBegin is raised once the start line is reached, OnEnd when the loop ends at the last line or
// on a stop. A missing file, a start line past the end and a read failure go to OnError instead
// and raise no OnEnd.
void TVisScandro::ScanFile(bool patternMode) {
  ProcessPendingMessages();
  if (startLine_ == 0) startLine_ = 1;
  if (endLine_ != 0 && startLine_ > endLine_) endLine_ = startLine_;
  lineNumber_ = 0;
  if (!FileExists(filename_)) {
    ReportError(1);
    return;
  }
  KestoScandro::TScanReader reader(filename_);  // a file that cannot be opened raises EInOutError

  // The output file: a name without a folder goes into the program's folder (or, where that
  // cannot be written, the program's folder under the settings root). Whether it exists is
  // asked of that name, the one that will be written.
  std::unique_ptr<TTextWriter> output;
  std::string outputName;
  if (!outputFile_.empty()) {
    std::string target = outputFile_;
    if (ExtractFilePath(target).empty())
      target = ProgramDataFolder(ExtractFilePath(ParamStr(0)), ChangeFileExt(ExtractFileName(ParamStr(0)), "")) + target;
    // An existing file is left alone unless OutputOverwrite is set: output then stays empty and
    // the scan runs without writing records.
    if (!FileExists(target) || outputOverwrite_) {
      outputFile_ = target;
      output = std::make_unique<TTextWriter>(target);  // raises EInOutError when it cannot
      outputName = target;
    }
  }

  // Each line is read into the line buffer itself, whose storage serves the whole scan.
  auto readLine = [&]() -> bool {
    if (!reader.ReadLine(line_)) return false;
    KestoScandro::CutToLineBuffer(line_);
    percent_ = reader.Percent();
    return true;
  };
  auto failIo = [&] {
    // Reported before the reset, so that an OnError handler still finds the line count reached.
    ReportError(3);
    lineNumber_ = 0;
  };

  using KestoScandro::TScanStep;
  switch (KestoScandro::SkipToStart(reader, startLine_, lineNumber_, readLine)) {
    case TScanStep::IoError: return failIo();
    case TScanStep::PastEnd:
      ReportError(2);
      MarkDone();
      lineNumber_ = 0;
      return;
    default: break;
  }
  if (OnBegin) OnBegin();
  for (;;) {
    const TScanStep step = KestoScandro::NextLine(reader, action_, gaborted, endRequested_, readLine);
    if (step == TScanStep::IoError) return failIo();
    if (step != TScanStep::Next) break;
    if (endLine_ != 0 && lineNumber_ + 1 > endLine_) break;
    ParseString();
    if (patternMode)
      for (const std::string& token : std::vector<std::string>(tokens_))
        if (Like(token, std::string()) && OnPatternMatched) OnPatternMatched();
    ++lineNumber_;
    if (output && !tokens_.empty()) output->WriteLn(Makeoutputrecord());
    // Without the window and running freely (the usual run) a line costs no more than in
    // the line scanner: the window and the step control are asked for only when in play.
    if (Shown()) ShowScannedLine();
    if (OnScan) OnScan();
    if (StepControlDue()) StepControl();
  }
  reader.Close();
  if (output) output->Close();
  MarkDone();
  lineNumber_ = 0;
  if (OnEnd) OnEnd();
}
