// The single-field data-aware controls.
#include <dbctrls/DBCtrls.h>

#include <classes/Published.h>
#include <gdi/Gdi.h>
#include <gdi/Graphic.h>
#include <gdi/Picture.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>
#include <vcl/ControlMessages.h>
#include <win/Windows.h>

#include <memory>

// Binds an edit, a label, a check box, a memo and an image to one field of a dataset through a
// field link that each control creates and frees itself. Data comes in through DataChange, which
// shows the field's value, and goes back through UpdateData, which writes the control's value to
// the field. Before a user's change the link is asked for edit mode, and afterwards it is told of
// the change; leaving an editable control calls UpdateRecord. The painting code also serves copies
// for other records, reading the field afresh instead of the control's own contents.
IMPLEMENT_CLASS(TDBEdit) {
  Published<&TDBEdit::GetDataField, &TDBEdit::SetDataField>("DataField");
  Published<&TDBEdit::GetDataSource, &TDBEdit::SetDataSource>("DataSource");
  Published<&TDBEdit::GetReadOnly, &TDBEdit::SetReadOnly>("ReadOnly", false);
}
IMPLEMENT_CLASS(TDBText) {
  Published<&TDBText::GetDataField, &TDBText::SetDataField>("DataField");
  Published<&TDBText::GetDataSource, &TDBText::SetDataSource>("DataSource");
}
IMPLEMENT_CLASS(TDBCheckBox) {
  Published<&TDBCheckBox::GetDataField, &TDBCheckBox::SetDataField>("DataField");
  Published<&TDBCheckBox::GetDataSource, &TDBCheckBox::SetDataSource>("DataSource");
  Published<&TDBCheckBox::GetReadOnly, &TDBCheckBox::SetReadOnly>("ReadOnly", false);
  Published<&TDBCheckBox::GetValueChecked, &TDBCheckBox::SetValueChecked>("ValueChecked");
  Published<&TDBCheckBox::GetValueUnchecked, &TDBCheckBox::SetValueUnchecked>("ValueUnchecked");
}
IMPLEMENT_CLASS(TDBMemo) {
  Published<&TDBMemo::GetAutoDisplay, &TDBMemo::SetAutoDisplay>("AutoDisplay", true);
  Published<&TDBMemo::GetDataField, &TDBMemo::SetDataField>("DataField");
  Published<&TDBMemo::GetDataSource, &TDBMemo::SetDataSource>("DataSource");
  Published<&TDBMemo::GetReadOnly, &TDBMemo::SetReadOnly>("ReadOnly", false);
}
IMPLEMENT_CLASS(TDBImage) {
  Published<&TDBImage::GetAutoDisplay, &TDBImage::SetAutoDisplay>("AutoDisplay", true);
  Published<&TDBImage::GetCenter, &TDBImage::SetCenter>("Center", true);
  Published<&TDBImage::GetDataField, &TDBImage::SetDataField>("DataField");
  Published<&TDBImage::GetDataSource, &TDBImage::SetDataSource>("DataSource");
  Published<&TDBImage::GetReadOnly, &TDBImage::SetReadOnly>("ReadOnly", false);
  Published<&TDBImage::GetQuickDraw, &TDBImage::SetQuickDraw>("QuickDraw", true);
  Published<&TDBImage::GetStretch, &TDBImage::SetStretch>("Stretch", false);
}

// CM_ENTER is mapped here alone, because only the edit swaps formatted text for editable text on
// entry. The label has no CM_EXIT either, since it never writes to its field.
BEGIN_MESSAGE_MAP(TDBEdit)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP
BEGIN_MESSAGE_MAP(TDBText)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP
BEGIN_MESSAGE_MAP(TDBCheckBox)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP
BEGIN_MESSAGE_MAP(TDBMemo)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP
BEGIN_MESSAGE_MAP(TDBImage)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
END_MESSAGE_MAP

