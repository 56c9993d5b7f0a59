// The Lodriner add-in: its main form, options dialog, editor window and entry.
#include <spell/Lodriner.h>

#include <classes/Published.h>
#include <classes/Streaming.h>
#include <ide/ToolIntf.h>
#include <orvanel/OvcController.h>
#include <orvanel/OvcEditor.h>
#include <rtl/Streams.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Format.h>
#include <rtl/IniFiles.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/SaveFile.h>
#include <rtl/Strings.h>
#include <spell/MyBuffer.h>
#include <vcl/Dialogs.h>
#include <vcl/Spin.h>
#include <win/Window.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>  // getpid

namespace {

// Runs the spell check of a unit or a project from the IDE's call to the files written back.
// LODRINCHECK creates the main form on first use and shows it; a check button leads to StartRun,
// which saves and closes the IDE's files, opens the editor window and the dictionary, and calls
// Run. Run passes the files one by one to CheckFile, which loads the text, builds its attributes,
// lets the spell component walk it and writes changes back. Units and includes found during that
// load decide which files follow. The main form and the editor window share one settings object.
const char* const kIni = "Lodrin.INI";

// The binary mode keeps line ends and binary forms byte for byte. An empty file still succeeds
// with empty data; false means that the file could not be opened.
bool ReadWhole(const std::string& name, std::string& data) {
  std::ifstream in(ToSystemPath(name), std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  data = s.str();
  return true;
}

std::string Ext(const std::string& name) { return UpperCase(ExtractFileExt(name)); }

// A second character ':' counts as a drive, so "C:x.pas" is not joined to the project's folder.
bool IsAbsolute(const std::string& path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// The binary form of a form file: a resource header (0xFF first) or the stream's signature.
bool IsBinaryForm(const std::string& data) {
  return !data.empty() && (static_cast<unsigned char>(data[0]) == 0xFF || data.rfind("TPF0", 0) == 0);
}

// The data must not be empty, since its first byte is read to choose the converter; CheckFile
// comes here only after IsBinaryForm has accepted it. The converters' exceptions go to the caller.
std::string MemToText(const std::string& binary) {
  TMemoryStream in, out;
  in.Write(binary.data(), static_cast<int>(binary.size()));
  in.SetPosition(0);
  if (static_cast<unsigned char>(binary[0]) == 0xFF) ObjectResourceToText(&in, &out);
  else ObjectBinaryToText(&in, &out);
  return std::string(static_cast<const char*>(out.GetMemory()), static_cast<size_t>(out.GetSize()));
}

// The resource flag must say what the file was when loaded, so that it gets its header back only
// if it had one.
std::string TextToMem(const std::string& text, bool resource) {
  TMemoryStream in, out;
  in.Write(text.data(), static_cast<int>(text.size()));
  in.SetPosition(0);
  if (resource) ObjectTextToResource(&in, &out);
  else ObjectTextToBinary(&in, &out);
  return std::string(static_cast<const char*>(out.GetMemory()), static_cast<size_t>(out.GetSize()));
}

// A window's place from the IDE's desktop file. The file may be damaged or come from a
// larger screen: a size that is not positive or exceeds the work area, or a place that puts
// the window partly outside it, falls back to the default; a default that still does not
// fit is pulled into the work area.
TRect DesktopBounds(TIniFile& desk, const std::string& section, const TRect& fallback) {
  const TRect area = Screen->GetWorkAreaRect();
  const int areaW = area.right - area.left, areaH = area.bottom - area.top;
  const int defW = fallback.right - fallback.left, defH = fallback.bottom - fallback.top;
  int w = desk.ReadInteger(section, "Width", defW), h = desk.ReadInteger(section, "Height", defH);
  if (w <= 0 || w > areaW) w = defW;
  if (h <= 0 || h > areaH) h = defH;
  w = std::min(w, areaW);
  h = std::min(h, areaH);
  int x = desk.ReadInteger(section, "Left", fallback.left), y = desk.ReadInteger(section, "Top", fallback.top);
  // The sum is made in long long because a damaged file can give a position near the integer
  // limit, where adding the size would overflow.
  auto fits = [](long long pos, int size, int from, int to) { return pos >= from && pos + size <= to; };
  if (!fits(x, w, area.left, area.right)) x = fallback.left;
  if (!fits(y, h, area.top, area.bottom)) y = fallback.top;
  // Both sizes were cut to the work area above, so the upper bound of the clamp is never below the
  // lower one, which std::clamp requires.
  x = std::clamp(x, int(area.left), int(area.right) - w);
  y = std::clamp(y, int(area.top), int(area.bottom) - h);
  return TRect{x, y, x + w, y + h};
}

}  // namespace

// ---- Settings -------------------------------------------------------------------------------

void TLodrinSettings::Load() {
  TIniFile ini(kIni);
  AutoSuggest = ini.ReadBool("MulvSpell", "AutoSuggest", true);
  ShowGlyphs = ini.ReadBool("MulvSpell", "ShowGlyphs", true);
  Suggestions = ini.ReadInteger("MulvSpell", "Suggestions", 10);
  // The accepted range is the one the options dialog's spin edit offers, 0 to 99; anything else
  // counts as damaged and becomes 10.
  if (Suggestions < 0 || Suggestions > 99) Suggestions = 10;
  OverWrite = ini.ReadBool("Lodrin", "OverWrite", false);
  Backup = ini.ReadBool("Lodrin", "Backup", true);
  SyntaxHi = ini.ReadBool("Lodrin", "SyntaxHi", true);
}

// The project and file names are written for the record of the last save; Load does not read them
// back.
void TLodrinSettings::Save(const std::string& projectFile, const std::string& currentFile) const {
  TIniFile ini(kIni);
  ini.WriteBool("MulvSpell", "AutoSuggest", AutoSuggest);
  ini.WriteBool("MulvSpell", "ShowGlyphs", ShowGlyphs);
  ini.WriteInteger("MulvSpell", "Suggestions", Suggestions);
  ini.WriteBool("Lodrin", "OverWrite", OverWrite);
  ini.WriteBool("Lodrin", "Backup", Backup);
  ini.WriteBool("Lodrin", "SyntaxHi", SyntaxHi);
  ini.WriteString("Project", "ProjectFile", projectFile);
  ini.WriteString("Project", "CurrentFile", currentFile);
}

// ---- The editor window ----------------------------------------------------------------------

IMPLEMENT_CLASS(TIDESpeller) {}

// The window keeps a reference to the settings, not a copy, so they must outlive it. The colours
// are read before the editor is made because its font name and size come from them, and the status
// panels must exist before the caret position is written into the first one.
TIDESpeller::TIDESpeller(TComponent* owner, const TLodrinSettings& settings) : TForm(owner), settings_(settings) {
  SetCaption("Lodrin");
  SetBounds(210, 119, 430, 300);
  colours_.ReadIdeSettings();
  controller_ = new TOvcController(this);  // "Default" active; "WordStar" and "Grid" held
  editor_ = new TOvcTextFileEditor(this);
  editor_->SetParent(this);
  // The height is held at zero or above, so a window shorter than 70 does not give the editor a
  // negative size.
  editor_->SetBounds(0, 0, GetClientWidth(), std::max(0, GetHeight() - 70));
  editor_->GetFont()->SetName(colours_.GetFontName());
  editor_->GetFont()->SetSize(colours_.GetFontSize());
  editor_->SetController(controller_);
  editor_->SetBackupExt("BAK");
  editor_->SetHideSelection(false);
  editor_->SetRightMargin(5);
  editor_->SetHighlightColor(clHighlight);
  editor_->SetHighlightTextColor(clHighlightText);
  editor_->OnDrawLine = TOvcDrawLineEvent(this, &TIDESpeller::DrawLine);
  editor_->OnTopLineChanged = TOvcTopLineChangedEvent(this, &TIDESpeller::TopLineChanged);
  status_ = new TStatusBar(this);
  status_->SetParent(this);
  status_->SetAlign(alBottom);
  // The position and modified panels show the editor's state from the start (the design's
  // sample texts "249:1" and "Modified" would describe an edit that never happened).
  const char* texts[] = {"", "", "Overwrite"};
  const int widths[] = {80, 80, 50};
  for (int i = 0; i < 3; ++i) {
    TStatusPanel* p = status_->GetPanels()->Add();
    p->SetWidth(widths[i]);
    p->SetText(texts[i]);
  }
  ShowCaretPosition();
  speller_ = new LodrinDlg(this);
  ApplySettings();
}

void TIDESpeller::ApplySettings() {
  speller_->SetAutoSuggest(settings_.AutoSuggest);
  speller_->SetShowGlyphs(settings_.ShowGlyphs);
  // Zero is a valid setting but is not passed on; the component then keeps the number it already
  // has.
  if (settings_.Suggestions > 0) speller_->SetSuggestions(settings_.Suggestions);
}

// The options may have changed since the window was made (it lives as long as the main form
// shows): the spell component takes them each time the window shows.
void TIDESpeller::DoShow() {
  ApplySettings();
  TForm::DoShow();
}

TIDESpeller::~TIDESpeller() = default;

void TIDESpeller::Resize() {
  TForm::Resize();
  // editor_ is null until the constructor has made it, and the window is given its bounds before
  // that.
  if (editor_) editor_->SetBounds(0, 0, GetClientWidth(), std::max(0, GetHeight() - 70));
}

void TIDESpeller::DoClose(TCloseAction& action) {
  // A check waiting in the dialog ends as cancelled; the syntax list goes once it returned.
  if (TAbsSpellDialog* d = speller_->GetDialog(); d && d->GetVisible()) {
    // The result code and the modal result are both set before the dialog is hidden, so whoever
    // waits for it finds the cancelled outcome.
    d->SetResultCode(srClose);
    d->SetModalResult(mrCancel);
    d->Hide();
  }
  // The window is only hidden, because the main form still holds the pointer and deletes it in its
  // own DoClose.
  action = caHide;
  TForm::DoClose(action);
}

void TIDESpeller::LoadSource(const std::string& text) {
  // The flag falls before the text changes: a repaint in between is left to the editor's own
  // drawing and does not use the previous file's attributes.
  syntaxReady_ = false;
  syntax_.Clear();
  editor_->GetLines()->Clear();
  editor_->GetLines()->SetText(text);
  // Loading is no edit. CheckFile later decides by this flag whether the file has to be written at
  // all.
  editor_->SetModified(false);
}

// Must follow LoadSource, since the attributes are built from the paragraphs then in the editor.
// TMyBuffer reads the same list, so it is built even when custom painting is off.
void TIDESpeller::PrepareSource(const std::string& file) {
  SetCaption(UpperCase(file));
  const std::string ext = Ext(file);
  std::string text = "Spell Checking File...";
  if (ext == ".DPR") text = "Spell Checking Project File...";
  else if (ext == ".PAS") text = "Spell Checking Unit...";
  else if (ext == ".DFM") text = "Spell Checking Form...";
  status_->GetPanels()->GetItem(2)->SetText(text);
  // Form files are not painted in Pascal colours, whatever the setting says.
  customPaint_ = settings_.SyntaxHi && ext != ".DFM";
  syntax_.Clear();
  // The comment states start clear for each file and then run through its lines in order; starting
  // at a later line would miss a comment opened above it.
  bool brace = false, paren = false, str = false;
  const int count = editor_->GetParaCount();
  const int screen = editor_->GetVisibleLines();
  for (int i = 1; i <= count; ++i) {
    syntax_.Add(BuildSyntax(editor_->GetPara(i), brace, paren, str));
    // A text with fewer paragraphs than the window shows never gets here and is painted after the
    // loop. Lines below the screen have no entry yet and would draw as plain text.
    if (i == screen) {
      // What the editor shows is coloured at once; the rest follows.
      syntaxReady_ = true;
      editor_->Repaint();
      ProcessPendingMessages();
    }
  }
  syntaxReady_ = true;
  editor_->Invalidate();
  ProcessPendingMessages();
}

// Draws one line as runs of equal class. Returning before Handled is set leaves the line to the
// editor, which is the case for forms, with highlighting switched off and while the attributes are
// not ready.
void TIDESpeller::DrawLine(TObject*, TOvcDrawLineArgs& args) {
  if (!customPaint_ || !syntaxReady_) return;
  args.Handled = true;
  TCanvas* canvas = args.Canvas;
  canvas->GetBrush()->SetColor(colours_.AttrFor('d').background);
  // The whole rectangle is filled first, because the runs cover only the width of their text.
  canvas->FillRect(args.Rect);
  const int length = static_cast<int>(args.Text.size());
  // The line's classes (an edited line may be longer than its attributes: plain text), and
  // what is drawn: the selected columns as the found word, in the style of their class.
  TSyntaxStr classes = syntax_.LineAttributes(args.Line);
  // The resize works both ways: the 255 codes of a line without an entry are cut to the text, and
  // a longer text is filled up with 'd'.
  classes.resize(std::size_t(length), 'd');
  TSyntaxStr shown = classes;
  // Columns count from 1 and SelEnd is exclusive: SelStart 3 and SelEnd 6 mark columns 3, 4 and 5.
  for (int col = std::max(1, args.SelStart); col < args.SelEnd && col <= length; ++col) shown[std::size_t(col - 1)] = 'h';
  int x = args.Rect.left;
  // Columns scrolled off to the left are skipped, and drawing ends once a run would start beyond
  // the right edge.
  for (int col = args.ScrollColumn + 1; col <= length && x < args.Rect.right;) {
    const char code = shown[std::size_t(col - 1)];
    const char cls = classes[std::size_t(col - 1)];
    int end = col + 1;
    // A selected run also ends where the style beneath it changes, so a selection from a bold
    // reserved word into an identifier is drawn in two parts.
    while (end <= length && shown[std::size_t(end - 1)] == code &&
           (code != 'h' || colours_.AttrFor(classes[std::size_t(end - 1)]).style == colours_.AttrFor(cls).style))
      ++end;
    const TSyntaxAttr& rec = colours_.AttrFor(code);
    const int style = code == 'h' ? colours_.AttrFor(cls).style : rec.style;
    TFontStyles styles;
    if (style & 1) styles.Include(fsBold);
    if (style & 2) styles.Include(fsItalic);
    if (style & 4) styles.Include(fsUnderline);
    canvas->GetFont()->SetStyle(styles);
    canvas->GetFont()->SetColor(rec.font);
    canvas->GetBrush()->SetColor(rec.background);
    const std::string run = args.Text.substr(std::size_t(col - 1), std::size_t(end - col));
    canvas->TextOut(x, args.Rect.top + 1, run);
    // The width is measured with the style just set, so a bold run moves the next one by its own
    // width.
    x += canvas->TextWidth(run);
    col = end;
  }
}

void TIDESpeller::TopLineChanged(TObject*, int) { ShowCaretPosition(); }

void TIDESpeller::ShowCaretPosition() {
  int line = 0, col = 0;
  editor_->GetCaretPosition(line, col);
  status_->GetPanels()->GetItem(0)->SetText(Format("%4d:%4d", {std::max(line, 1), std::max(col, 1)}));
}

// Converts every paragraph in place; the modified flag stays as it was (a conversion is no edit).
void TIDESpeller::ConvertParagraphs(std::string (*convert)(const std::string&)) {
  const bool modified = editor_->GetModified();
  TStrings* lines = editor_->GetLines();
  for (int i = 0; i < lines->GetCount(); ++i) {
    const std::string before = lines->Get(i);
    const std::string after = convert(before);
    // A paragraph that the conversion leaves alone is not put back, which spares the editor a
    // needless change.
    if (after != before) lines->Put(i, after);
  }
  editor_->SetModified(modified);
}

void TIDESpeller::ToOem() { ConvertParagraphs(&AnsiToOem); }
void TIDESpeller::ToAnsi() { ConvertParagraphs(&OemToAnsi); }

void TIDESpeller::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // The window is made as one owned by the IDE's window, so Windows keeps it above that window.
  // This has to be set before the handle is created; without an owner the base class's choice
  // stays.
  if (HWND owner = LodrinOwnerWindow()) params.WndParent = owner;
}

// The last paragraph gets a line end too; CheckFile cuts it off again when the file had none.
std::string TIDESpeller::EditorText(const std::string& lineEnd) const {
  std::string text;
  const int count = editor_->GetParaCount();
  for (int i = 1; i <= count; ++i) text += editor_->GetPara(i) + lineEnd;
  return text;
}

// The help topic of a Help button's context in the add-in's help file (the help viewer says
// so when there is none).
static void ShowHelpTopic(TControl* button) { Application->HelpContext(button->GetHelpContext()); }

// ---- Options --------------------------------------------------------------------------------

IMPLEMENT_CLASS(TfrmOptions) {}

// The settings are loaded again before any control is made, so the controls show what the INI file
// holds; this also refreshes the main form's object, which settings_ refers to.
TfrmOptions::TfrmOptions(TComponent* owner, TLodrinSettings& settings) : TForm(owner), settings_(settings) {
  SetCaption("Lodrin Options");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(250);
  auto box = [this](const char* caption, int top, int height) {
    auto* g = new TGroupBox(this);
    g->SetParent(this);
    g->SetCaption(caption);
    g->SetBounds(8, top, 284, height);
    return g;
  };
  auto check = [this](TWinControl* parent, const char* name, const char* caption, int top, bool value) {
    auto* c = new TCheckBox(this);
    c->SetName(name);
    c->SetParent(parent);
    c->SetCaption(caption);
    c->SetBounds(10, top, 260, 17);
    c->SetChecked(value);
    return c;
  };
  settings_.Load();
  TGroupBox* lodrin = box(" Lodrin Properties ", 8, 90);
  cbOverWrite = check(lodrin, "cbOverWrite", "A&utomatically Overwrite DFM Files", 18, settings_.OverWrite);
  cbBackup = check(lodrin, "cbBackup", "&Backup Files Before Spell Checking", 40, settings_.Backup);
  cbSyntaxHi = check(lodrin, "cbSyntaxHi", "S&yntax Highlighting In Editor", 62, settings_.SyntaxHi);
  TGroupBox* mulv = box(" MulvSpell Properties ", 104, 100);
  cbAutoSuggest = check(mulv, "cbAutoSuggest", "Auto&Suggest Words", 18, settings_.AutoSuggest);
  cbShowGlyphs = check(mulv, "cbShowGlyphs", "Show &Glyphs", 40, settings_.ShowGlyphs);
  auto* label = new TLabel(this);
  label->SetParent(mulv);
  label->SetCaption("Sugg&estions");  // Alt+U is "A&utomatically Overwrite"
  label->SetBounds(10, 66, 80, 13);
  seSuggestions = new TSpinEdit(this);
  seSuggestions->SetName("seSuggestions");
  seSuggestions->SetParent(mulv);
  seSuggestions->SetBounds(100, 62, 60, 21);
  // These limits match the range that TLodrinSettings::Load accepts; a wider one would let a
  // chosen number fall back to 10 at the next load.
  seSuggestions->SetMinValue(0);
  seSuggestions->SetMaxValue(99);
  seSuggestions->SetValue(settings_.Suggestions);
  // The label cannot take the focus itself, so its accelerator Alt+E moves to the spin edit.
  label->SetFocusControl(seSuggestions);
  auto button = [this](const char* name, const char* caption, int left) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetBounds(left, 216, 75, 25);
    return b;
  };
  btnOk = button("btnOk", "Ok", 56);
  // The button both runs OkClick and ends the dialog with mrOk, so the settings are already filled
  // in when OptionsClick sees the result. Cancel has no handler and leaves them as loaded.
  btnOk->SetModalResult(mrOk);
  btnOk->SetDefault(true);
  btnOk->OnClick = TNotifyEvent(this, &TfrmOptions::OkClick);
  btnCancel = button("btnCancel", "Cancel", 136);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  btnHelp = button("btnHelp", "Help", 216);
  btnHelp->SetHelpContext(200);
  btnHelp->OnClick = TNotifyEvent(this, &TfrmOptions::HelpClick);
}

