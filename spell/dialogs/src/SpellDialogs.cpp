// The check dialogs and their two small controls.
#include <spell/SpellDialogs.h>

#include <classes/Published.h>

#include <spell/Dictionary.h>
#include <spell/SpellDlg.h>

#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <gdi/Picture.h>
#include <rtl/CodePage.h>
#include <rtl/MessagePump.h>
#include <rtl/Resources.h>
#include <win/Input.h>
#include <win/Messages.h>

#include <algorithm>
#include <cctype>

// Provides the forms that show a word in question and collect the user's answer. The check loop
// fills a dialog through SetBadWord, SetReplacement and FillSuggestions, then waits until a button
// handler sets resultCode_ or the form is hidden; the handlers here replace no text in the checked
// control themselves. The styles share TAbsSpellDialog, which finds its controls by name and
// tolerates missing ones. Each style's constructor must run InitForm before BindControls, since
// the controls have to exist before they can be found.
IMPLEMENT_CLASS(TEnterEdit) {}
IMPLEMENT_CLASS(TNewListBox) {}

void TEnterEdit::KeyDown(Word& key, TShiftState shift) {
  // Enter moves the focus to the next control, and the key is zeroed so that nothing after this
  // handles it again. KeyPress has to swallow the matching character too, because Windows delivers
  // it as a separate message.
  if (key == VK_RETURN) {
    if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
    key = 0;
    return;
  }
  // Ctrl+Up makes the whole word upper case. Ctrl+Down makes it lower case and then raises the
  // first letter, so "hELLO" becomes "Hello".
  if (shift.Contains(ssCtrl) && (key == VK_UP || key == VK_DOWN)) {
    std::string text = GetText();
    // The cast to unsigned char is needed because accented characters are negative as plain char,
    // which toupper and tolower do not accept.
    for (char& c : text) c = static_cast<char>(key == VK_UP ? std::toupper(static_cast<unsigned char>(c))
                                                            : std::tolower(static_cast<unsigned char>(c)));
    if (key == VK_DOWN && !text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    SetText(text);
    key = 0;
    return;
  }
  TEdit::KeyDown(key, shift);
}

void TEnterEdit::KeyPress(char& key) {
  if (key == '\r') {
    key = 0;  // no beep, no default button: Enter only moves on
    return;
  }
  TEdit::KeyPress(key);
}

void TNewListBox::Click() {
  TListBox::Click();
  // OnChange comes after the inherited click handling, and not for a click that leaves no item
  // selected, so a handler can rely on a valid index.
  if (GetItemIndex() >= 0 && OnChange) OnChange(this);
}

// ---- TAbsSpellDialog ------------------------------------------------------------------------

IMPLEMENT_CLASS(TAbsSpellDialog) {
  // The handlers are registered under their names as text; a renamed method must keep its string
  // in step with the name the forms use.
  PublishedMethod("ReplaceClick", &TAbsSpellDialog::ReplaceClick);
  PublishedMethod("ReplaceAllClick", &TAbsSpellDialog::ReplaceAllClick);
  PublishedMethod("AddClick", &TAbsSpellDialog::AddClick);
  PublishedMethod("SkipOnceClick", &TAbsSpellDialog::SkipOnceClick);
  PublishedMethod("SkipAllClick", &TAbsSpellDialog::SkipAllClick);
  PublishedMethod("CloseClick", &TAbsSpellDialog::CloseClick);
  PublishedMethod("SuggestClick", &TAbsSpellDialog::SuggestClick);
  PublishedMethod("SuggestDblClick", &TAbsSpellDialog::SuggestDblClick);
  PublishedMethod("WordKeyUp", &TAbsSpellDialog::WordKeyUp);
  PublishedMethod("AccentClick", &TAbsSpellDialog::AccentClick);
}

void RegisterSpellDialogClasses() {
  // InitForm creates the controls from their class names, so these classes must be known first.
  // The base constructor calls this, and it therefore runs before the body of any style's
  // constructor.
  RegisterClasses({TEnterEdit::StaticClass(), TNewListBox::StaticClass(), TBitBtn::StaticClass(),
                   TSpeedButton::StaticClass(), TPanel::StaticClass(), TLabel::StaticClass(),
                   TEdit::StaticClass(), TImage::StaticClass(), TButton::StaticClass()});
}

TAbsSpellDialog::TAbsSpellDialog(TComponent* owner) : TForm(owner) { RegisterSpellDialogClasses(); }

// A control that is absent or of another type leaves its pointer null, which is why the other
// methods test each pointer before use. This lets styles with different sets of controls share the
// code.
void TAbsSpellDialog::BindControls() {
  lblFound = dynamic_cast<TLabel*>(FindComponent("lblFound"));
  edtWord = dynamic_cast<TEnterEdit*>(FindComponent("edtWord"));
  lstSuggest = dynamic_cast<TNewListBox*>(FindComponent("lstSuggest"));
  pnlIcons = dynamic_cast<TPanel*>(FindComponent("pnlIcons"));
  btnReplace = dynamic_cast<TButton*>(FindComponent("btnReplace"));
  btnSkipOnce = dynamic_cast<TButton*>(FindComponent("btnSkipOnce"));
  btnSkipAll = dynamic_cast<TButton*>(FindComponent("btnSkipAll"));
  // A click on a suggestion reaches SuggestChange through this event, which copies the item into
  // the replacement field.
  if (lstSuggest) lstSuggest->OnChange = TNotifyEvent(this, &TAbsSpellDialog::SuggestChange);
  LoadGlyphs();
}

namespace {

// The pictures of the dialogs' buttons, by control name (bitmap resources of this library).
const struct {
  const char* control;
  const char* resource;
} kGlyphs[] = {{"btnReplace", "SPELLREPLACE"},     {"btnReplaceAll", "SPELLREPLACEALL"},
               {"btnAdd", "SPELLADD"},             {"btnSkipOnce", "SPELLSKIPONCE"},
               {"btnSkipAll", "SPELLSKIPALL"},     {"btnSuggest", "SPELLSUGGEST"},
               {"btnClose", "SPELLCLOSE"},         {"btnCancel", "SPELLCLOSE"},
               {"btnHelp", "SPELLHELP"},           {"btnOptions", "SPELLOPTIONS"},
               {"btnUndo", "SPELLUNDO"}};  // AutoCorrect's caption fills its button

// Sets the captions of a style's controls from one row of its caption table; a null name
// is a table entry no control shows.
template <std::size_t N>
void ApplyCaptions(TForm* form, const char* const (&controls)[N], const char* const (&captions)[N]) {
  // Controls and captions are paired by index, and the shared N makes the compiler reject tables
  // of different length. For instance, entry 4 of the first style puts "&Replace" on btnReplace. A
  // name the form lacks is passed over.
  for (std::size_t i = 0; i < N; ++i) {
    if (!controls[i]) continue;
    if (auto* c = dynamic_cast<TControl*>(form->FindComponent(controls[i]))) c->SetCaption(captions[i]);
  }
}

// Caption tables, one row per TLanguages value (lgEnglish only). Skip all is "Skip A&lways":
// Alt+A belongs to "&Add".
const char* const kWPControls[10] = {"lblFound",   nullptr,  "lblReplace",  "lblSuggest", "btnReplace",
                                     "btnAdd",     "btnSkipOnce", "btnSkipAll", "btnSuggest", "btnClose"};
// The row is chosen directly by the label language, without a range check, so a new language needs
// its row in all three caption tables before its value may be used.
const char* const kWPCaptions[][10] = {{"Found", "Not Found", "Replace &With", "Sugg&estions", "&Replace", "&Add",
                                        "Skip &Once", "Skip A&lways", "&Suggest", "Close"}};
const char* const kMSControls[15] = {"lblFound",   nullptr,      "lblChange",  "lblSuggest",     "btnReplace",
                                     "btnReplaceAll", "btnAdd",  "btnSkipOnce", "btnSkipAll",   "btnSuggest",
                                     "btnCancel",  "btnAutoCorrect", "btnOptions", "btnUndo",      "btnHelp"};
const char* const kMSCaptions[][15] = {{"In Dictionary:", "Not in Dictionary:", "Change &To:", "Suggestio&ns:",
                                        "&Change", "C&hange All", "&Add", "&Ignore", "I&gnore All", "&Suggest",
                                        "Cancel", "AutoCorrect", "&Options", "&Undo Last", "Help"}};
const char* const kW96Controls[9] = {"lblTitle",   "lblFound",   nullptr,      "btnReplace", "btnReplaceAll",
                                     "btnAdd",     "btnSkipOnce", "btnSkipAll", "btnClose"};
const char* const kW96Captions[][9] = {{"Spell Check", "Word Found:", "Word in Question:", "&Replace", "Replace All",
                                        "&Add", "Skip &Once", "Skip A&lways", "&Done"}};

}  // namespace

void TAbsSpellDialog::LoadGlyphs() {
  for (const auto& g : kGlyphs) {
    // Names from the table that this style does not have, or has as another button type, are
    // skipped.
    auto* button = dynamic_cast<TBitBtn*>(FindComponent(g.control));
    if (!button) continue;
    TBitmap glyph;
    glyph.LoadFromResourceName(HInstance, g.resource);
    button->SetGlyph(&glyph);
  }
  // This button is a TSpeedButton, which the TBitBtn cast above does not match, so it gets its
  // picture separately.
  if (auto* suggest = dynamic_cast<TSpeedButton*>(FindComponent("sbSuggest"))) {
    TBitmap glyph;
    glyph.LoadFromResourceName(HInstance, "SPELLSUGGEST");
    suggest->SetGlyph(&glyph);
  }
}

void TAbsSpellDialog::RemoveGlyphs() {
  for (int i = 0; i < GetComponentCount(); ++i)
    if (auto* button = dynamic_cast<TBitBtn*>(GetComponents(i))) {
      // Assigning an empty bitmap is what takes the picture away. The loop goes through all
      // components of the form rather than the name table, so it also reaches bitmap buttons the
      // table does not list.
      TBitmap empty;
      button->SetGlyph(&empty);
    }
}

void TAbsSpellDialog::SetMessageLabel(const std::string& text) {
  if (lblFound) lblFound->SetCaption(text);
}
void TAbsSpellDialog::SetReplacement(const std::string& text) {
  if (edtWord) edtWord->SetText(text);
}
std::string TAbsSpellDialog::GetReplacement() { return edtWord ? edtWord->GetText() : std::string(); }

// Makes Replace the default button even while the form is hidden, but moves the focus only when
// the form is visible and the field can take it, as focusing a hidden or disabled control raises
// an exception.
void TAbsSpellDialog::FocusReplacement() {
  if (btnReplace) btnReplace->SetDefault(true);
  if (edtWord && GetVisible() && edtWord->CanFocus()) edtWord->SetFocus();
}

void TAbsSpellDialog::EnableSkipButtons() {
  if (btnSkipOnce) btnSkipOnce->SetEnabled(true);
  if (btnSkipAll) btnSkipAll->SetEnabled(true);
}
void TAbsSpellDialog::DisableSkipButtons() {
  if (btnSkipOnce) btnSkipOnce->SetEnabled(false);
  if (btnSkipAll) btnSkipAll->SetEnabled(false);
}

void TAbsSpellDialog::ClearSuggestions() {
  if (lstSuggest) lstSuggest->Clear();
}

// Puts the dictionary's proposals for the current replacement text into the list, and the first of
// them into the edit field. Without a dictionary, or with no proposals, the field keeps its text
// and the list ends up empty.
void TAbsSpellDialog::FillSuggestions() {
  if (!lstSuggest || !edtWord) return;
  TCursor saved = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  // Lets the dialog repaint before the search. Other messages are handled here too, so a button
  // click may set the result code during this call; CheckBuffer resets the code afterwards.
  ProcessPendingMessages();
  lstSuggest->Clear();
  if (TDictionary* dictionary = SpellDictionary()) {
    // The field holds ANSI text while the dictionary is asked in the OEM code page; suggestions_
    // is passed as the limit.
    auto list = dictionary->Suggest(AnsiToOem(edtWord->GetText()), suggestions_);
    lstSuggest->GetItems()->Assign(list.get());
    if (list->GetCount() > 0) edtWord->SetText(list->Get(0));
  }
  if (btnReplace) btnReplace->SetDefault(true);
  Screen->SetCursor(saved);
}

// Sets the code before hiding, so the waiting loop finds srClose whichever of the two it notices
// first.
void TAbsSpellDialog::CloseClick(TObject*) {
  resultCode_ = srClose;
  Hide();
}

void TAbsSpellDialog::DoClose(TCloseAction& action) {
  // Closing by the window frame ends a waiting check as cancelled; the component frees it.
  resultCode_ = srClose;
  // Hiding keeps the form object alive, so the check loop can still read the result code after the
  // window has closed.
  action = caHide;
  TForm::DoClose(action);
}

void TAbsSpellDialog::SuggestChange(TObject*) {
  if (!lstSuggest || !edtWord) return;
  int index = lstSuggest->GetItemIndex();
  if (index >= 0) edtWord->SetText(lstSuggest->GetItems()->Get(index));
}

// Copies the item first, because the check loop reads the replacement text as soon as it sees
// srReplace.
void TAbsSpellDialog::SuggestDblClick(TObject* sender) {
  SuggestChange(sender);
  resultCode_ = srReplace;
}

// Refreshes the list with completions of what has been typed so far. Unlike FillSuggestions it
// leaves the edit field alone, so typing is not overwritten.
void TAbsSpellDialog::WordKeyUp(TObject*, Word& key, TShiftState shift) {
  if (!edtWord || !lstSuggest) return;
  // Key releases with a modifier or mouse button held are ignored, which keeps shortcuts such as
  // Ctrl+Up from starting a lookup.
  if (shift.Contains(ssShift) || shift.Contains(ssAlt) || shift.Contains(ssCtrl) || shift.Contains(ssLeft) ||
      shift.Contains(ssRight) || shift.Contains(ssMiddle))
    return;
  const bool letter = key == 39 || (key >= 48 && key <= 57) || (key >= 65 && key <= 90) ||
                      (key >= 97 && key <= 122) || (key >= 128 && key <= 165);
  if (!letter) return;
  std::string text = edtWord->GetText();
  // The old completions go before the empty test, so deleting the last letter does not leave stale
  // entries behind.
  lstSuggest->Clear();
  if (text.empty()) return;
  if (TDictionary* dictionary = SpellDictionary()) {
    auto list = dictionary->CompleteWord(text, suggestions_);
    lstSuggest->GetItems()->Assign(list.get());
  }
}

void TAbsSpellDialog::AccentClick(TObject* sender) {
  auto* button = dynamic_cast<TSpeedButton*>(sender);
  if (!button || !edtWord) return;
  // The button's caption is the text to insert. It replaces the selected part of the word, or goes
  // in at the caret when nothing is selected.
  edtWord->SetSelText(button->GetCaption());
}

// Moves the accent panel, the label and the list between two layouts. Say the label is at 100 and
// the panel at 115 with height 24: layoutTop_ is 100 and labelGap_ 16. With accents and a
// listHeight of 161, the panel goes to 100, the label to 124 and the list to 140 with height 137.
// Without them the label is at 100 and the list at 116 with height 161.
void TAbsSpellDialog::PlaceSuggestions(TAccentSet accents, int listHeight, TControl* listLabel) {
  if (!lstSuggest || !pnlIcons) return;
  // The design places, taken once: the list right below the panel's top, its label above it.
  if (layoutTop_ < 0) {
    // A negative layoutTop_ means not measured yet. Measuring again on a later call would take the
    // already moved places as the design, and the controls would drift.
    layoutTop_ = listLabel ? listLabel->GetTop() : pnlIcons->GetTop() + 1;
    labelGap_ = listLabel ? pnlIcons->GetTop() + 1 - listLabel->GetTop() : 0;
  }
  const int panelHeight = pnlIcons->GetHeight();
  const bool accentsShown = accents.Contains(acSpanish);
  // The shift is both the distance moved down and the height taken off the list, so the list's
  // bottom edge stays where it is.
  const int shift = accentsShown ? panelHeight : 0;
  // With the accents the panel takes the label's place, and the label and the list move
  // down by the panel's height, the list shorter by as much.
  if (listLabel) {
    pnlIcons->SetTop(layoutTop_);
    listLabel->SetTop(layoutTop_ + shift);
  }
  lstSuggest->SetBounds(lstSuggest->GetLeft(), layoutTop_ + labelGap_ + shift, lstSuggest->GetWidth(),
                        listHeight - shift);
  pnlIcons->SetVisible(accentsShown);
}

// ---- The styles -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TWPSpellDlg) { PublishedMethod("SuggestEnter", &TWPSpellDlg::SuggestEnter); }

// The word in question is shown in a label that belongs to this style alone, so it is looked up
// here and not in BindControls.
TWPSpellDlg::TWPSpellDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  InitForm();
  BindControls();
  lblNotFound = dynamic_cast<TLabel*>(FindComponent("lblNotFound"));
}
void TWPSpellDlg::SetBadWord(const std::string& text) {
  if (lblNotFound) lblNotFound->SetCaption(text);
}
void TWPSpellDlg::ShowAccentPanel(TAccentSet accents) {
  // The list's label sits above the panel, which the list covers when the panel is hidden.
  PlaceSuggestions(accents, 161, dynamic_cast<TControl*>(FindComponent("lblSuggest")));
}
void TWPSpellDlg::ApplyLabelLanguage() { ApplyCaptions(this, kWPControls, kWPCaptions[GetLabelLanguage()]); }

