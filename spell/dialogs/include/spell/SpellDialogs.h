// The check dialogs of the spell-check component: a modeless form that shows the unknown
// word, a replacement field, suggestions and the action buttons. The check loop drives every
// style through TAbsSpellDialog's operations; the buttons only set the dialog's result code,
// which the loop reads while it waits.
//
// Styles (their forms are text form resources of this library): TWPSpellDlg "Spell Checker",
// TMSSpellDlg and TW96SpellDlg "Spelling", and TLodrinDlg "Object Inspector", the source
// add-in's narrow dialog. TEnterEdit is the replacement field, TNewListBox the suggestion list.
#pragma once
#include <classes/SetOf.h>
#include <vcl/Buttons.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <string>

enum TAccents { acSpanish };
ENUM_TYPE_INFO(TAccents, acSpanish)
using TAccentSet = SetOf<TAccents>;
enum TDialogTypes { dtWordPerfect, dtMSWord, dtWordPro96 };
ENUM_TYPE_INFO(TDialogTypes, dtWordPerfect, dtMSWord, dtWordPro96)
enum TLanguages { lgEnglish };
ENUM_TYPE_INFO(TLanguages, lgEnglish)

// Result codes of a dialog.
constexpr int srNone = 0, srClose = 2, srReplace = 20, srAdd = 21, srSkipOnce = 22, srSkipAll = 23,
              srReplaceAll = 24;

// The replacement field: Enter moves to the next control; Ctrl+Up upper-cases the text,
// Ctrl+Down lower-cases it with a capital first letter. All three keys are swallowed.
class TEnterEdit : public TEdit {
  DECLARE_CLASS(TEnterEdit, TEdit)
public:
  explicit TEnterEdit(TComponent* owner) : TEdit(owner) {}

protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
};

// A list box whose OnChange fires after every click that leaves an item selected.
class TNewListBox : public TListBox {
  DECLARE_CLASS(TNewListBox, TListBox)
public:
  explicit TNewListBox(TComponent* owner) : TListBox(owner) {}
  TNotifyEvent OnChange;

protected:
  void Click() override;
};

class TDictionary;

class TAbsSpellDialog : public TForm {
  DECLARE_CLASS(TAbsSpellDialog, TForm)
public:
  explicit TAbsSpellDialog(TComponent* owner);

  int GetSuggestionCount() const { return suggestions_; }
  void SetSuggestionCount(int value) { suggestions_ = value; }
  TLanguages GetLabelLanguage() const { return language_; }
  void SetLabelLanguage(TLanguages value) {
    language_ = value;
    ApplyLabelLanguage();
  }
  int GetResultCode() const { return resultCode_; }
  void SetResultCode(int value) { resultCode_ = value; }

  // Clears the picture of every bitmap button.
  virtual void RemoveGlyphs();
  // Gives the buttons their pictures (bitmap resources of the library).
  void LoadGlyphs();
  virtual void SetMessageLabel(const std::string& text);
  virtual void SetBadWord(const std::string& text) { (void)text; }
  virtual void SetReplacement(const std::string& text);
  virtual std::string GetReplacement();
  virtual void FocusReplacement();
  // The base and TLodrinDlg keep their design captions; the styles take their caption table's row.
  virtual void ApplyLabelLanguage() {}
  virtual void EnableSkipButtons();
  virtual void DisableSkipButtons();
  virtual void ShowAccentPanel(TAccentSet accents) { (void)accents; }
  virtual void ClearSuggestions();
  // Fills the list with the dictionary's suggestions for the replacement text.
  virtual void FillSuggestions();

  // Handlers bound by the form resources.
  void ReplaceClick(TObject*) { resultCode_ = srReplace; }
  void ReplaceAllClick(TObject*) { resultCode_ = srReplaceAll; }
  void AddClick(TObject*) { resultCode_ = srAdd; }
  void SkipOnceClick(TObject*) { resultCode_ = srSkipOnce; }
  void SkipAllClick(TObject*) { resultCode_ = srSkipAll; }
  void CloseClick(TObject*);
  void SuggestClick(TObject*) { FillSuggestions(); }
  void SuggestChange(TObject*);
  void SuggestDblClick(TObject*);
  void WordKeyUp(TObject*, Word& key, TShiftState shift);
  void AccentClick(TObject* sender);

  TLabel* lblFound = nullptr;
  TEnterEdit* edtWord = nullptr;
  TNewListBox* lstSuggest = nullptr;
  TPanel* pnlIcons = nullptr;
  TButton* btnReplace = nullptr;
  TButton* btnSkipOnce = nullptr;
  TButton* btnSkipAll = nullptr;

protected:
  // Finds the named controls common to every style; called after InitForm.
  void BindControls();
  // The accent layout of the two tall styles: the list (listHeight high) and its label at
  // their design places, or, with the accents, below the panel, which takes the label's place.
  void PlaceSuggestions(TAccentSet accents, int listHeight, TControl* listLabel);
  void DoClose(TCloseAction& action) override;

private:
  int suggestions_ = 10;
  TLanguages language_ = lgEnglish;
  int resultCode_ = srNone;
  int layoutTop_ = -1, labelGap_ = 0;  // the accent layout's design places (PlaceSuggestions)
};

class TWPSpellDlg : public TAbsSpellDialog {
  DECLARE_CLASS(TWPSpellDlg, TAbsSpellDialog)
public:
  explicit TWPSpellDlg(TComponent* owner);
  void SetBadWord(const std::string& text) override;
  void ShowAccentPanel(TAccentSet accents) override;
  void ApplyLabelLanguage() override;
  void SuggestEnter(TObject* sender) { SuggestChange(sender); }
  TLabel* lblNotFound = nullptr;
};

class TMSSpellDlg : public TAbsSpellDialog {
  DECLARE_CLASS(TMSSpellDlg, TAbsSpellDialog)
public:
  explicit TMSSpellDlg(TComponent* owner);
  void SetBadWord(const std::string& text) override;
  void ShowAccentPanel(TAccentSet accents) override;
  void ApplyLabelLanguage() override;
  TEdit* edtCurWord = nullptr;
};

class TW96SpellDlg : public TAbsSpellDialog {
  DECLARE_CLASS(TW96SpellDlg, TAbsSpellDialog)
public:
  explicit TW96SpellDlg(TComponent* owner);
  void SetBadWord(const std::string&) override {}
  void ShowAccentPanel(TAccentSet accents) override;
  void ApplyLabelLanguage() override;
  // Leaving the replacement for a control that is not a button: is the replacement known?
  void WordExit(TObject* sender);
};

// The add-in's dialog, shaped like the IDE's object inspector: resizable in height only,
// at most 197 pixels wide.
class TLodrinDlg : public TAbsSpellDialog {
  DECLARE_CLASS(TLodrinDlg, TAbsSpellDialog)
public:
  explicit TLodrinDlg(TComponent* owner);
  void SetBadWord(const std::string& text) override;
  void ShowAccentPanel(TAccentSet) override {}
  void LayOut();
  void FormResize(TObject*) { LayOut(); }
  TEdit* edtCurWord = nullptr;

protected:
  void DoShow() override;
};

// Makes sure the classes the form resources name are registered.
void RegisterSpellDialogClasses();