void TfrmOptions::HelpClick(TObject*) { ShowHelpTopic(btnHelp); }

void TfrmOptions::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  if (HWND owner = LodrinOwnerWindow()) params.WndParent = owner;
}

// Changes the shared object in memory; OptionsClick writes it to the INI file. PrepareSource and
// CheckFile read the object directly, while the suggestion settings reach the spell component when
// the editor window next shows.
void TfrmOptions::OkClick(TObject*) {
  settings_.OverWrite = cbOverWrite->GetChecked();
  settings_.Backup = cbBackup->GetChecked();
  settings_.SyntaxHi = cbSyntaxHi->GetChecked();
  settings_.AutoSuggest = cbAutoSuggest->GetChecked();
  settings_.ShowGlyphs = cbShowGlyphs->GetChecked();
  settings_.Suggestions = seSuggestions->GetValue();
}

// ---- The main form --------------------------------------------------------------------------

IMPLEMENT_CLASS(TMainForm) {}

// The form does not take a reference on the services object itself; LODRINCHECK holds one for as
// long as the form lives.
TMainForm::TMainForm(TComponent* owner, TIdeServices* services) : TForm(owner), services_(services) {
  SetCaption("Lodrin Checking Expert");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(330);
  SetClientHeight(110);
  settings_.Load();
  auto button = [this](const char* name, const char* caption, int left, int top, int width) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetBounds(left, top, width, 25);
    return b;
  };
  btnStrings = button("btnStrings", "Spell Check Strings", 8, 8, 150);
  btnStrings->OnClick = TNotifyEvent(this, &TMainForm::StringsClick);
  btnComments = button("btnComments", "Spell Check Comments", 8, 40, 150);
  btnComments->OnClick = TNotifyEvent(this, &TMainForm::CommentsClick);
  cbProject = new TCheckBox(this);
  cbProject->SetName("cbProject");
  cbProject->SetParent(this);
  cbProject->SetCaption("Check Entire Project");
  cbProject->SetChecked(true);
  cbProject->SetBounds(8, 76, 150, 17);
  btnOptions = button("btnOptions", "Options", 246, 8, 75);
  btnOptions->OnClick = TNotifyEvent(this, &TMainForm::OptionsClick);
  btnHelp = button("btnHelp", "Help", 246, 40, 75);
  btnHelp->SetHelpContext(100);
  btnHelp->OnClick = TNotifyEvent(this, &TMainForm::HelpClick);
  btnClose = button("btnClose", "Close", 246, 72, 75);
  btnClose->SetModalResult(mrCancel);
  btnClose->SetCancel(true);
}

