// The spell-check component and its check loop.
#include <spell/SpellDlg.h>

#include <classes/Published.h>

#include <spell/Dictionary.h>
#include <spell/EditAdapters.h>

#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/MessagePump.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Dialogs.h>
#include <vcl/Notebook.h>
#include <win/Input.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

// Walks through the text of a control word by word, asks a dictionary about each and lets the user
// decide about unknown ones in a dialog. SpellCheck wraps a control in a buffer, CheckBuffer runs
// the loop, and CheckAllFields repeats this for the controls of a container. The loop handles
// messages while it waits, so the control, the dialog or other forms can be freed under it;
// Notification records this and the loop tests for it after each wait. The dictionary pointer
// below is shared by all components and by the dialogs, and the results are 0 for nothing
// replaced, 1 for replacements and 2 for cancelled or failed.
TDictionary* g_dictionary = nullptr;

void InfoBox(const std::string& text) { MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0); }
void ErrorBox(const std::string& text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Indexed by the dictionary type; the entry plus ".DCT" is the file name used when none is set.
const char* const kLanguageNames[] = {"ENGLISH"};
// Message texts, one row per label language.
struct TSpellTexts {
  const char* wordFound;
  const char* notFound;
  const char* noErrors;
  const char* complete;
};
const TSpellTexts kTexts[] = {
    {"Word found:", "Not found:", "No errors found. Spell checking complete...", "Spell checking complete."}};

// The selection and hide-selection of an edit, put back after a check.
struct TEditState {
  TCustomEdit* edit;
  int start, length;
  bool hide;
};

}  // namespace

// Null until a dictionary is loaded and again after CloseDictionary, so callers fetch it for each
// use and test it instead of keeping the pointer.
TDictionary* SpellDictionary() { return g_dictionary; }

IMPLEMENT_CLASS(TSpellDlg) {
  // The third argument, where there is one, is the property's default value, such as 10 for
  // Suggestions.
  Published<&TSpellDlg::GetAccentIcons, &TSpellDlg::SetAccentIcons>("AccentIcons");
  Published<&TSpellDlg::GetAutoCorrectList, &TSpellDlg::SetAutoCorrectList>("AutoCorrectList");
  Published<&TSpellDlg::GetAutoShift, &TSpellDlg::SetAutoShift>("AutoShift", false);
  Published<&TSpellDlg::GetAutoSuggest, &TSpellDlg::SetAutoSuggest>("AutoSuggest", true);
  Published<&TSpellDlg::GetConfirmAdd, &TSpellDlg::SetConfirmAdd>("ConfirmAdd", true);
  Published<&TSpellDlg::GetDialogStyle, &TSpellDlg::SetDialogStyle>("DialogStyle", dtWordPerfect);
  Published<&TSpellDlg::GetDictionaryName, &TSpellDlg::SetDictionaryName>("DictionaryName");
  Published<&TSpellDlg::GetDictionaryPath, &TSpellDlg::SetDictionaryPath>("DictionaryPath");
  Published<&TSpellDlg::GetDictionaryType, &TSpellDlg::SetDictionaryType>("DictionaryType", lgEnglish);
  Published<&TSpellDlg::GetExclusionList, &TSpellDlg::SetExclusionList>("ExclusionList");
  Published<&TSpellDlg::GetFont, &TSpellDlg::SetFont>("Font");
  Published<&TSpellDlg::GetForceModal, &TSpellDlg::SetForceModal>("ForceModal", false);
  Published<&TSpellDlg::GetHelpContext, &TSpellDlg::SetHelpContext>("HelpContext", 0);
  Published<&TSpellDlg::GetLabelLanguage, &TSpellDlg::SetLabelLanguage>("LabelLanguage", lgEnglish);
  Published<&TSpellDlg::GetSuggestions, &TSpellDlg::SetSuggestions>("Suggestions", 10);
  Published<&TSpellDlg::GetShowGlyphs, &TSpellDlg::SetShowGlyphs>("ShowGlyphs", true);
  Published<&TSpellDlg::GetSupportHTML, &TSpellDlg::SetSupportHTML>("SupportHTML", false);
  Published<&TSpellDlg::GetUserDictionary, &TSpellDlg::SetUserDictionary>("UserDictionary");
}

