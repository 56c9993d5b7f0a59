// The data navigator and its buttons.
#include <dbctrls/DBNavigator.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/Graphic.h>
#include <vcl/Dialogs.h>

#include <vector>

// Gives a panel of ten buttons that move through a dataset and edit it. A click goes from the
// button to BtnClick, which calls the matching dataset method. The way back runs through the link,
// whose notifications all end in UpdateButtons, where the buttons are enabled to suit the
// dataset's state. PlaceButtons lays out the visible buttons whenever the size or the set of
// buttons changes.
class TNavDataLink : public TDataLink {
public:
  explicit TNavDataLink(TDBNavigator* navigator) : navigator_(navigator) {}

protected:
  void ActiveChanged() override { navigator_->UpdateButtons(); }
  void DataSetChanged() override { navigator_->UpdateButtons(); }
  void DataSetScrolled(Integer) override { navigator_->UpdateButtons(); }
  void EditingChanged() override { navigator_->UpdateButtons(); }

private:
  TDBNavigator* navigator_;
};

namespace {

// Indexed by TNavigateBtn, so the texts must stay in the order of that enumeration, from nbFirst
// to nbRefresh.
const char* const kHints[] = {"First record", "Prior record", "Next record", "Last record", "Insert record",
                              "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};

// The button's picture, drawn in black on a 12 x 12 glyph with a silver background (its lower
// left pixel, so it shows transparent).
void DrawGlyph(TBitmap* glyph, TNavigateBtn index) {
  glyph->SetWidth(12);
  glyph->SetHeight(12);
  TCanvas* c = glyph->GetCanvas();
  c->GetBrush()->SetColor(clSilver);
  c->FillRect(TRect{0, 0, 12, 12});
  c->GetBrush()->SetColor(clBlack);
  c->GetPen()->SetColor(clBlack);
  // The tip lies at half height and the upright side 5 pixels behind it, from y = 1 to 11. For
  // nbFirst the tip is at 4 and the back at 9, just right of the bar.
  auto triangle = [&](int tipX, bool left) {
    const int back = left ? tipX + 5 : tipX - 5;
    c->Polygon(std::vector<TPoint>{{tipX, 6}, {back, 1}, {back, 11}});
  };
  // The shapes all start at x = 1 or further right, so the lower left pixel stays silver. A new
  // shape must leave it free too, or its colour would become the transparent one.
  switch (index) {
    case nbFirst: c->FillRect(TRect{2, 1, 4, 11}); triangle(4, true); break;
    case nbPrior: triangle(4, true); break;
    case nbNext: triangle(8, false); break;
    case nbLast: triangle(7, false); c->FillRect(TRect{8, 1, 10, 11}); break;
    case nbInsert: c->FillRect(TRect{5, 1, 7, 11}); c->FillRect(TRect{1, 5, 11, 7}); break;
    case nbDelete: c->FillRect(TRect{1, 5, 11, 7}); break;
    case nbEdit: c->Polygon(std::vector<TPoint>{{1, 10}, {2, 7}, {8, 1}, {10, 3}, {4, 9}}); break;
    case nbPost: c->Polygon(std::vector<TPoint>{{1, 6}, {3, 4}, {5, 7}, {10, 1}, {11, 3}, {5, 10}}); break;
    case nbCancel: c->Polygon(std::vector<TPoint>{{2, 1}, {6, 5}, {10, 1}, {11, 2}, {7, 6}, {11, 10}, {10, 11},
                                                  {6, 7}, {2, 11}, {1, 10}, {5, 6}, {1, 2}});
      break;
    case nbRefresh: c->Polygon(std::vector<TPoint>{{2, 6}, {6, 1}, {10, 6}, {7, 6}, {7, 11}, {5, 11}, {5, 6}}); break;
  }
}

}  // namespace

// ---- TNavButton ------------------------------------------------------------------------------

IMPLEMENT_CLASS(TNavButton) {}

// The navigator is both owner and parent: as owner it frees the button, as parent it shows it.
TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index)
    : TSpeedButton(navigator), navigator_(navigator), index_(index) {
  TBitmap glyph;
  DrawGlyph(&glyph, index);
  SetGlyph(&glyph);
  SetHint(kHints[index]);
  SetParent(navigator);
}

// The base class goes first, so the button's own click handling is done before the dataset acts.
void TNavButton::Click() {
  TSpeedButton::Click();
  navigator_->BtnClick(index_);
}

// ---- TDBNavigator ----------------------------------------------------------------------------

IMPLEMENT_CLASS(TDBNavigator) {
  Published<&TDBNavigator::GetDataSource, &TDBNavigator::SetDataSource>("DataSource");
  Published<&TDBNavigator::GetVisibleButtons, &TDBNavigator::SetVisibleButtons>(
      "VisibleButtons", TButtonSet{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh});
  Published<&TDBNavigator::GetConfirmDelete, &TDBNavigator::SetConfirmDelete>("ConfirmDelete", true);
}