TMainForm::~TMainForm() = default;

void TMainForm::HelpClick(TObject*) { ShowHelpTopic(btnHelp); }

void TMainForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  if (HWND owner = LodrinOwnerWindow()) params.WndParent = owner;
}

void TMainForm::DoShow() {
  settings_.Load();  // the settings file may have changed since the last show
  // DoClose gives the window up, so a later show needs a new one. It has no owner, which makes
  // this form responsible for deleting it.
  if (!speller_) speller_ = new TIDESpeller(nullptr, settings_);
  units_.clear();
  // The check box fits its caption and lines up with the strings button's right edge.
  const int width = GetCanvas()->TextWidth(cbProject->GetCaption()) + 20;
  cbProject->SetBounds(btnStrings->GetLeft() + btnStrings->GetWidth() - width, cbProject->GetTop(), width,
                       cbProject->GetHeight());
  TForm::DoShow();
}

void TMainForm::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  if (speller_) {
    TIDESpeller* s = speller_;
    // The member is cleared before the delayed delete, so code that runs in the meantime sees null
    // and not a window about to go.
    speller_ = nullptr;
    AfterRuns([s] { delete s; });  // never under a check that still runs in it
  }
}

void TMainForm::OptionsClick(TObject*) {
  TfrmOptions options(this, settings_);
  if (options.ShowModal() == mrOk) settings_.Save(services_->IdeProjectName(), services_->IdeActiveFile());
}