TSpellDlg::TSpellDlg(TComponent* owner) : TComponent(owner), font_(new TFont) {
  font_->SetName("MS Sans Serif");
  font_->SetSize(8);
  font_->SetStyle(TFontStyles{fsBold});
  SetSpellErrorBox([](const std::string& text) { ErrorBox(text); });
  // At design time the lists stay null. LoadAutoCorrect and CheckAsYouType test for this;
  // CheckBuffer does not and needs a component created at run time.
  if (!GetComponentState().Contains(csDesigning)) {
    skipAll_ = std::make_unique<TStringList>();
    replaceFrom_ = std::make_unique<TStringList>();
    replaceTo_ = std::make_unique<TStringList>();
  }
}

// The free notifications are taken back first, so no control calls into a component that no longer
// exists. CloseDictionary still uses the dialog, to hide it and enable the other windows, so it
// must come before the dialog is freed.
TSpellDlg::~TSpellDlg() {
  if (checked_) checked_->RemoveFreeNotification(this);
  CloseDictionary();
  if (dialog_) {
    dialog_->RemoveFreeNotification(this);
    dialog_->Free();
    dialog_ = nullptr;
  }
  delete font_;
}

void TSpellDlg::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The dialog belongs to the form or the application and may be freed by that owner first;
  // clearing the pointer prevents a second Free.
  if (component == dialog_) dialog_ = nullptr;
  if (component == checked_) {
    checked_ = nullptr;
    controlGone_ = true;  // the form of the checked control closed while the loop waited
  }
  // A disabled form that is freed leaves the list, otherwise EnableOtherWindows would call into a
  // dead object.
  std::erase_if(disabled_, [component](TWinControl* w) { return static_cast<TComponent*>(w) == component; });
}

void TSpellDlg::SetAccentIcons(TAccentSet value) {
  accentIcons_ = value;
  if (dialog_) dialog_->ShowAccentPanel(value);
}
void TSpellDlg::SetHelpContext(int value) {
  helpContext_ = value;
  if (dialog_) dialog_->SetHelpContext(value);
}
void TSpellDlg::SetLabelLanguage(TLanguages value) {
  labelLanguage_ = value;
  if (dialog_) dialog_->SetLabelLanguage(value);
}
void TSpellDlg::SetSuggestions(Byte value) {
  // Zero is reported and raised to 1, so at least one suggestion is always asked for.
  if (value == 0) {
    InfoBox("Invlid number of suggestions.");
    value = 1;
  }
  suggestions_ = value;
  if (dialog_) dialog_->SetSuggestionCount(suggestions_);
}
void TSpellDlg::SetExclusionList(const std::string& value) {
  exclusionList_ = value;
  // An open dictionary takes the new list at once; otherwise LoadDictionary opens it later from
  // the stored name.
  if (g_dictionary && !value.empty()) g_dictionary->OpenExclusionList(value);
}

void TSpellDlg::ReplaceDialog(TAbsSpellDialog* dialog) {
  if (dialog_) {
    // Without this, freeing the old dialog would come back through Notification.
    dialog_->RemoveFreeNotification(this);
    dialog_->Free();
  }
  dialog_ = dialog;
  if (dialog_) dialog_->FreeNotification(this);
}

void TSpellDlg::SetUpDialog() {
  if (!showGlyphs_) dialog_->RemoveGlyphs();
  dialog_->SetLabelLanguage(labelLanguage_);  // the captions of the style's table
  dialog_->GetFont()->Assign(font_);
  dialog_->ShowAccentPanel(accentIcons_);
  dialog_->SetSuggestionCount(suggestions_);
}

void TSpellDlg::SetDialogType(TDialogTypes style) {
  dialogStyle_ = style;
  // The designer only stores the style; the form itself is created at run time.
  if (GetComponentState().Contains(csDesigning)) return;
  // The owner frees the dialog along with itself, which Notification then sees.
  TComponent* owner = GetOwner() ? GetOwner() : Application;
  switch (style) {
    case dtMSWord: ReplaceDialog(new TMSSpellDlg(owner)); break;
    case dtWordPro96: ReplaceDialog(new TW96SpellDlg(owner)); break;
    default: ReplaceDialog(new TWPSpellDlg(owner)); break;
  }
  SetUpDialog();
}

// ---- Dictionary -----------------------------------------------------------------------------

