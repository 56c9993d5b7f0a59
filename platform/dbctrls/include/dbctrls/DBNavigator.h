// The data navigator: a row of buttons that move a data source's dataset to its first, prior,
// next and last record, insert, delete, edit, post, cancel and refresh it. The buttons follow
// the dataset: moving buttons are disabled at its ends, the editing ones by its state.
#pragma once
#include <db/DB.h>
#include <vcl/Buttons.h>
#include <vcl/StdExtCtrls.h>

#include <array>

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
ENUM_TYPE_INFO(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh)
using TButtonSet = SetOf<TNavigateBtn>;

class TDBNavigator;
class TNavDataLink;

// One button of the navigator; its click is the navigator's BtnClick for its index.
class TNavButton : public TSpeedButton {
  DECLARE_CLASS(TNavButton, TSpeedButton)
public:
  TNavButton(TDBNavigator* navigator, TNavigateBtn index);
  TNavigateBtn GetIndex() const { return index_; }

protected:
  void Click() override;

private:
  TDBNavigator* navigator_;
  TNavigateBtn index_;
};

class TDBNavigator : public TCustomPanel {
  DECLARE_CLASS(TDBNavigator, TCustomPanel)
public:
  explicit TDBNavigator(TComponent* owner);
  ~TDBNavigator() override;

  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* value);
  TButtonSet GetVisibleButtons() const { return visibleButtons_; }
  void SetVisibleButtons(TButtonSet value);
  // Delete asks "Delete record?" first.
  bool GetConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool value) { confirmDelete_ = value; }
  TNavButton* GetButton(TNavigateBtn index) const { return buttons_[std::size_t(index)]; }

  // What a click on a button does; a disabled button does nothing.
  void BtnClick(TNavigateBtn index);
  void Notification(TComponent* component, TOperation operation) override;
  // The buttons share the new width.
  void SetBounds(int left, int top, int width, int height) override;

protected:
  friend class TNavDataLink;
  // The buttons' enabled states from the dataset's position and state.
  void UpdateButtons();
  void PlaceButtons();

private:
  TNavDataLink* link_;
  std::array<TNavButton*, nbRefresh + 1> buttons_{};
  TButtonSet visibleButtons_{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
  bool confirmDelete_ = true;
};
