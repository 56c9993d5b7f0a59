// TSpellDlg: the non-visual spell-check component. It owns the process's dictionary set while
// it checks, one modeless check dialog of the chosen style, a skip-all list and the
// auto-correct pairs, and runs the check loop over a text buffer of an edit control.
// TOvcSpellDlg (spell/OvcSpellDlg.h) extends it to the editor pack's controls; LodrinDlg to
// the source add-in's dialog.
//
// Check results: 0 no word changed, 1 at least one replacement, 2 cancelled.
#pragma once
#include <spell/SpellDialogs.h>

#include <gdi/Graphics.h>

#include <memory>
#include <string>
#include <vector>

class TAbsBuffer;
class TDictionary;
class TStringList;

// The dictionary set the component made (null when none is open).
TDictionary* SpellDictionary();

class TSpellDlg : public TComponent {
  DECLARE_CLASS(TSpellDlg, TComponent)
public:
  explicit TSpellDlg(TComponent* owner);
  ~TSpellDlg() override;

  // ---- Properties
  TAccentSet GetAccentIcons() const { return accentIcons_; }
  void SetAccentIcons(TAccentSet value);
  const std::string& GetAutoCorrectList() const { return autoCorrectList_; }
  void SetAutoCorrectList(const std::string& value) { autoCorrectList_ = value; }
  bool GetAutoShift() const { return autoShift_; }
  void SetAutoShift(bool value) { autoShift_ = value; }
  bool GetAutoSuggest() const { return autoSuggest_; }
  void SetAutoSuggest(bool value) { autoSuggest_ = value; }
  bool GetConfirmAdd() const { return confirmAdd_; }
  void SetConfirmAdd(bool value) { confirmAdd_ = value; }
  TDialogTypes GetDialogStyle() const { return dialogStyle_; }
  void SetDialogStyle(TDialogTypes value) { SetDialogType(value); }
  const std::string& GetDictionaryName() const { return dictionaryName_; }
  void SetDictionaryName(const std::string& value) { dictionaryName_ = value; }
  const std::string& GetDictionaryPath() const { return dictionaryPath_; }
  void SetDictionaryPath(const std::string& value) { dictionaryPath_ = value; }
  TLanguages GetDictionaryType() const { return dictionaryType_; }
  void SetDictionaryType(TLanguages value) { dictionaryType_ = value; }
  const std::string& GetExclusionList() const { return exclusionList_; }
  void SetExclusionList(const std::string& value);
  TFont* GetFont() const { return font_; }
  void SetFont(TFont* value) { font_->Assign(value); }
  bool GetForceModal() const { return forceModal_; }
  void SetForceModal(bool value) { forceModal_ = value; }
  int GetHelpContext() const { return helpContext_; }
  void SetHelpContext(int value);
  TLanguages GetLabelLanguage() const { return labelLanguage_; }
  void SetLabelLanguage(TLanguages value);
  Byte GetSuggestions() const { return suggestions_; }
  void SetSuggestions(Byte value);
  bool GetShowGlyphs() const { return showGlyphs_; }
  void SetShowGlyphs(bool value) { showGlyphs_ = value; }
  bool GetSupportHTML() const { return supportHTML_; }
  void SetSupportHTML(bool value) { supportHTML_ = value; }
  const std::string& GetUserDictionary() const { return userDictionary_; }
  void SetUserDictionary(const std::string& value) { userDictionary_ = value; }

  // ---- Operations
  virtual void SetDialogType(TDialogTypes style);
  virtual void BringControlToFront(TControl* control);
  virtual int SpellCheck(TControl* control);
  virtual int CheckAllFields(TComponent* container, bool showMessage);
  virtual void WordCount(TControl* control, int& words, int& distinct);
  virtual void UnknownWordTyped(TCustomEdit* edit, const std::string& word, int position);
  virtual std::string GetWordBeforeCaret(TCustomEdit* edit, int& position);
  virtual void CheckAsYouType(TCustomEdit* edit, bool autoCorrect, Word key);

  bool LoadDictionary();
  bool OpenDictionary();
  void LoadAutoCorrect();
  void CloseDictionary();
  void CloseDialog();
  bool IsKnown(const std::string& word);
  void ShowDialog();
  void MoveDialog(int y);
  // The check loop over a buffer; the result as above.
  int CheckBuffer(TAbsBuffer* buffer);

  TAbsSpellDialog* GetDialog() const { return dialog_; }
  bool GetStandalone() const { return standalone_; }
  void SetStandalone(bool value) { standalone_ = value; }
  TStringList* GetSkipAllList() const { return skipAll_.get(); }
  TStringList* GetReplaceFrom() const { return replaceFrom_.get(); }
  TStringList* GetReplaceTo() const { return replaceTo_.get(); }
  // The main dictionary's full name as LoadDictionary last built it.
  const std::string& GetMainFileName() const { return mainFile_; }

protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Makes a buffer over a control this component checks; null for other controls.
  virtual std::unique_ptr<TAbsBuffer> MakeBuffer(TControl* control);
  // Whether CheckAllFields checks this component.
  virtual bool IsCheckable(TComponent* component);
  // Hides the dialog at the end of CheckAllFields (TOvcSpellDlg) or closes it.
  virtual void EndCheckAll();
  // Gives a new dialog the component's settings; the style and the add-in variant differ.
  virtual void SetUpDialog();
  void ReplaceDialog(TAbsSpellDialog* dialog);
  // The checked control was freed during the last check.
  bool ControlGone() const { return controlGone_; }

private:
  void DisableOtherWindows();
  void EnableOtherWindows();

  TAccentSet accentIcons_;
  std::string autoCorrectList_;
  bool autoShift_ = false;
  bool autoSuggest_ = true;
  bool confirmAdd_ = true;
  TDialogTypes dialogStyle_ = dtWordPerfect;
  std::string dictionaryName_;
  std::string dictionaryPath_ = "APPLICATIONPATH";
  TLanguages dictionaryType_ = lgEnglish;
  std::string exclusionList_;
  TFont* font_;
  bool forceModal_ = false;
  int helpContext_ = 0;
  TLanguages labelLanguage_ = lgEnglish;
  Byte suggestions_ = 10;
  bool showGlyphs_ = true;
  bool supportHTML_ = false;
  std::string userDictionary_ = "CUSTOM.DIC";

  TAbsSpellDialog* dialog_ = nullptr;
  std::unique_ptr<TStringList> skipAll_, replaceFrom_, replaceTo_;
  std::vector<TWinControl*> disabled_;
  bool standalone_ = true;
  std::string mainFile_;
  TComponent* checked_ = nullptr;  // the control under check (free notification)
  bool controlGone_ = false;
};
