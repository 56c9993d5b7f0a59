// TOvcSpellDlg: the spell-check component for the editor pack's controls as well (its editor,
// entry fields and notebook pages); LodrinDlg: the source add-in's component, which always
// uses the narrow TLodrinDlg dialog.
#pragma once
#include <spell/SpellDlg.h>

class TOvcSpellDlg : public TSpellDlg {
  DECLARE_CLASS(TOvcSpellDlg, TSpellDlg)
public:
  explicit TOvcSpellDlg(TComponent* owner) : TSpellDlg(owner) {}
  void BringControlToFront(TControl* control) override;
  int SpellCheck(TControl* control) override;

protected:
  std::unique_ptr<TAbsBuffer> MakeBuffer(TControl* control) override;
  bool IsCheckable(TComponent* component) override;
  void EndCheckAll() override;
};

class LodrinDlg : public TSpellDlg {
  DECLARE_CLASS(LodrinDlg, TSpellDlg)
public:
  explicit LodrinDlg(TComponent* owner);
  void SetDialogType(TDialogTypes style) override;

protected:
  void SetUpDialog() override;
};