IMPLEMENT_CLASS(TMSSpellDlg) {}

// This style shows the word in question in an edit field rather than a label.
TMSSpellDlg::TMSSpellDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  InitForm();
  BindControls();
  edtCurWord = dynamic_cast<TEdit*>(FindComponent("edtCurWord"));
}
void TMSSpellDlg::SetBadWord(const std::string& text) {
  if (edtCurWord) edtCurWord->SetText(text);
}
void TMSSpellDlg::ShowAccentPanel(TAccentSet accents) {
  PlaceSuggestions(accents, 137, dynamic_cast<TControl*>(FindComponent("lblSuggest")));
}
void TMSSpellDlg::ApplyLabelLanguage() { ApplyCaptions(this, kMSControls, kMSCaptions[GetLabelLanguage()]); }

IMPLEMENT_CLASS(TW96SpellDlg) { PublishedMethod("WordExit", &TW96SpellDlg::WordExit); }

TW96SpellDlg::TW96SpellDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  InitForm();
  BindControls();
}
void TW96SpellDlg::ShowAccentPanel(TAccentSet accents) {
  if (!lstSuggest || !pnlIcons) return;
  // Here the panel and the list share the space without moving: the list is 48 high beside a
  // visible panel and takes over the panel's height when it is hidden, so a panel of 24 gives 72.
  lstSuggest->SetHeight(48);
  pnlIcons->SetVisible(false);
  if (accents.Contains(acSpanish)) pnlIcons->SetVisible(true);
  else lstSuggest->SetHeight(48 + pnlIcons->GetHeight());
}
void TW96SpellDlg::ApplyLabelLanguage() { ApplyCaptions(this, kW96Controls, kW96Captions[GetLabelLanguage()]); }
// Checks the typed word when the focus leaves the field and shows the outcome in the message
// label. Without a dictionary the word counts as in question.
void TW96SpellDlg::WordExit(TObject*) {
  TWinControl* next = GetActiveControl();
  // Leaving for a button means the user has already decided, so the label and the default button
  // stay as they are.
  if (dynamic_cast<TButton*>(next)) return;
  TDictionary* dictionary = SpellDictionary();
  if (dictionary && dictionary->IsKnown(AnsiToOem(GetReplacement()))) {
    SetMessageLabel("Word Found:");
    if (btnReplace) btnReplace->SetDefault(true);
  } else {
    SetMessageLabel("Word in Question:");
  }
}

