// The common dialogs: message dialogs, input boxes, and the open, save, font, colour, find
// and replace dialogs. Each is a real form on the desktop, answered by keys and clicks (on the
// headless desktop a test scripts them; a modal dialog nobody can answer is cancelled).
//
// The controls of the dialog forms have names, so scripts can find them with FindComponent:
// message dialogs "Message", "Image" and the buttons "Yes", "No", "OK", "Cancel", "Abort",
// "Retry", "Ignore", "All", "Help"; input boxes "Prompt", "Edit", "OK", "Cancel"; file dialogs
// "FileNameEdit", "FileList", "FilterCombo", "FolderLabel", "OKButton", "CancelButton"; font
// dialogs "FontList", "StyleList", "SizeEdit", "SizeList", "Underline", "StrikeOut",
// "Sample"; colour dialogs "Palette"; find and replace dialogs "FindEdit", "ReplaceEdit",
// "WholeWord", "MatchCase", "Up", "Down", "FindNext", "Replace", "ReplaceAll", "Cancel".
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/SetOf.h>
#include <rtl/StringList.h>
#include <vcl/Forms.h>

#include <functional>
#include <string>

// ---- Message dialogs ------------------------------------------------------------------------
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
ENUM_TYPE_INFO(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp };
ENUM_TYPE_INFO(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp)
using TMsgDlgButtons = SetOf<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The dialog form (owned by the application; the caller frees it): the caption of the type
// ("Warning", "Error", "Information", "Confirm"; the application's title for mtCustom), its
// icon, the message and the buttons in the order of TMsgDlgBtn. OK (else Yes) is the default
// button, Cancel (else No, else OK) the cancel one.
TForm* CreateMessageDialog(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons);
// Shows the dialog modally (centred, or at x, y when both are >= 0); returns the modal
// result of the button chosen (mrCancel when closed otherwise).
int MessageDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, Longint helpCtx);
int MessageDlgPos(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, Longint helpCtx, int x,
                  int y);
void ShowMessage(const std::string& msg);
void ShowMessagePos(const std::string& msg, int x, int y);
// Asks for a line of text: true (and value changed) when OK was chosen.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// The same with the typed text shown as passwordChar (a password entry; '\0' shows it).
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, char passwordChar);
// The text entered, or defaultValue when cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);

namespace vcl::dialogs {
// Called with every dialog form of this unit once it is shown and active, before its modal
// loop waits for input (tests script their answers here). An empty function removes it.
void SetDialogHook(std::function<void(TCustomForm* dialog)> hook);
}  // namespace vcl::dialogs

// ---- Common dialog base ---------------------------------------------------------------------
class TCommonDialog : public TComponent {
  DECLARE_CLASS(TCommonDialog, TComponent)
public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  virtual bool Execute() = 0;
  bool GetCtl3D() const { return ctl3D_; }
  void SetCtl3D(bool value) { ctl3D_ = value; }
  int GetHelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

protected:
  virtual void DoShow() {
    if (OnShow) OnShow(this);
  }
  virtual void DoClose() {
    if (OnClose) OnClose(this);
  }

private:
  bool ctl3D_ = true;
  int helpContext_ = 0;
};

// ---- Open and save dialogs ------------------------------------------------------------------
enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks
};
ENUM_TYPE_INFO(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
               ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
               ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
               ofOldStyleDialog, ofNoDereferenceLinks)
using TOpenOptions = SetOf<TOpenOption>;

class TOpenDialog : public TCommonDialog {
  DECLARE_CLASS(TOpenDialog, TCommonDialog)
public:
  explicit TOpenDialog(TComponent* owner);
  ~TOpenDialog() override;

  // The dialog lists the folder (InitialDir, else the folder of FileName, else the current
  // folder) through FindFirst, filtered by the chosen filter's masks. OK accepts the name
  // typed or selected: a folder is entered, a mask filters, a name without extension gets
  // DefaultExt; the options decide whether it must exist, may be replaced or created.
  bool Execute() override;

  const std::string& GetDefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& value) { defaultExt_ = value; }
  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& value) { fileName_ = value; }
  // Every file chosen (several with ofAllowMultiSelect), full names.
  TStrings* GetFiles() const { return files_; }
  // "Description|*.ext;*.ex2|Description 2|*.*"
  const std::string& GetFilter() const { return filter_; }
  void SetFilter(const std::string& value) { filter_ = value; }
  // 1-based.
  int GetFilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int value) { filterIndex_ = value; }
  const std::string& GetInitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& value) { initialDir_ = value; }
  TOpenOptions GetOptions() const { return options_; }
  void SetOptions(TOpenOptions value) { options_ = value; }
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }

protected:
  virtual bool IsSave() const { return false; }
  virtual std::string DefaultTitle() const { return "Open"; }

private:
  std::string defaultExt_, fileName_, filter_, initialDir_, title_;
  TStringList* files_;
  int filterIndex_ = 1;
  TOpenOptions options_{ofHideReadOnly};
};

class TSaveDialog : public TOpenDialog {
  DECLARE_CLASS(TSaveDialog, TOpenDialog)
public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
  bool IsSave() const override { return true; }
  std::string DefaultTitle() const override { return "Save As"; }
};

// ---- Font and colour dialogs ----------------------------------------------------------------
enum TFontDialogOption {
  fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, fdNoOEMFonts,
  fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
  fdScalableOnly, fdApplyButton
};
using TFontDialogOptions = SetOf<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
  DECLARE_CLASS(TFontDialog, TCommonDialog)
public:
  explicit TFontDialog(TComponent* owner);
  ~TFontDialog() override;
  // On OK Font takes the face, style, size and effects chosen.
  bool Execute() override;
  TFont* GetFont() const { return font_; }
  void SetFont(TFont* value) { font_->Assign(value); }
  TFontDialogOptions GetOptions() const { return options_; }
  void SetOptions(TFontDialogOptions value) { options_ = value; }
  // Limits of the size with fdLimitSize (0: none).
  int GetMinFontSize() const { return minFontSize_; }
  void SetMinFontSize(int value) { minFontSize_ = value; }
  int GetMaxFontSize() const { return maxFontSize_; }
  void SetMaxFontSize(int value) { maxFontSize_ = value; }

private:
  TFont* font_;
  TFontDialogOptions options_{fdEffects};
  int minFontSize_ = 0, maxFontSize_ = 0;
};

class TColorDialog : public TCommonDialog {
  DECLARE_CLASS(TColorDialog, TCommonDialog)
public:
  explicit TColorDialog(TComponent* owner);
  ~TColorDialog() override;
  // A palette of 48 basic colours; on OK Color is the one picked.
  bool Execute() override;
  TColor GetColor() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  // "ColorA=RRGGBB" .. "ColorP=RRGGBB" lines: shown after the basic colours.
  TStrings* GetCustomColors() const { return customColors_; }
  // The basic colours of the palette, in order.
  static const TColor* BasicColors(int& count);

private:
  TColor color_ = clBlack;
  TStringList* customColors_;
};

// ---- Find and replace dialogs ---------------------------------------------------------------
enum TFindOption {
  frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase, frDisableMatchCase,
  frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord, frShowHelp
};
ENUM_TYPE_INFO(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
               frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord,
               frShowHelp)
using TFindOptions = SetOf<TFindOption>;

class TFindDialog : public TCommonDialog {
  DECLARE_CLASS(TFindDialog, TCommonDialog)
public:
  explicit TFindDialog(TComponent* owner);
  ~TFindDialog() override;
  // Shows the dialog without waiting (modeless); true when it shows. Find Next sets
  // frFindNext and fires OnFind; Cancel hides it.
  bool Execute() override;
  void CloseDialog();
  // The dialog form while it exists (null before the first Execute).
  TForm* GetForm() const { return form_; }
  const std::string& GetFindText() const { return findText_; }
  void SetFindText(const std::string& value);
  TFindOptions GetOptions() const { return options_; }
  void SetOptions(TFindOptions value) { options_ = value; }
  TPoint GetPosition() const { return position_; }
  void SetPosition(TPoint value) { position_ = value; }

  TNotifyEvent OnFind;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  virtual bool IsReplace() const { return false; }
  virtual void Find();
  virtual void Replace(bool all);
  // Reads the form's controls into FindText, ReplaceText and Options.
  virtual void ReadForm();
  void ButtonClick(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  TForm* form_ = nullptr;
  std::string findText_;
  TFindOptions options_{frDown};
  TPoint position_{-1, -1};
};

class TReplaceDialog : public TFindDialog {
  DECLARE_CLASS(TReplaceDialog, TFindDialog)
public:
  explicit TReplaceDialog(TComponent* owner) : TFindDialog(owner) {}
  const std::string& GetReplaceText() const { return replaceText_; }
  void SetReplaceText(const std::string& value);
  // Replace sets frReplace, Replace All frReplaceAll; both fire OnReplace.
  TNotifyEvent OnReplace;

protected:
  bool IsReplace() const override { return true; }
  void Replace(bool all) override;
  void ReadForm() override;

private:
  friend class TFindDialog;
  std::string replaceText_;
};
