// The file-name edit of the Halvern pack: an edit holding a file name, with a button that opens
// the control library's open dialog to choose one.
#pragma once
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

#include <string>

class TButton;

// Before the dialog: the name it starts with may be changed; action false cancels it.
using TBeforeDialogEvent = TEvent<void(TObject* sender, std::string& name, bool& action)>;
// After a confirmed dialog: the chosen name may be changed; action false keeps the old text.
using TAfterDialogEvent = TEvent<void(TObject* sender, std::string& name, bool& action)>;

class TFileNameEdit : public TEdit {
  DECLARE_CLASS(TFileNameEdit, TEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TFileNameEdit(TComponent* owner);

  std::string GetFileName() { return GetText(); }
  void SetFileName(const std::string& value) { SetText(value); }
  const std::string& GetDialogTitle() const { return title_; }
  void SetDialogTitle(const std::string& value) { title_ = value; }
  const std::string& GetFilter() const { return filter_; }
  void SetFilter(const std::string& value) { filter_ = value; }
  int GetFilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int value) { filterIndex_ = value; }
  const std::string& GetDefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& value) { defaultExt_ = value; }
  const std::string& GetInitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& value) { initialDir_ = value; }
  TOpenOptions GetDialogOptions() const { return options_; }
  void SetDialogOptions(TOpenOptions value) { options_ = value; }
  TButton* GetButton() const { return button_; }

  // Opens the dialog as the button does; true when a file was chosen.
  bool DoClick();

  TBeforeDialogEvent OnBeforeDialog;
  TAfterDialogEvent OnAfterDialog;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void SetBounds(int left, int top, int width, int height) override;

protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void CMEnabledChanged(TMessage& message);

private:
  void ButtonClick(TObject* sender);
  void SetEditRect();
  TButton* button_;
  std::string title_, filter_, defaultExt_, initialDir_;
  int filterIndex_ = 1;
  TOpenOptions options_{ofHideReadOnly};
};