namespace {
// Points a control's field link at the control and its handlers (null for those it has not).
template <class C>
void WireFieldLink(TFieldDataLink* link, C* control, void (C::*dataChange)(TObject*),
                   void (C::*updateData)(TObject*) = nullptr, void (C::*editingChange)(TObject*) = nullptr,
                   void (C::*activeChange)(TObject*) = nullptr) {
  link->SetControl(control);
  // This handler is assigned without a test, so a control must always supply one; the others stay
  // unset when no method is passed.
  link->OnDataChange = {control, dataChange};
  if (updateData) link->OnUpdateData = {control, updateData};
  if (editingChange) link->OnEditingChange = {control, editingChange};
  if (activeChange) link->OnActiveChange = {control, activeChange};
}

// Frees a control's field link; it calls back into the control no more on its way out.
void FreeFieldLink(TFieldDataLink*& link) {
  // The handlers go first because deleting the link may still report changes, and by then the
  // control is being destroyed. The pointer is passed by reference so that the control's own
  // member ends up null, which is what the null tests on dataLink_ look for.
  link->OnDataChange = nullptr;
  link->OnEditingChange = nullptr;
  link->OnUpdateData = nullptr;
  link->OnActiveChange = nullptr;
  delete link;
  link = nullptr;
}

// Links a control's data source and asks to hear when the source goes away.
void LinkSource(TComponent* control, TFieldDataLink* link, TDataSource* value) {
  link->SetDataSource(value);
  // Without this request the control might not hear of the source's removal, and the link would
  // keep a dangling pointer. DropSource is the other half of the arrangement.
  if (value) value->FreeNotification(control);
}
void DropSource(TFieldDataLink* link, TComponent* component, TOperation operation) {
  // Notifications arrive for other components too, so only the removal of the very source in use
  // detaches the link.
  if (operation == opRemove && link && component == link->GetDataSource()) link->SetDataSource(nullptr);
}
// The leading item of a ';'-separated list.
std::string FirstItem(const std::string& list) {
  // For "Yes;Y" this gives "Yes". A list without a separator is returned whole, and in both cases
  // the outer blanks are trimmed.
  auto p = list.find(';');
  return Trim(p == std::string::npos ? list : list.substr(0, p));
}
// Compares without regard to case and ignores blanks around the items. With the list "Yes; Y" and
// the text "y", the first pass tests "Yes" and finds the separator at 3, then the second starts at
// 4, trims " Y" to "Y" and matches.
bool InList(const std::string& list, const std::string& text) {
  std::size_t start = 0;
  // The bound includes size() so that an empty list, or the end of a list after a trailing
  // separator, still counts as one empty item. An empty text therefore matches such a list.
  while (start <= list.size()) {
    auto p = list.find(';', start);
    std::string item = Trim(list.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (AnsiCompareText(item, text) == 0) return true;
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return false;
}

// Paints a copy of an edit or memo window showing text instead of its own, as the window
// paints itself (colours, font, margins, tabs, wrapping, password character).
void PaintEditCopy(TWinControl* control, HDC dc, const std::string& text, TAlignment alignment) {
  CTLCOPY copy;
  // The structure only borrows the characters, so text must outlive the Perform call below; the
  // length is passed separately.
  copy.text = text.data();
  copy.length = int(text.size());
  copy.align = alignment == taRightJustify ? ES_RIGHT : alignment == taCenter ? ES_CENTER : ES_LEFT;
  control->Perform(WM_CTLPAINTCOPY, WPARAM(dc), LPARAM(&copy));
}

// A bitmap read from a graphic (blob) field; null for another kind of field or a null value.
// Throws for data that is no readable bitmap.
std::unique_ptr<TBitmap> FieldBitmap(TField* field) {
  auto* blob = dynamic_cast<TBlobField*>(field);
  if (!blob || blob->IsNull()) return nullptr;
  TMemoryStream data;
  blob->SaveToStream(&data);
  data.SetPosition(0);
  // A blob may carry an 8-byte header before the bitmap. If the header is recognised, the stream
  // stays at position 8 and loading begins behind it; otherwise it goes back to 0, as those bytes
  // belong to the bitmap. Shorter data is not probed and is read from the start.
  if (data.GetSize() >= 8) {
    Byte header[8];
    data.ReadBuffer(header, 8);
    if (!IsGraphicHeader(header, data.GetSize())) data.SetPosition(0);
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(&data);
  return bitmap;
}

// Assigning a blob field to a picture: the field's bitmap, or an empty picture for a null
// field. Data that is no readable bitmap raises the bitmap's error.
bool AssignBlobToPicture(TBlobField* field, TPersistent* dest) {
  // Returning false says that this assigner does not handle the destination; true is returned also
  // for a null field, which empties the picture.
  auto* picture = dynamic_cast<TPicture*>(dest);
  if (!picture) return false;
  std::unique_ptr<TBitmap> bitmap = FieldBitmap(field);
  // The local bitmap is destroyed when this function returns, so the picture must not depend on
  // this pointer afterwards.
  picture->SetGraphic(bitmap.get());
  return true;
}
// The comma expression exists for its side effect: initialising this constant registers the
// assigner during static initialisation, with no call needed from elsewhere.
const bool kBlobToPicture = (TBlobField::AddAssigner(&AssignBlobToPicture), true);
}  // namespace

// The fields are assembled low byte first, so the result does not depend on the machine's byte
// order. The stored size must equal exactly what follows the header: a blob of 1008 bytes passes
// only with a size of 1000, stored as E8 03 00 00. The bytes are widened to unsigned before
// shifting, so a high top byte cannot turn the size negative.
bool IsGraphicHeader(const Byte header[8], Int64 blobSize) {
  const unsigned count = header[0] | (header[1] << 8);
  const unsigned type = header[2] | (header[3] << 8);
  const std::uint32_t size = std::uint32_t(header[4]) | (std::uint32_t(header[5]) << 8) |
                             (std::uint32_t(header[6]) << 16) | (std::uint32_t(header[7]) << 24);
  return count == 1 && type == 0x0100 && blobSize >= 8 && Int64(size) == blobSize - 8;
}

// ---- TDBEdit --------------------------------------------------------------------------------
TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner), dataLink_(new TFieldDataLink) {
  WireFieldLink(dataLink_, this, &TDBEdit::DataChange, &TDBEdit::UpdateData, &TDBEdit::EditingChange,
                &TDBEdit::ActiveChange);
  UpdateReadOnly();
}

TDBEdit::~TDBEdit() {
  FreeFieldLink(dataLink_);
}

void TDBEdit::SetDataSource(TDataSource* value) { LinkSource(this, dataLink_, value); }

void TDBEdit::Notification(TComponent* component, TOperation operation) {
  TCustomMaskEdit::Notification(component, operation);
  DropSource(dataLink_, component, operation);
}

// The link holds the ReadOnly setting; the window's own read-only state is derived from it and
// from the field, so both must be brought into step here.
void TDBEdit::SetReadOnly(bool value) {
  dataLink_->SetReadOnly(value);
  UpdateReadOnly();
}

// An edit without a field is read-only. The call names the base class on purpose:
// TDBEdit::SetReadOnly would change the link's setting and call back into this method without end.
void TDBEdit::UpdateReadOnly() {
  bool canModify = dataLink_ && dataLink_->GetField() && dataLink_->CanModify();
  TCustomEdit::SetReadOnly(!canModify);
}

void TDBEdit::ActiveChange(TObject*) { UpdateReadOnly(); }

void TDBEdit::DataChange(TObject*) {
  TField* field = dataLink_->GetField();
  UpdateReadOnly();
  if (field) {
    // The mask is set first because IsMasked decides below whether a length limit applies, and
    // because the text has to be set under the new field's mask.
    SetEditMask(field->GetEditMask());
    // A string field of size 20 limits typing to 20 characters. For another type the limit goes
    // back to 0, so that one left by an earlier field does not linger.
    if (field->GetDataType() == ftString && !IsMasked()) SetMaxLength(field->GetSize());
    else if (!IsMasked()) SetMaxLength(0);
    // The focused edit gets the unformatted text because that is what the user changes and
    // UpdateData hands back to the field. A field that can't be modified keeps its formatted text
    // even with the focus.
    if (focused_ && dataLink_->CanModify()) SetText(field->GetEditText());
    else SetText(field->GetDisplayText());
  } else {
    SetEditMask("");
    SetText(GetComponentState().Contains(csDesigning) ? GetName() : "");
  }
  // Text loaded from the field is not a user's change, so the flag is cleared after the last
  // SetText.
  SetModified(false);
}

void TDBEdit::EditingChange(TObject*) { UpdateReadOnly(); }

void TDBEdit::UpdateData(TObject*) {
  // Validation comes before the field is touched: if it throws, the field keeps its value and
  // CMExit holds the focus here.
  ValidateEdit();
  if (TField* field = dataLink_->GetField()) field->SetText(GetText());
}

void TDBEdit::Change() {
  if (dataLink_) dataLink_->Modified();
  TCustomMaskEdit::Change();
}

bool TDBEdit::EditCanModify() { return dataLink_->Edit(); }

// The selection is made last so that it covers the text restored by the link.
void TDBEdit::Reset() {
  dataLink_->Reset();
  SelectAll();
}

void TDBEdit::KeyDown(Word& key, TShiftState shift) {
  TCustomMaskEdit::KeyDown(key, shift);
  // Delete and Shift+Insert change the text without passing through KeyPress as ordinary
  // characters, so edit mode is requested here. If it is refused, zeroing the key stops the
  // change. The inherited call runs first, so a key it has altered is judged in its altered form.
  if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) {
    if (!dataLink_->Edit()) key = 0;
  }
}

void TDBEdit::KeyPress(char& key) {
  TCustomMaskEdit::KeyPress(key);
  // The inherited handling may already have consumed the key.
  if (key == 0) return;
  TField* field = dataLink_->GetField();
  // The cast matters where char is signed: characters from 128 up would be negative and slip past
  // the test. Control characters are not offered to the field, so Backspace is not rejected as
  // invalid input.
  if (Byte(key) >= 32 && field && !field->IsValidChar(key)) {
    MessageBeep(0);
    key = 0;
    return;
  }
  if (key == '\x1b') {
    Reset();
    key = 0;
    return;
  }
  // Only keys that can alter the text start an edit; other control characters pass on without
  // changing the dataset's state.
  if (Byte(key) >= 32 || key == '\b' || key == 0x16 || key == 0x18) {
    if (!dataLink_->Edit()) key = 0;
  }
}

void TDBEdit::CMEnter(TMessage& message) {
  // Set before DataChange, which reads the flag to choose between the two forms of the text.
  focused_ = true;
  // Entering shows the edit text (unformatted) of the field.
  if (dataLink_->GetField() && dataLink_->CanModify()) DataChange(this);
  INHERITED_MESSAGE(message);
}

void TDBEdit::CMExit(TMessage& message) {
  try {
    // A value that the field or the mask rejects throws here. The text is then selected, the focus
    // is taken back and the error travels on, with focused_ still true, so the user goes on
    // correcting the unformatted text.
    dataLink_->UpdateRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  focused_ = false;
  INHERITED_MESSAGE(message);
  // Leaving shows the display text again.
  if (dataLink_->GetField()) {
    // If the link still counts the text as modified, reloading would overwrite input that has not
    // reached the field, so it is left alone.
    bool modified = dataLink_->GetModified();
    if (!modified) DataChange(this);
  }
}

// Hands out the link as a borrowed pointer; the control remains its owner and deletes it in the
// destructor.
void TDBEdit::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

void TDBEdit::WMPaint(TWMPaint& message) {
  TField* field = dataLink_->GetField();
  // The special path needs all three: the paint-copy state, a field, and a device context supplied
  // with the message. An ordinary repaint fails the first test and is left to the inherited code.
  if (!controlState_.Contains(csPaintCopy) || !field || !message.DC()) {
    INHERITED_MESSAGE(message);
    return;
  }
  // A copy for the link's active record: that record's display text, never the edit's own.
  PaintEditCopy(this, message.DC(), field->GetDisplayText(), field->GetAlignment());
  message.Result = 0;
}

// ---- TDBText --------------------------------------------------------------------------------
TDBText::TDBText(TComponent* owner) : TCustomLabel(owner), dataLink_(new TFieldDataLink) {
  controlStyle_.Include(csReplicatable);
  SetAutoSize(false);
  // Field data may contain '&', which should appear as itself instead of underlining the next
  // character.
  SetShowAccelChar(false);
  WireFieldLink(dataLink_, this, &TDBText::DataChange);
}

TDBText::~TDBText() {
  FreeFieldLink(dataLink_);
}

void TDBText::SetDataSource(TDataSource* value) { LinkSource(this, dataLink_, value); }

void TDBText::Notification(TComponent* component, TOperation operation) {
  TCustomLabel::Notification(component, operation);
  DropSource(dataLink_, component, operation);
}

// Without a field the label shows its name in the designer and nothing at run time.
std::string TDBText::FieldText() {
  if (TField* field = dataLink_->GetField()) return field->GetDisplayText();
  return GetComponentState().Contains(csDesigning) ? GetName() : "";
}

// The field is read at the time of the call instead of the stored caption, so a call made while
// another record is active returns that record's text.
std::string TDBText::GetLabelText() { return dataLink_ ? FieldText() : TCustomLabel::GetLabelText(); }

void TDBText::DataChange(TObject*) { SetCaption(FieldText()); }

void TDBText::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

// ---- TDBCheckBox ----------------------------------------------------------------------------
TDBCheckBox::TDBCheckBox(TComponent* owner) : TCustomCheckBox(owner), dataLink_(new TFieldDataLink) {
  SetState(cbUnchecked);
  WireFieldLink(dataLink_, this, &TDBCheckBox::DataChange, &TDBCheckBox::UpdateData);
}

TDBCheckBox::~TDBCheckBox() {
  FreeFieldLink(dataLink_);
}

void TDBCheckBox::SetDataSource(TDataSource* value) { LinkSource(this, dataLink_, value); }

void TDBCheckBox::Notification(TComponent* component, TOperation operation) {
  TCustomCheckBox::Notification(component, operation);
  DropSource(dataLink_, component, operation);
}

void TDBCheckBox::SetValueChecked(const std::string& value) {
  valueChecked_ = value;
  // The same field value may match differently under the new list, so the box is worked out again
  // at once.
  DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const std::string& value) {
  valueUnchecked_ = value;
  DataChange(this);
}

// A null value, or a text found in neither list, gives the grayed state. Boolean fields bypass the
// lists. The checked list is searched first and so wins when a text stands in both; with "Yes" and
// "No" as lists, "Maybe" comes out grayed.
TCheckBoxState TDBCheckBox::FieldState() {
  TField* field = dataLink_->GetField();
  if (!field || field->IsNull()) return cbGrayed;
  if (field->GetDataType() == ftBoolean) return field->GetAsBoolean() ? cbChecked : cbUnchecked;
  std::string text = field->GetText();
  if (InList(valueChecked_, text)) return cbChecked;
  if (InList(valueUnchecked_, text)) return cbUnchecked;
  return cbGrayed;
}

void TDBCheckBox::DataChange(TObject*) {
  if (!dataLink_) return;
  // With no field the box is unchecked, although FieldState alone would answer grayed, which is
  // kept for null or unmatched values.
  SetState(dataLink_->GetField() ? FieldState() : cbUnchecked);
}

void TDBCheckBox::Toggle() {
  // Edit mode is needed before the state changes: if it is refused, the box stays as it was and
  // nothing is marked as modified.
  if (dataLink_->Edit()) {
    TCustomCheckBox::Toggle();
    dataLink_->Modified();
  }
}

void TDBCheckBox::UpdateData(TObject*) {
  TField* field = dataLink_->GetField();
  if (!field) return;
  // Grayed stands for null on the way back as well, mirroring FieldState.
  if (GetState() == cbGrayed) {
    field->Clear();
  } else if (field->GetDataType() == ftBoolean) {
    field->SetAsBoolean(GetChecked());
  } else {
    // Only the first item of a list is ever written: with "Yes;Y", checking the box stores "Yes".
    // A list whose first item is empty, such as ";N", stores null.
    std::string text = FirstItem(GetChecked() ? valueChecked_ : valueUnchecked_);
    if (text.empty()) field->Clear();
    else field->SetText(text);
  }
}

void TDBCheckBox::CMExit(TMessage& message) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    // Taking the focus back keeps the user at the rejected value; the error is rethrown so that it
    // is still reported.
    if (CanFocus()) SetFocus();
    throw;
  }
  INHERITED_MESSAGE(message);
}