bool TSpellDlg::LoadDictionary() {
  // Builds the full file name from the parts. With no name set and the path "c:\dict", the result
  // is "C:\DICT\ENGLISH.DCT".
  if (dictionaryName_.empty()) dictionaryName_ = std::string(kLanguageNames[dictionaryType_]) + ".DCT";
  dictionaryName_ = UpperCase(dictionaryName_);
  dictionaryPath_ = UpperCase(dictionaryPath_);
  std::string path = dictionaryPath_;
  // The comparison follows the conversion to upper case, so this special value is recognised in
  // any spelling and stands for the program's own folder.
  if (path == "APPLICATIONPATH") path = ExtractFilePath(ParamStr(0));
  else if (!path.empty()) path = IncludeTrailingBackslash(path);
  mainFile_ = path + dictionaryName_;
  if (!g_dictionary) g_dictionary = new TDictionary;
  bool opened = false;
  try {
    opened = g_dictionary->OpenMainFile(mainFile_);
  } catch (...) {
    delete g_dictionary;
    g_dictionary = nullptr;
    throw;  // "Dictionary Corrupt." reaches the caller
  }
  // A dictionary that could not be opened is removed again, so a non-null pointer after this
  // method means a usable main file.
  if (!opened) {
    delete g_dictionary;
    g_dictionary = nullptr;
    return false;
  }
  // The user dictionary, exclusions and corrections are added only once the main file is open.
  g_dictionary->OpenUserDictionary(userDictionary_);
  if (!exclusionList_.empty()) g_dictionary->OpenExclusionList(exclusionList_);
  if (!autoCorrectList_.empty()) LoadAutoCorrect();
  return true;
}

// Unlike LoadDictionary this reports a missing file to the user. A damaged file raises an
// exception, which passes through.
bool TSpellDlg::OpenDictionary() {
  if (LoadDictionary()) return true;
  ErrorBox("Error opening dictionary " + mainFile_);
  CloseDictionary();
  return false;
}

void TSpellDlg::LoadAutoCorrect() {
  std::string name = autoCorrectList_;
  // The name is tried as it stands first, then in the dictionary folder.
  if (!FileExists(name)) {
    std::string path = dictionaryPath_ == "APPLICATIONPATH" ? ExtractFilePath(ParamStr(0)) : dictionaryPath_;
    if (!path.empty()) path = IncludeTrailingBackslash(path);
    name = path + autoCorrectList_;
    if (!FileExists(name)) {
      ErrorBox(autoCorrectList_ + " file not found.");
      return;
    }
  }
  if (!replaceFrom_) return;
  std::ifstream in(ToSystemPath(name), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so the carriage return of a Windows line end is still there
    // and would become part of the replacement.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    // Both sides of the equals sign must have text. "teh=the" gives the pair "teh" and "the",
    // while "teh=" and "=the" are skipped.
    if (eq == std::string::npos || eq == 0 || eq + 1 >= line.size()) continue;
    // The two lists belong together by index: each addition to one needs the same addition to the
    // other, and neither may be sorted alone.
    replaceFrom_->Add(line.substr(0, eq));
    replaceTo_->Add(line.substr(eq + 1));
  }
}

void TSpellDlg::CloseDictionary() {
  if (dialog_) CloseDialog();
  if (g_dictionary) {
    TDictionary* d = g_dictionary;
    // The shared pointer is cleared before the delete, so SpellDictionary does not hand out an
    // object that is being destroyed.
    g_dictionary = nullptr;
    delete d;
  }
}

void TSpellDlg::CloseDialog() {
  // The other windows are enabled before the dialog is hidden; Windows would otherwise find no
  // enabled window of this program to activate and could bring another program to the front.
  EnableOtherWindows();
  if (dialog_) dialog_->Hide();
}

// Loads the dictionary on demand and shows no message if that fails; every word then counts as
// unknown. The word is expected in the OEM code page.
bool TSpellDlg::IsKnown(const std::string& word) {
  if (!g_dictionary) LoadDictionary();
  return g_dictionary && g_dictionary->IsKnown(word);
}