// The order matters: check that a project is open, save everything, note the names, close project
// and file, check, reopen. Closing before a successful save would lose edits, and the reopening is
// armed only once something has been closed.
void TMainForm::StartRun(int mode) {
  current_ = services_->IdeActiveFile();
  project_ = services_->IdeProjectName();
  if (project_.empty()) {
    MessageDlg("Project must by open for spell checking", mtError, TMsgDlgButtons{mbOK, mbHelp}, 100);
    return;
  }
  if (!services_->IdeStoreAll()) {  // unsaved work would be lost with the project
    MessageDlg("The open files could not be saved; nothing was checked.", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  // The names are asked for again so that the run and the reopening use those that hold after the
  // save.
  current_ = services_->IdeActiveFile();
  project_ = services_->IdeProjectName();
  // With the form file "Main.dfm" active this gives "Main.PAS", so the check starts from the unit
  // and reaches the form through it. Without an active file it stays empty.
  source_ = current_.empty() ? std::string() : ChangeFileExt(current_, ".PAS");
  services_->IdeShutProject();
  if (!current_.empty()) services_->IdeShutFile(current_);
  // The destructor does the reopening, so it also happens when an exception leaves this method. If
  // a form file was active, its unit is loaded in its place.
  struct TReopen {  // the IDE gets its project and file back on every way out
    TMainForm* self;
    ~TReopen() {
      self->services_->IdeLoadProject(self->project_);
      if (!self->current_.empty())
        self->services_->IdeLoadFile(Ext(self->current_) == ".DFM" ? self->source_ : self->current_);
    }
  } reopen{this};
  Hide();
  mode_ = mode;
  if (!speller_) speller_ = new TIDESpeller(nullptr, settings_);
  {
    // The desktop file is looked for beside the project, under the same name. Missing entries fall
    // back to the places given here.
    TIniFile desk(ChangeFileExt(project_, ".DSK"));
    speller_->SetBoundsRect(DesktopBounds(desk, "EditWindow0", TRect{210, 119, 210 + 430, 119 + 300}));
    speller_->Show();
    LodrinDlg* spell = speller_->Speller();
    if (!spell->GetDialog()) spell->SetDialogType(dtWordPerfect);
    spell->GetDialog()->SetBoundsRect(DesktopBounds(desk, "PropertyInspector", TRect{1, 99, 1 + 197, 99 + 380}));
    spell->SetStandalone(false);
  }
  // Run closes the dictionary and hides the window itself; if the dictionary does not open, only
  // the window is left to hide.
  if (speller_->Speller()->OpenDictionary()) Run();
  else speller_->Hide();
  // Ends the main form's ShowModal, after a cancelled run as well as after a complete one.
  SetModalResult(mrOk);
}

// The project file comes first, because checking it fills units_. Each unit is followed by its
// include files and, for strings only, by its form file. A result of 2 from any file ends the
// whole run, while a skipped file does not.
bool TMainForm::Run() {
  includes_.clear();
  bool cancelled = false;
  auto formOf = [](const std::string& unit) { return ChangeFileExt(unit, ".DFM"); };
  if (cbProject->GetChecked()) {
    cancelled = CheckFile(project_) == 2;
    const std::vector<std::string> units = units_;
    for (size_t u = 0; !cancelled && u < units.size(); ++u) {
      cancelled = CheckFile(units[u]) == 2;
      // Walked as a copy, since CheckFile clears and refills includes_ for every file it takes.
      // Include files named inside an include file are therefore not followed.
      const std::vector<std::string> includes = includes_;
      for (size_t i = 0; !cancelled && i < includes.size(); ++i) cancelled = CheckFile(includes[i]) == 2;
      if (!cancelled && mode_ == 0 && FileExists(formOf(units[u]))) cancelled = CheckFile(formOf(units[u])) == 2;
    }
  } else {
    // An active file without a unit beside it, such as a project file, is checked itself. With no
    // active file the name is empty and CheckFile asks for one.
    const std::string first = FileExists(source_) ? source_ : current_;
    cancelled = CheckFile(first) == 2;
    const std::vector<std::string> includes = includes_;
    for (size_t i = 0; !cancelled && i < includes.size(); ++i) cancelled = CheckFile(includes[i]) == 2;
    if (!cancelled && mode_ == 0 && FileExists(formOf(first))) cancelled = CheckFile(formOf(first)) == 2;
  }
  includes_.clear();
  if (!cancelled) MessageDlg("Lodrin Checking Complete.", mtInformation, TMsgDlgButtons{mbOK}, 0);
  // The pointer is tested because DoClose may have given the window up while messages ran during
  // the check.
  if (speller_) {
    speller_->Speller()->CloseDictionary();
    speller_->Hide();
  }
  return !cancelled;
}

bool TMainForm::WriteBack(const std::string& name, const std::string& content, std::string* error) {
  // A read-only file stays as it is (the attribute, whoever runs the add-in).
  const Integer attributes = FileGetAttr(name);
  // FileGetAttr gives a negative value when the file cannot be found. That case must be tested
  // first, because a negative number would also have the read-only bit set.
  if (attributes < 0 || (attributes & faReadOnly)) {
    *error = attributes < 0 ? "it is gone" : "read-only file";
    return false;
  }
  try {
    SaveFileWhole(name, content);
  } catch (const ESaveError& e) {
    *error = e.Cause;
    return false;
  }
  return true;
}

// Takes one file through the whole path: find, read, convert a binary form to text, back up, load,
// collect further files, check, write back. Any failure before the check shows a message and
// returns 1, so the run goes on with the next file. The name is passed by value because the open
// dialog may replace it.
int TMainForm::CheckFile(std::string name) {
  // Cleared before any early return, so a skipped file does not pass on the includes of the one
  // before it.
  includes_.clear();
  if (!FileExists(name)) {
    if (!name.empty() &&
        MessageDlg(name + " not found... Ignore file?", mtError, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
      return 1;
    // Reached with an empty name or when the user does not want to ignore the missing file.
    // Cancelling the dialog skips this file only.
    TOpenDialog dialog(this);
    dialog.SetDefaultExt("PAS");
    dialog.SetFilter("Pascal Files (*.pa?)|*.pa?|Include Files (*.in?)|*.in?|Project Files (*.dpr)|*.dpr");
    dialog.SetTitle(name.empty() ? "Open " : "Open " + name);
    dialog.SetInitialDir(ExtractFilePath(name));
    dialog.SetFileName(name.empty() ? "*.pas" : "*" + ExtractFileExt(name));
    if (!dialog.Execute()) return 1;
    name = dialog.GetFileName();
  }
  std::string data;
  if (!ReadWhole(name, data)) {
    MessageDlg(name + " cannot be read.", mtError, TMsgDlgButtons{mbOK}, 0);
    return 1;
  }
  const bool isForm = UpperCase(name).find(".DFM") != std::string::npos;
  const bool binaryForm = isForm && IsBinaryForm(data);
  // Kept until the write, when the text no longer shows which binary form it came from.
  const bool resourceForm = binaryForm && static_cast<unsigned char>(data[0]) == 0xFF;
  std::string text = data;
  if (binaryForm) {
    try {
      text = MemToText(data);
    } catch (const Exception& e) {
      MessageDlg(name + ": " + e.GetMessage(), mtError, TMsgDlgButtons{mbOK}, 0);
      return 1;
    }
  }
  if (settings_.Backup) {
    const std::string ext = ExtractFileExt(name);
    // Two letters of the extension are kept: "Main.pas" is copied to "Main.~PA", "Main.dfm" to
    // "Main.~DF".
    const std::string backup = ChangeFileExt(name, ".~" + UpperCase(ext.substr(1, 2)));
    if (!CopyFile(name, backup, false)) {
      MessageDlg("The backup copy " + backup + " could not be made; " + name + " is not checked.", mtError,
                 TMsgDlgButtons{mbOK}, 0);
      return 1;
    }
    // The copy gets the time of the original, so it shows the age of the text and not of the
    // check.
    FileSetDate(backup, FileAge(name));
  }
  // One CR LF pair anywhere selects that line end for the whole file when it is written back; a
  // file that mixed both comes out uniform.
  const std::string lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const bool finalEnd = !text.empty() && text.back() == '\n';
  Screen->SetCursor(crHourGlass);
  speller_->LoadSource(text);
  speller_->PrepareSource(name);
  speller_->Repaint();
  ProcessPendingMessages();
  // Both collections read the loaded text, and CollectUnits also needs its attributes, so they
  // come after PrepareSource. They run before the check because replacements may alter the lines.
  if (Ext(name) == ".DPR") CollectUnits(name);
  if (!isForm) CollectIncludes(name);
  Screen->SetCursor(crDefault);
  int result;
  {
    // The inner block ends the buffer's life right after the check, which restores the word
    // characters it changed before any later dialog or conversion runs.
    TMyBuffer buffer(speller_->Editor(), speller_->Syntax());
    buffer.SetMode(mode_);
    result = speller_->Speller()->CheckBuffer(&buffer);
  }
  // A cancelled check returns before the write, so corrections already made in this file are
  // dropped and the file on disk stays as it was.
  if (result == 2) return 2;
  if (!speller_->Editor()->GetModified()) return 1;
  std::string changed = speller_->EditorText(lineEnd);
  // For "a\r\nb" the editor's text comes out as "a\r\nb\r\n", and the last two characters are cut
  // again.
  if (!finalEnd && changed.size() >= lineEnd.size()) changed.resize(changed.size() - lineEnd.size());
  if (isForm) {
    // Form files need consent, from the setting or from this question; units and include files are
    // written without asking.
    if (!settings_.OverWrite &&
        MessageDlg(name + " already exists. Overwrite?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
      return 1;
    if (binaryForm) {
      try {
        // If the corrected text no longer converts, the exception ends the attempt here, before
        // the file is touched.
        changed = TextToMem(changed, resourceForm);
      } catch (const Exception& e) {
        MessageDlg(name + ": " + e.GetMessage(), mtError, TMsgDlgButtons{mbOK}, 0);
        return 1;
      }
    }
  }
  std::string error;
  if (!WriteBack(name, changed, &error))
    MessageDlg(name + " cannot be written (" + error + "); it is left as it was.", mtError, TMsgDlgButtons{mbOK}, 0);
  return 1;
}

// Takes the first quoted text of each line as a unit's path and joins a relative one to the
// project's folder. In "  Main in 'Main.pas' {Form1}," the quote is at index 10 and the next at
// 19, which gives the 8 characters "Main.pas".
void TMainForm::CollectUnits(const std::string& projectFile) {
  units_.clear();
  const std::string folder = ExtractFilePath(projectFile);
  TSyntaxList* syntax = speller_->Syntax();
  const int count = speller_->Editor()->GetParaCount();
  for (int p = 1; p <= count; ++p) {
    const std::string line = speller_->Editor()->GetPara(p);
    const size_t q = line.find('\'');
    // The index counts from 0 and columns from 1, so q + 2 is the character after the quote. Its
    // 's' shows a real string; a quote inside a comment has 'c' there and is passed over.
    if (q != std::string::npos && syntax && syntax->AttributeAt(p, static_cast<int>(q) + 2) == 's') {
      const size_t end = line.find('\'', q + 1);
      std::string path = line.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
      if (!path.empty()) units_.push_back(IsAbsolute(path) ? path : folder + path);
    }
    // The uses clause lies above the main block, so stopping here keeps string literals of the
    // program's code out of the list.
    if (line == "begin") break;
  }
}

void TMainForm::CollectIncludes(const std::string& file) {
  TStatusPanel* panel = speller_->StatusBar()->GetPanels()->GetItem(1);
  const std::string saved = panel->GetText();
  panel->SetText("Scanning for Include Files...");
  const std::string folder = ExtractFilePath(file);
  const int count = speller_->Editor()->GetParaCount();
  for (int p = 1; p <= count; ++p) {
    const std::string line = speller_->Editor()->GetPara(p);
    // The blank is part of the search text, so "{$IFDEF" and "{$I+}" do not match.
    const size_t at = line.find("{$I ");
    if (at == std::string::npos) continue;
    const size_t end = line.find('}', at + 3);
    std::string name = line.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
    std::erase(name, ' ');
    if (!name.empty()) includes_.push_back(IsAbsolute(name) ? name : folder + name);
  }
  panel->SetText(saved);
}

// ---- The entry ------------------------------------------------------------------------------

namespace {
// Set by the first call and held until the main form is freed; then TMainFormWatch clears it.
TIdeServices* g_services = nullptr;
HWND g_ownerWindow = nullptr;  // the IDE's window, owner of the add-in's windows

}  // namespace

HWND LodrinOwnerWindow() {
  // A window that went away (the IDE closed its main window) owns nothing.
  return g_ownerWindow && IsWindow(g_ownerWindow) ? g_ownerWindow : nullptr;
}

namespace {
// Kept between calls, so closing the form's modal display does not free it and the next call shows
// the same one.
TMainForm* g_mainForm = nullptr;

// Owned by the main form: when the host frees the form (closing its forms), the entry
// forgets it and gives back the services object.
class TMainFormWatch : public TComponent {
public:
  explicit TMainFormWatch(TComponent* owner) : TComponent(owner) {}
  ~TMainFormWatch() override {
    g_mainForm = nullptr;
    // The reference taken in LODRINCHECK is given back here, once, before the pointer is
    // forgotten; the next call then starts afresh with its own services object.
    if (g_services) g_services->DropRef();
    g_services = nullptr;
    g_ownerWindow = nullptr;
  }
};
}  // namespace

// While the form exists, later calls reuse it together with the services object of the call that
// made it. The result is the form's modal result: mrOk after a run, mrCancel from the Close
// button.
extern "C" int LODRINCHECK(TIdeServices* services) {
  if (!g_mainForm) {
    g_services = services;
    g_services->HoldRef();
    // Must be known before a window is created, because the forms' CreateParams ask
    // LodrinOwnerWindow for it.
    g_ownerWindow = g_services->IdeOwnerWindow();
    g_mainForm = new TMainForm(nullptr, g_services);
    // The pointer is not kept: the form owns the watch and frees it with itself, which is what
    // triggers the clean-up.
    new TMainFormWatch(g_mainForm);
  }
  // The add-in's help file only while its form runs; the host's comes back after.
  const std::string hostHelp = Application->GetHelpFile();
  Application->SetHelpFile("LODRIN.HLP");
  int result = 0;
  try {
    result = g_mainForm->ShowModal();
  } catch (...) {
    // The host's help file is put back on this way out too, before the exception goes on to the
    // caller.
    Application->SetHelpFile(hostHelp);
    throw;
  }
  Application->SetHelpFile(hostHelp);
  return result;
}
