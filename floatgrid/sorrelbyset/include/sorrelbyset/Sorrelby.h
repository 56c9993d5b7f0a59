// TSorrelby: the data-aware check box made to stand in a column of a data grid. Its grid
// parent hosts it, shrunk to a 13 by 14 box, in a panel that fills the focused cell; the
// other rows show painted copies. Navigation keys go back to the grid, and a click toggles
// only when the grid allows editing.
#pragma once
#include <dbctrls/DBCtrls.h>
#include <gridfloat/GridSrc.h>

// The check box's grid parent: no resizing, shown in every row, inside a panel.
class TChkGridParent : public TGridParent {
  DECLARE_CLASS(TChkGridParent, TGridParent)
public:
  explicit TChkGridParent(TWinControl* AOwner);
  bool GetShrink() const { return shrink_; }
  // On while attached, the box takes its shrunk size; off restores nothing.
  void SetShrink(bool Value);
  void Attach() override;

  static constexpr int ShrunkWidth = 13;
  static constexpr int ShrunkHeight = 14;

private:
  bool shrink_ = true;
};

class TSorrelby : public TDBCheckBox {
  DECLARE_CLASS(TSorrelby, TDBCheckBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TSorrelby(TComponent* AOwner);
  ~TSorrelby() override;

  TChkGridParent* GetGridParent() const { return gridParent_; }
  // A click notification arrived since the last Escape the box handled itself.
  bool GetClicked() const { return clicked_; }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

protected:
  void CNCommand(TWMCommand& Message);
  void WMKeyDown(TWMKey& Message);
  void WMGetDlgCode(TMessage& Message);

private:
  bool Attached() const { return gridParent_ && gridParent_->GetAttached(); }
  // The grid lets a click change the value: its published Boolean "ReadOnly" (when it has
  // one) is False and its options hold goEditing.
  bool GridAllowsEditing() const;
  TChkGridParent* gridParent_ = nullptr;
  bool clicked_ = false;
};