IMPLEMENT_CLASS(TLodrinDlg) { PublishedMethod("FormResize", &TLodrinDlg::FormResize); }

TLodrinDlg::TLodrinDlg(TComponent* owner) : TAbsSpellDialog(owner) {
  InitForm();
  BindControls();
  edtCurWord = dynamic_cast<TEdit*>(FindComponent("edtCurWord"));
  if (auto* picture = dynamic_cast<TImage*>(FindComponent("imgPicture"))) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance, "LODRINPICTURE");
    bitmap.SetTransparent(true);
    picture->GetPicture()->SetGraphic(&bitmap);
    picture->SetTransparent(true);  // its ground is the bottom-left pixel's colour
    // The control takes the bitmap's own size, so LayOut can centre it by its width.
    picture->SetBounds(picture->GetLeft(), picture->GetTop(), bitmap.GetWidth(), bitmap.GetHeight());
  }
  // Equal minimum and maximum width let the user change only the height, from 380 up to the height
  // of the screen.
  SetMinWidth(197);
  SetMinHeight(380);
  SetMaxWidth(197);
  SetMaxHeight(Screen->GetHeight());
}
void TLodrinDlg::SetBadWord(const std::string& text) {
  if (edtCurWord) edtCurWord->SetText(text);
}
void TLodrinDlg::DoShow() {
  // The layout is done before the inherited handling, so the dialog appears with its controls
  // already in place.
  LayOut();
  TAbsSpellDialog::DoShow();
}
// Fits the controls to the client width and leaves their vertical places alone. The fields keep
// their left edge and end two pixels before the right border; max keeps a narrow window from
// producing a negative width.
void TLodrinDlg::LayOut() {
  const int cw = GetClientWidth();
  for (const char* name : {"edtCurWord", "edtWord", "lstSuggest"})
    if (auto* c = dynamic_cast<TControl*>(FindComponent(name))) c->SetWidth(std::max(0, cw - 2 - c->GetLeft()));
  if (auto* picture = dynamic_cast<TControl*>(FindComponent("imgPicture")))
    picture->SetLeft((cw - picture->GetWidth()) / 2);
  // Two equal columns with a margin of one pixel at each side. With a client width of 189 the
  // column is 93 wide: the left one covers 1 to 93 and the right one starts at 189 - 1 - 93 = 95.
  const int columnWidth = cw / 2 - 1;
  for (const char* name : {"btnSuggest", "btnReplace", "btnSkipOnce", "btnHelp"})
    if (auto* c = dynamic_cast<TControl*>(FindComponent(name))) c->SetBounds(1, c->GetTop(), columnWidth, c->GetHeight());
  for (const char* name : {"btnAdd", "btnReplaceAll", "btnSkipAll", "btnCancel"})
    if (auto* c = dynamic_cast<TControl*>(FindComponent(name)))
      c->SetBounds(cw - 1 - columnWidth, c->GetTop(), columnWidth, c->GetHeight());
}