void TDBCheckBox::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

void TDBCheckBox::WMPaint(TWMPaint& message) {
  if (!controlState_.Contains(csPaintCopy) || !dataLink_->GetField() || !message.DC()) {
    INHERITED_MESSAGE(message);
    return;
  }
  // A copy for the link's active record: the box in that record's state, never focused.
  CTLCOPY copy;
  // The state comes from the field and not from GetState(), which describes the control's own
  // record.
  const TCheckBoxState state = FieldState();
  copy.check = state == cbChecked ? BST_CHECKED : state == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
  Perform(WM_CTLPAINTCOPY, WPARAM(message.DC()), LPARAM(&copy));
  message.Result = 0;
}

// ---- TDBMemo --------------------------------------------------------------------------------
TDBMemo::TDBMemo(TComponent* owner) : TCustomMemo(owner), dataLink_(new TFieldDataLink) {
  WireFieldLink(dataLink_, this, &TDBMemo::DataChange, &TDBMemo::UpdateData, &TDBMemo::EditingChange);
  // The memo starts read-only, as no text has been loaded.
  UpdateReadOnly();
}

TDBMemo::~TDBMemo() {
  FreeFieldLink(dataLink_);
}

void TDBMemo::SetDataSource(TDataSource* value) { LinkSource(this, dataLink_, value); }