void TSpellDlg::DisableOtherWindows() {
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
    TCustomForm* form = Screen->GetCustomForms(i);
    // Forms that are already disabled are not recorded, so EnableOtherWindows does not enable a
    // window that something else had disabled.
    if (form == dialog_ || !form->GetEnabled() || !form->GetVisible()) continue;
    form->SetEnabled(false);
    form->FreeNotification(this);
    disabled_.push_back(form);
  }
}

// Clearing the list makes a second call do nothing, which matters because CloseDialog and the
// guard in CheckBuffer may both call it for one check.
void TSpellDlg::EnableOtherWindows() {
  for (TWinControl* w : disabled_) {
    w->SetEnabled(true);
    w->RemoveFreeNotification(this);
  }
  disabled_.clear();
}

void TSpellDlg::ShowDialog() {
  if (!dialog_) SetDialogType(dialogStyle_);
  dialog_->SetLeft((Screen->GetWidth() - dialog_->GetWidth()) / 2);
  // The 10 stands for a line near the top of the screen, so the dialog starts at the bottom.
  if (autoShift_) MoveDialog(10);
  dialog_->Show();
}

// Keeps the dialog away from the line being checked. On a screen 1080 high with a dialog of 300, a
// line at 200 puts its top at 1080 - 300 - 10 = 770, and a line at 800 puts it at 10. A y of 0
// counts as no position and moves nothing.
void TSpellDlg::MoveDialog(int y) {
  if (y == 0 || !dialog_) return;
  const int oldTop = dialog_->GetTop();
  // A line in the upper half sends the dialog down, one in the lower half sends it up.
  const int newTop = y > Screen->GetHeight() / 2 ? 10 : Screen->GetHeight() - dialog_->GetHeight() - 10;
  if (newTop == oldTop) return;
  dialog_->SetTop(newTop);
  POINT p{};
  GetCursorPos(&p);
  // The mouse pointer travels the same distance, so it stays over the button it was on.
  SetCursorPos(p.x, p.y + newTop - oldTop);
}

// ---- The check loop -------------------------------------------------------------------------

