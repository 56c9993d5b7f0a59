// Shared parts of the dialog forms: a list box and a combo box over the window layer's
// classes, the running of a dialog form with the test hook, and small layout helpers.
#pragma once
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

#include <string>
#include <vector>

namespace vcl::dialogs {

// A list box of strings ("LISTBOX"); several may be selected when multiSelect.
class TDlgListBox : public TWinControl {
  DECLARE_CLASS(TDlgListBox, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TDlgListBox(TComponent* owner);
  bool multiSelect = false;
  void Clear();
  void Add(const std::string& s);
  int Count();
  std::string Item(int index);
  int GetItemIndex();
  void SetItemIndex(int index);
  bool Selected(int index);
  int IndexOf(const std::string& s);
  TNotifyEvent OnChange;   // the selection changed
  TNotifyEvent OnChoose;   // an item double-clicked
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  void CNCommand(TWMCommand& message);

private:
  std::vector<std::string> pending_;  // items added before the window exists
  int pendingIndex_ = -1;
};

// A drop-down list ("COMBOBOX", CBS_DROPDOWNLIST).
class TDlgComboBox : public TWinControl {
  DECLARE_CLASS(TDlgComboBox, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TDlgComboBox(TComponent* owner);
  void Add(const std::string& s);
  int Count();
  int GetItemIndex();
  void SetItemIndex(int index);
  TNotifyEvent OnChange;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  void CNCommand(TWMCommand& message);

private:
  std::vector<std::string> pending_;
  int pendingIndex_ = -1;
};

// Shows a dialog form modally, calling the dialog hook once it is up; returns ModalResult.
int RunModal(TCustomForm* form);
// Calls the hook for a modeless dialog once its messages are being handled.
void AnnounceModeless(TCustomForm* form);

// A new dialog form: bsDialog, owned by the application, the caption given.
TForm* NewDialogForm(const std::string& caption);
template <class T>
T* AddControl(TForm* form, TWinControl* parent, const char* name, int x, int y, int w, int h) {
  auto* c = new T(form);
  if (name) c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}
TButton* AddButton(TForm* form, const char* name, const std::string& caption, int x, int y, TModalResult result,
                   bool isDefault, bool isCancel);
// Text extent of s in the form's font (wrapped to maxWidth when > 0).
TSize MeasureText(TForm* form, const std::string& s, int maxWidth);
// The client width a dialog needs for its caption to show whole in the title bar, beside the
// window's icon and its caption buttons.
int CaptionClientWidth(const std::string& caption);

}  // namespace vcl::dialogs