void TDBMemo::Notification(TComponent* component, TOperation operation) {
  TCustomMemo::Notification(component, operation);
  DropSource(dataLink_, component, operation);
}

void TDBMemo::SetReadOnly(bool value) {
  dataLink_->SetReadOnly(value);
  UpdateReadOnly();
}

// Until the value is loaded the window may hold only the field's label in parentheses, so typing
// must stay blocked even when the field itself can be modified.
void TDBMemo::UpdateReadOnly() {
  bool canModify = dataLink_ && dataLink_->GetField() && dataLink_->CanModify() && memoLoaded_;
  TCustomEdit::SetReadOnly(!canModify);
}

void TDBMemo::SetAutoDisplay(bool value) {
  if (autoDisplay_ == value) return;
  autoDisplay_ = value;
  // Switching the property on loads the current value at once; switching it off leaves a loaded
  // text in place until the next data change.
  if (value) LoadMemo();
}

void TDBMemo::LoadMemo() {
  TField* field = dataLink_->GetField();
  if (memoLoaded_ || !field) return;
  // Setting the text can run Change(), and this flag keeps that from being reported to the link as
  // a user's edit. It must be cleared on the error path too, or later typing would go unreported.
  loading_ = true;
  try {
    SetText(field->GetAsString());
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  // The flag is raised only after the text has arrived, so a failed load can be tried again.
  // UpdateReadOnly comes after it because it reads the flag.
  memoLoaded_ = true;
  SetModified(false);
  UpdateReadOnly();
}

void TDBMemo::DataChange(TObject*) {
  TField* field = dataLink_->GetField();
  memoLoaded_ = false;
  if (field && (autoDisplay_ || (dataLink_->GetEditing() && memoLoaded_))) {
    LoadMemo();
  } else {
    loading_ = true;
    SetText(field ? "(" + field->GetDisplayLabel() + ")" : (GetComponentState().Contains(csDesigning) ? GetName() : ""));
    loading_ = false;
    SetModified(false);
    UpdateReadOnly();
  }
}

void TDBMemo::EditingChange(TObject*) { UpdateReadOnly(); }

void TDBMemo::UpdateData(TObject*) {
  if (TField* field = dataLink_->GetField(); field && memoLoaded_) field->SetAsString(GetText());
}

void TDBMemo::Change() {
  if (dataLink_ && !loading_ && memoLoaded_) dataLink_->Modified();
  TCustomMemo::Change();
}

void TDBMemo::KeyDown(Word& key, TShiftState shift) {
  TCustomMemo::KeyDown(key, shift);
  // An unloaded memo is read-only, so no edit mode is requested for it.
  if (memoLoaded_ && (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift)))) {
    if (!dataLink_->Edit()) key = 0;
  }
}