int TSpellDlg::CheckBuffer(TAbsBuffer* buffer) {
  const bool wasModified = buffer->GetModified();
  buffer->SetModified(false);
  buffer->SetMarkup(supportHTML_);
  bool changed = false;
  bool nothingReplaced = true;
  if (!OpenDictionary()) return 2;
  // The dialog must exist before DisableOtherWindows runs, which leaves out the form that equals
  // dialog_.
  if (!dialog_) SetDialogType(dialogStyle_);
  const TSpellTexts& texts = kTexts[labelLanguage_];

  controlGone_ = false;
  checked_ = dynamic_cast<TComponent*>(buffer->GetControl());
  // If the control is freed during the check, Notification clears checked_ and sets controlGone_.
  if (checked_) checked_->FreeNotification(this);
  struct TWayOut {  // the windows disabled for ForceModal come back on every way out
    TSpellDlg* self;
    ~TWayOut() {
      // As a destructor this also runs when an exception leaves the loop. checked_ may already be
      // null here if the control has been freed.
      self->EnableOtherWindows();
      if (self->checked_) self->checked_->RemoveFreeNotification(self);
      self->checked_ = nullptr;
      Screen->SetCursor(crDefault);
    }
  } wayOut{this};
  if (forceModal_) DisableOtherWindows();
  ShowDialog();
  // A code left from an earlier check, such as srClose, would otherwise end this one after its
  // first word.
  dialog_->SetResultCode(srNone);
  dialog_->ClearSuggestions();

  bool cancelled = false;
  // To be asked after everything that handles messages, before the buffer or the dialog is used
  // again.
  auto gone = [&] { return controlGone_ || !dialog_ || Application->GetTerminated(); };
  std::string word;
  // The end of the text is an empty word; it passes through the body once without being checked
  // and then ends the loop.
  do {
    ProcessPendingMessages();
    if (gone()) {
      cancelled = true;
      break;
    }
    Screen->SetCursor(crHourGlass);
    if (buffer->GetModified()) {  // the user edited the control meanwhile
      changed = true;
      // The buffer's copy of the text is stale, so it is read anew. Going back to the start of the
      // word keeps the walk from resuming in the middle of a word.
      buffer->FillBuffer();
      buffer->BackToWordStart();
      buffer->SetModified(false);
    }
    word = buffer->GetNextWord();
    if (word.empty() && buffer->GetWordEnd() - buffer->GetWordStart() >= kMaxWordLength) {
      cancelled = true;  // a word too long to be one ends the walk: not a success
      break;
    }
    if (word.size() > static_cast<size_t>(kMaxWordLength)) word.resize(kMaxWordLength);
    // Single characters and words made up only of numbers are accepted without a lookup.
    if (word.size() > 1 && !buffer->GetNumbersOnly() && !g_dictionary->IsKnown(word)) {
      // The buffer and the dictionary work with OEM text, the dialog and the word lists with ANSI,
      // so each crossing converts.
      const std::string ansi = OemToAnsi(word);
      const int autoIndex = replaceFrom_->IndexOf(ansi);
      // A pair from the correction file or from an earlier "replace all" is applied without asking
      // the user.
      if (autoIndex >= 0) {
        buffer->SelectWord();
        buffer->ReplaceWord(AnsiToOem(replaceTo_->Get(autoIndex)));
        changed = true;  // an auto-correction is a change and a replacement
        nothingReplaced = false;
      } else if (skipAll_->IndexOf(Lower(ansi)) >= 0) {
        // skipped always
      } else {
        Screen->SetCursor(crDefault);
        // The control may lie on a hidden notebook page, so its page is turned up before the word
        // is selected.
        if (auto* control = dynamic_cast<TControl*>(buffer->GetControl())) BringControlToFront(control);
        buffer->SelectWord();
        if (!dialog_->GetVisible()) ShowDialog();
        if (autoShift_) MoveDialog(buffer->CaretTop());
        // Gives the checked control and the dialog a chance to repaint before the search for
        // suggestions; the user may also close either of them here.
        ProcessPendingMessages();
        if (gone()) {
          cancelled = true;
          break;
        }
        dialog_->SetMessageLabel(texts.notFound);
        dialog_->SetBadWord(ansi);
        dialog_->SetReplacement(ansi);
        if (autoSuggest_) dialog_->FillSuggestions();
        // FillSuggestions handles messages, so a click meant for the previous word could have set
        // a code. The reset makes the wait begin without an answer.
        dialog_->SetResultCode(srNone);
        dialog_->FocusReplacement();
        // Wait: the application's loop blocks until a message comes; buttons set the code.
        while (!gone() && dialog_->GetResultCode() == srNone && dialog_->GetVisible()) {
          Application->HandleMessage();
          // While the application is active the dialog comes back in front of its windows
          // (the user may have clicked the checked control meanwhile).
          if (!gone() && dialog_->GetResultCode() == srNone && dialog_->GetVisible() && Application->GetActive())
            dialog_->Show();
        }
        if (gone()) {
          cancelled = true;
          break;
        }
        int code = dialog_->GetResultCode();
        // A dialog that was hidden without any code counts as closed.
        if (code == srNone && !dialog_->GetVisible()) code = srClose;
        // Read once before the cases, since some of them clear the field.
        const std::string replacement = dialog_->GetReplacement();
        switch (code) {
          case srClose:
            cancelled = true;
            break;
          case srReplace:
            changed = true;
            nothingReplaced = false;
            if (Lower(replacement) != Lower(ansi)) {
              buffer->ReplaceWord(AnsiToOem(replacement));
              dialog_->SetReplacement("");
            }
            break;
          case srAdd:
            // Asked again because the dictionary may have changed while the loop waited.
            if (g_dictionary->IsKnown(word)) {
              InfoBox("\"" + ansi + "\" already in dictionary.");
            } else if (!confirmAdd_ ||
                       MessageDlg("Add \"" + ansi + "\" to dictionary?", mtConfirmation,
                                  TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes) {
              g_dictionary->AddWord(word);
            }
            // The message boxes above handle messages too, so the dialog may be gone by now.
            if (dialog_) dialog_->FocusReplacement();
            break;
          // Stored in lower case and looked up the same way, so skipping "Foo" also skips "FOO".
          // The check does not empty the list at its end, so the choice holds for later checks by
          // this component.
          case srSkipAll: skipAll_->Add(Lower(ansi)); break;
          case srReplaceAll:
            changed = true;
            nothingReplaced = false;
            if (Lower(replacement) != Lower(ansi)) {
              // Adding the pair is what makes it "all": the next occurrence is found in
              // replaceFrom_ and replaced without a question.
              replaceFrom_->Add(ansi);
              replaceTo_->Add(replacement);
              buffer->ReplaceWord(AnsiToOem(replacement));
            }
            dialog_->SetReplacement("");
            break;
          default: break;  // skip once
        }
        if (cancelled || gone()) {
          cancelled = true;
          break;
        }
        dialog_->ClearSuggestions();
      }
    } else if (!word.empty()) {
      // Accepted words are shown as well, which lets the user follow the progress.
      dialog_->SetMessageLabel(texts.wordFound);
      dialog_->SetBadWord(OemToAnsi(word));
    }
    ProcessPendingMessages();
    // The user can also close the dialog while accepted words are passing by, with no question
    // open.
    if (gone() || dialog_->GetResultCode() == srClose) {
      cancelled = true;
      break;
    }
  } while (!word.empty());

  Screen->SetCursor(crDefault);
  // The loop used the flag for its own purpose, so it is now set to the real state: modified if it
  // was before or if the check changed something.
  if (!controlGone_) buffer->SetModified(changed || wasModified);
  // Saved on cancelling too, so words already added are kept.
  if (g_dictionary) g_dictionary->SaveUserDictionary();
  if (cancelled) {
    CloseDialog();
    return 2;
  }
  const int result = nothingReplaced ? 0 : 1;
  // Within CheckAllFields this is false: the dialog stays open between the fields and there is one
  // message at the end instead of one for each field.
  if (standalone_) {
    InfoBox(nothingReplaced ? texts.noErrors : texts.complete);
    CloseDialog();
  }
  return result;
}

// ---- Controls -------------------------------------------------------------------------------

std::unique_ptr<TAbsBuffer> TSpellDlg::MakeBuffer(TControl* control) {
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) return std::make_unique<TCEBuffer>(edit);
  // Null tells the caller that the control has no text this class can read.
  return nullptr;
}