TDBNavigator::TDBNavigator(TComponent* owner) : TCustomPanel(owner), link_(new TNavDataLink(this)) {
  SetBevelOuter(bvNone);
  SetCaption("");
  // The loop runs over the enumeration, so a button's place in the array equals its TNavigateBtn
  // value; the indexing elsewhere depends on it.
  for (int i = nbFirst; i <= nbRefresh; ++i) buttons_[std::size_t(i)] = new TNavButton(this, TNavigateBtn(i));
  TCustomPanel::SetBounds(GetLeft(), GetTop(), 241, 25);
  PlaceButtons();
  UpdateButtons();
}

TDBNavigator::~TDBNavigator() { delete link_; }

TDataSource* TDBNavigator::GetDataSource() const { return link_->GetDataSource(); }

// Asks the source to announce its destruction, so Notification can drop it. A null source leaves
// every button disabled.
void TDBNavigator::SetDataSource(TDataSource* value) {
  link_->SetDataSource(value);
  if (value) value->FreeNotification(this);
  UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation == opRemove && link_ && component == GetDataSource()) SetDataSource(nullptr);
}

// Hidden buttons are kept, not destroyed, and the others are spread over the width they leave.
void TDBNavigator::SetVisibleButtons(TButtonSet value) {
  visibleButtons_ = value;
  for (int i = nbFirst; i <= nbRefresh; ++i) buttons_[std::size_t(i)]->SetVisible(value.Contains(TNavigateBtn(i)));
  PlaceButtons();
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
  TCustomPanel::SetBounds(left, top, width, height);
  PlaceButtons();
}

// The visible buttons share the width evenly; what is left over goes to the first ones.
void TDBNavigator::PlaceButtons() {
  // The panel can be sized before the constructor has made the buttons; there is nothing to place
  // until then.
  if (!buttons_[0]) return;
  int count = 0;
  for (int i = nbFirst; i <= nbRefresh; ++i)
    if (visibleButtons_.Contains(TNavigateBtn(i))) ++count;
  // Also keeps the division below from dividing by zero.
  if (count == 0) return;
  // At a width of 241 with ten buttons each gets 24 and 1 is left over, so the first is 25 wide
  // and the sum is again 241.
  const int width = GetWidth() / count, extra = GetWidth() % count;
  int x = 0, n = 0;
  for (int i = nbFirst; i <= nbRefresh; ++i) {
    if (!visibleButtons_.Contains(TNavigateBtn(i))) continue;
    const int w = width + (n++ < extra ? 1 : 0);
    buttons_[std::size_t(i)]->SetBounds(x, 0, w, GetHeight());
    x += w;
  }
}

void TDBNavigator::UpdateButtons() {
  if (!buttons_[0]) return;
  // An inactive link counts as no dataset. The flags below are then false, or true for the two
  // ends, and the && in each stops before d is used.
  TDataSet* d = link_->GetActive() ? link_->GetDataSet() : nullptr;
  const bool active = d != nullptr;
  const bool editing = active && (d->GetState() == dsEdit || d->GetState() == dsInsert);
  const bool canModify = active && d->GetCanModify();
  const bool atStart = !active || d->GetBOF(), atEnd = !active || d->GetEOF();
  buttons_[nbFirst]->SetEnabled(active && !atStart);
  buttons_[nbPrior]->SetEnabled(active && !atStart);
  buttons_[nbNext]->SetEnabled(active && !atEnd);
  buttons_[nbLast]->SetEnabled(active && !atEnd);
  buttons_[nbInsert]->SetEnabled(canModify);
  // BOF and EOF both true means an empty dataset, with nothing to delete.
  buttons_[nbDelete]->SetEnabled(canModify && !(d->GetBOF() && d->GetEOF()));
  buttons_[nbEdit]->SetEnabled(canModify && !editing);
  buttons_[nbPost]->SetEnabled(canModify && editing);
  buttons_[nbCancel]->SetEnabled(canModify && editing);
  buttons_[nbRefresh]->SetEnabled(active);
}

void TDBNavigator::BtnClick(TNavigateBtn index) {
  TDataSet* d = link_->GetActive() ? link_->GetDataSet() : nullptr;
  // Checks the button's state again, so a direct call is held to the same limits as a click on the
  // button.
  if (!d || !buttons_[std::size_t(index)]->GetEnabled()) return;
  switch (index) {
    case nbFirst: d->First(); break;
    case nbPrior: d->Prior(); break;
    case nbNext: d->Next(); break;
    case nbLast: d->Last(); break;
    case nbInsert: d->Insert(); break;
    case nbDelete:
      // The dialog opens only if confirmDelete_ is set; otherwise the record goes at once. Cancel
      // is the one answer that keeps it.
      if (!confirmDelete_ || MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) != mrCancel) d->Delete();
      break;
    case nbEdit: d->Edit(); break;
    case nbPost: d->Post(); break;
    case nbCancel: d->Cancel(); break;
    case nbRefresh: d->Refresh(); break;
  }
}