void TDBMemo::KeyPress(char& key) {
  TCustomMemo::KeyPress(key);
  if (key == 0) return;
  // While the value is not loaded, Enter loads it and other characters are dropped. The Enter
  // itself is swallowed too, so it adds no line break to the text just loaded.
  if (!memoLoaded_) {
    if (key == '\r') LoadMemo();
    key = 0;
    return;
  }
  if (key == '\x1b') {
    dataLink_->Reset();
    key = 0;
    return;
  }
  // Unlike the edit, Enter and Tab count as changes here, because they can become part of the
  // text.
  if (Byte(key) >= 32 || key == '\b' || key == '\r' || key == '\t' || key == 0x16 || key == 0x18) {
    if (!dataLink_->Edit()) key = 0;
  }
}

void TDBMemo::DblClick() {
  // The double-click that loads the value is used up by that; the inherited handling sees only
  // those on a loaded memo.
  if (!memoLoaded_) LoadMemo();
  else TCustomMemo::DblClick();
}

void TDBMemo::CMExit(TMessage& message) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    if (CanFocus()) SetFocus();
    throw;
  }
  INHERITED_MESSAGE(message);
}

void TDBMemo::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }

// For a copy, autoDisplay_ decides what is shown and not memoLoaded_, since that flag speaks only
// of the text the memo itself holds.
void TDBMemo::WMPaint(TWMPaint& message) {
  TField* field = dataLink_->GetField();
  if (!controlState_.Contains(csPaintCopy) || !field || !message.DC()) {
    INHERITED_MESSAGE(message);
    return;
  }
  // A copy for the link's active record: its text, wrapped as the memo wraps it. With
  // AutoDisplay off the memo shows no value until it
  // is loaded, and neither does the copy.
  std::string text = autoDisplay_ ? field->GetAsString() : "(" + field->GetDisplayLabel() + ")";
  PaintEditCopy(this, message.DC(), text, GetAlignment());
  message.Result = 0;
}