int TSpellDlg::SpellCheck(TControl* control) {
  auto* edit = dynamic_cast<TCustomEdit*>(control);
  if (!edit) {
    ErrorBox("Error : Unknown control.");
    return 0;
  }
  TEditState state{edit, edit->GetSelStart(), edit->GetSelLength(), edit->GetHideSelection()};
  // The dialog has the focus during the check, and an edit that hides its selection would not show
  // the word in question.
  edit->SetHideSelection(false);
  int result = 2;
  {
    // The inner block destroys the buffer before the selection is restored, so the edit gets its
    // old state back last.
    std::unique_ptr<TAbsBuffer> buffer = MakeBuffer(edit);
    result = CheckBuffer(buffer.get());
  }
  if (!ControlGone()) {  // a control freed during the check is not touched again
    edit->SetSelStart(state.start);
    edit->SetSelLength(state.length);
    edit->SetHideSelection(state.hide);
  }
  return result;
}

bool TSpellDlg::IsCheckable(TComponent* component) { return dynamic_cast<TCustomEdit*>(component) != nullptr; }

void TSpellDlg::EndCheckAll() {
  if (dialog_ && dialog_->GetVisible()) CloseDialog();
}

// Checks the container's checkable components one after another in component order and stops at
// the first cancelled one. The message at the end is left out after a cancel.
int TSpellDlg::CheckAllFields(TComponent* container, bool showMessage) {
  // A missing dictionary is reported once here, before any field is touched.
  if (!OpenDictionary()) return 2;
  standalone_ = false;
  int result = 0;
  bool anyChanged = false;
  try {
    for (int i = 0; i < container->GetComponentCount(); ++i) {
      TComponent* c = container->GetComponents(i);
      if (!IsCheckable(c)) continue;
      result = SpellCheck(dynamic_cast<TControl*>(c));
      if (result == 2) break;
      if (result == 1) anyChanged = true;
    }
  } catch (...) {
    // Without this reset an exception would leave later single checks without their closing
    // message.
    standalone_ = true;
    throw;
  }
  CloseDictionary();
  // The variable holds the last field's result only. With results 1 and then 0 it would be 0, and
  // anyChanged makes it 1.
  if (result == 0 && anyChanged) result = 1;
  if (showMessage) {
    if (result == 0) InfoBox(kTexts[labelLanguage_].noErrors);
    else if (result == 1) InfoBox(kTexts[labelLanguage_].complete);
  }
  EndCheckAll();
  standalone_ = true;
  return result;
}