// ---- TDBImage -------------------------------------------------------------------------------
TDBImage::TDBImage(TComponent* owner)
    : TCustomControl(owner), dataLink_(new TFieldDataLink), picture_(new TPicture) {
  // The control can claim to be opaque because Paint fills the whole client area before drawing.
  controlStyle_.Include(csOpaque);
  controlStyle_.Include(csReplicatable);
  SetBounds(GetLeft(), GetTop(), 105, 105);
  SetTabStop(true);
  WireFieldLink(dataLink_, this, &TDBImage::DataChange, &TDBImage::UpdateData);
}

TDBImage::~TDBImage() {
  // The link goes before the picture, since its data handler works on picture_.
  FreeFieldLink(dataLink_);
  delete picture_;
}

void TDBImage::SetDataSource(TDataSource* value) { LinkSource(this, dataLink_, value); }

void TDBImage::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  DropSource(dataLink_, component, operation);
}

void TDBImage::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == bsSingle) params.Style |= WS_BORDER;
}

void TDBImage::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  Invalidate();
}

void TDBImage::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  Invalidate();
}

void TDBImage::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // The border is a window style applied in CreateParams, so a change takes effect only when the
  // window is made again.
  RecreateWnd();
}

void TDBImage::SetAutoDisplay(bool value) {
  if (autoDisplay_ == value) return;
  autoDisplay_ = value;
  if (value) LoadPicture();
}

// Does nothing when the picture is already loaded or there is no field. Unreadable data throws out
// of here with the picture empty and pictureLoaded_ still false; DataChange catches that, while
// the calls from SetAutoDisplay, Enter and a double-click let it through to the user. A null value
// counts as loaded.
void TDBImage::LoadPicture() {
  TField* field = dataLink_->GetField();
  if (pictureLoaded_ || !field) return;
  picture_->SetGraphic(nullptr);
  if (auto bitmap = FieldBitmap(field)) {
    picture_->SetGraphic(bitmap.get());
    // The setting goes to the graphic the picture now holds, because the local bitmap is gone
    // after this block.
    if (auto* own = dynamic_cast<TBitmap*>(picture_->GetGraphic())) own->SetIgnorePalette(quickDraw_);
  }
  pictureLoaded_ = true;
  Invalidate();
}

void TDBImage::DataChange(TObject*) {
  picture_->SetGraphic(nullptr);
  pictureLoaded_ = false;
  if (autoDisplay_) {
    try {
      LoadPicture();
    } catch (const Exception&) {
      // A field that holds no readable picture shows as empty.
      picture_->SetGraphic(nullptr);
      // Counting the failure as loaded makes Paint show an empty area instead of the field's
      // label, and stops Enter or a double-click from trying the same data again.
      pictureLoaded_ = true;
    }
  }
  Invalidate();
}