void TSpellDlg::WordCount(TControl* control, int& words, int& distinct) {
  // Both counts are set first, so a control without a buffer gives zero for each.
  words = distinct = 0;
  if (auto buffer = MakeBuffer(control)) buffer->CountWords(words, distinct);
}

// Goes up from the control and selects the page of each notebook it lies in, so that the word can
// be seen.
void TSpellDlg::BringControlToFront(TControl* control) {
  for (TWinControl* parent = control ? control->GetParent() : nullptr; parent; parent = parent->GetParent()) {
    if (auto* page = dynamic_cast<TTabPage*>(parent)) {
      if (auto* book = dynamic_cast<TTabbedNotebook*>(page->GetParent()))
        for (int i = 0; i < book->GetPages()->GetCount(); ++i)
          if (book->GetPage(i) == page) book->SetPageIndex(i);
    } else if (auto* page = dynamic_cast<TPage*>(parent)) {
      if (auto* book = dynamic_cast<TNotebook*>(page->GetParent()))
        for (int i = 0; i < book->GetPageCount(); ++i)
          if (book->GetPage(i) == page) book->SetPageIndex(i);
    }
    // A visible parent ends the walk, but only after its own page was selected; notebooks further
    // out are not touched.
    if (parent->GetVisible()) break;
  }
}

// Does nothing by itself; CheckAsYouType calls it with the edit, the word and the word's start in
// the text.
void TSpellDlg::UnknownWordTyped(TCustomEdit*, const std::string&, int) {}

// Finds the last word left of the caret and its zero-based start. For "the cat " with the caret at
// 8, the first loop skips the space to 7, the second goes back to 4, and the result is "cat" with
// position 4. With no word there, the result is empty.
std::string TSpellDlg::GetWordBeforeCaret(TCustomEdit* edit, int& position) {
  position = 0;
  const std::string text = edit->GetText();
  const int selStart = edit->GetSelStart(), selLength = edit->GetSelLength();
  const TWordChars& chars = SpellWordChars();
  // The set of word characters is in the OEM code page, so each ANSI character is converted for
  // the test.
  auto isWord = [&](int i) { return chars.Contains(AnsiToOemChar(static_cast<unsigned char>(text[i]))); };
  // Limits the caret to the text's length, so the loops cannot read past its end.
  int i = std::min<int>(selStart, static_cast<int>(text.size()));  // characters left of the caret: i-1 ...
  while (i > 0 && !isWord(i - 1)) --i;
  int end = i;
  while (i > 0 && isWord(i - 1)) --i;
  std::string word = text.substr(i, end - i);
  while (!word.empty() && !isWord(i)) {
    word.erase(0, 1);
    ++i;
  }
  position = i;
  edit->SetSelStart(selStart);
  edit->SetSelLength(selLength);
  return word;
}

void TSpellDlg::CheckAsYouType(TCustomEdit* edit, bool autoCorrect, Word key) {
  // Comes before the key test, so the dictionary and the correction list are loaded at the first
  // key of any kind and not at the first finished word.
  if (!g_dictionary) LoadDictionary();
  // Only Enter (13) and space (32) end a word here.
  if (key != 13 && key != 32) return;
  int position = 0;
  const std::string word = GetWordBeforeCaret(edit, position);
  if (word.empty()) return;
  if (autoCorrect) {
    const int index = replaceFrom_ ? replaceFrom_->IndexOf(word) : -1;
    if (index >= 0) {
      // The caret is remembered as a distance from the end, which a replacement of another length
      // does not change. In "dont go" with the caret at 5 the distance is 2; after "don't" the
      // text has 8 characters and the caret goes to 6.
      const int fromEnd = static_cast<int>(edit->GetText().size()) - edit->GetSelStart();
      edit->SetSelStart(position);
      edit->SetSelLength(static_cast<int>(word.size()));
      edit->SetSelText(replaceTo_->Get(index));
      edit->SetSelStart(static_cast<int>(edit->GetText().size()) - fromEnd);
      edit->SetSelLength(0);
    } else {
      UnknownWordTyped(edit, word, position);
    }
  } else if (!IsKnown(AnsiToOem(word))) {
    UnknownWordTyped(edit, word, position);
  }
}