void TDBImage::SetPicture(TPicture* value) {
  if (!dataLink_->GetField()) {
    picture_->Assign(value);
    Invalidate();
    return;
  }
  // Edit mode is requested before the picture is replaced, so a refusal leaves the old one
  // showing. Without a field, the picture above is simply displayed and there is nothing to write.
  if (!dataLink_->Edit()) return;
  picture_->Assign(value);
  // Without this, Enter or a double-click would make LoadPicture replace the newly assigned
  // picture with the one still in the field.
  pictureLoaded_ = true;
  dataLink_->Modified();
  Invalidate();
}

void TDBImage::UpdateData(TObject*) {
  auto* blob = dynamic_cast<TBlobField*>(dataLink_->GetField());
  if (!blob) return;
  TGraphic* graphic = picture_->GetGraphic();
  // An absent or empty graphic is stored as null, not as a blob of no use to FieldBitmap.
  if (!graphic || graphic->Empty()) {
    blob->Clear();
    return;
  }
  TMemoryStream data;
  graphic->SaveToStream(&data);
  // Saving leaves the position at the end, so it must be rewound or the blob would read nothing.
  data.SetPosition(0);
  blob->LoadFromStream(&data);
}

TRect TDBImage::DestRect() { return GraphicRect(picture_->GetGraphic()); }

// Takes the graphic as a parameter so that Paint can place a copy's bitmap by the same rules as
// the control's own. Stretching fills the client area without keeping proportions. Centred in a
// 105 by 105 area, a 45 by 25 bitmap lands at (30, 40) to (75, 65); one 205 wide starts at -50 and
// is cut equally on both sides.
TRect TDBImage::GraphicRect(TGraphic* graphic) {
  TRect client = GetClientRect();
  if (!graphic || graphic->Empty()) return TRect{};
  if (stretch_) return client;
  int w = graphic->GetWidth(), h = graphic->GetHeight();
  int x = 0, y = 0;
  if (center_) {
    x = (client.right - w) / 2;
    y = (client.bottom - h) / 2;
  }
  return TRect{x, y, x + w, y + h};
}

void TDBImage::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect client = GetClientRect();
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(client);
  TField* field = dataLink_->GetField();
  TGraphic* graphic = picture_->GetGraphic();
  bool loaded = pictureLoaded_;
  // Declared out here so that the bitmap lives until it is drawn below; graphic only points into
  // it.
  std::unique_ptr<TBitmap> copy;
  if (field && controlState_.Contains(csPaintCopy)) {
    // A copy for the link's active record shows that record's picture, read for this paint
    // only: the control's own picture (maybe being edited) stays as it is.
    loaded = autoDisplay_;
    if (autoDisplay_) {
      try {
        copy = FieldBitmap(field);
        if (copy) copy->SetIgnorePalette(quickDraw_);
      } catch (const Exception&) {
        // No readable picture: the copy shows as empty.
      }
    }
    // This is null when AutoDisplay is off, the value is null or the data can't be read. Only the
    // first case leaves loaded false and so draws the label.
    graphic = copy.get();
  }
  if (graphic && !graphic->Empty()) {
    canvas->StretchDraw(GraphicRect(graphic), graphic);
  } else if (field && !loaded) {
    // Not loaded yet (AutoDisplay off): the field's name stands in.
    std::string text = "(" + field->GetDisplayLabel() + ")";
    canvas->GetFont()->Assign(GetFont());
    canvas->TextOut((client.right - canvas->TextWidth(text)) / 2, (client.bottom - canvas->TextHeight(text)) / 2, text);
  }
}

void TDBImage::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // Enter and Escape are consumed here, loading the picture and undoing a pending change; other
  // keys are left as the inherited code leaves them.
  if (key == '\r') {
    LoadPicture();
    key = 0;
  } else if (key == '\x1b') {
    dataLink_->Reset();
    key = 0;
  }
}

void TDBImage::DblClick() {
  LoadPicture();
  TCustomControl::DblClick();
}

void TDBImage::CMExit(TMessage& message) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    if (CanFocus()) SetFocus();
    throw;
  }
  INHERITED_MESSAGE(message);
}

void TDBImage::CMGetDataLink(TMessage& message) { message.Result = LRESULT(dataLink_); }
