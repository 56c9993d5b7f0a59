// The validating data-aware masked edit.
#include <ostrel/Ostrel.h>

#include <classes/Published.h>
#include <gdi/Font.h>
#include <gdi/Objects.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <vcl/Menus.h>
#include <rtl/StringList.h>
#include <vcl/Forms.h>
#include <win/System.h>
#include <win/Windows.h>

#include <algorithm>

// Binds the edit to one database field through a field data link whose three callbacks carry the
// work: DataChange brings the field into the edit, EditingChange lifts or restores the window's
// read-only state, UpdateData writes the text back. Keys, paste and cut therefore ask the link for
// edit mode before the text changes. On leaving, CMExit runs DoExit for the checks, then has the
// link write the record, and only then drops the focused state. The flag focused_ decides both
// which form of the value is shown and whether WMPaint draws the text itself.
IMPLEMENT_CLASS(TOstrel) {
  Published<&TOstrel::GetAutoSelect, &TOstrel::SetAutoSelect>("AutoSelect", true);
  Published<&TOstrel::GetAutoSize, &TOstrel::SetAutoSize>("AutoSize", true);
  Published<&TOstrel::GetBorderStyle, &TOstrel::SetBorderStyle>("BorderStyle", bsSingle);
  Published<&TOstrel::GetCharCase, &TOstrel::SetCharCase>("CharCase", ecNormal);
  Published<&TOstrel::GetColor, &TOstrel::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TOstrel::GetCtl3D, &TOstrel::SetCtl3D>("Ctl3D");
  Published<&TOstrel::GetDataField, &TOstrel::SetDataField>("DataField");
  Published<&TOstrel::GetDataSource, &TOstrel::SetDataSource>("DataSource");
  Published<&TOstrel::GetDragCursor, &TOstrel::SetDragCursor>("DragCursor", crDrag).Type(TypeInfo_TCursor());
  Published<&TOstrel::GetDragMode, &TOstrel::SetDragMode>("DragMode", dmManual);
  Published<&TOstrel::GetEnabled, &TOstrel::SetEnabled>("Enabled", true);
  Published<&TOstrel::GetEditMask, &TOstrel::SetEditMask>("EditMask");
  Published<&TOstrel::GetFont, &TOstrel::SetFont>("Font");
  Published<&TOstrel::GetMaxLength, &TOstrel::SetMaxLength>("MaxLength", 0);
  Published<&TOstrel::GetParentColor, &TOstrel::SetParentColor>("ParentColor", false);
  Published<&TOstrel::GetParentCtl3D, &TOstrel::SetParentCtl3D>("ParentCtl3D", true);
  Published<&TOstrel::GetParentFont, &TOstrel::SetParentFont>("ParentFont", true);
  Published<&TOstrel::GetParentShowHint, &TOstrel::SetParentShowHint>("ParentShowHint", true);
  Published<&TOstrel::GetPasswordChar, &TOstrel::SetPasswordChar>("PasswordChar", char(0));
  Published<&TOstrel::GetPopupMenu, &TOstrel::SetPopupMenu>("PopupMenu");
  Published<&TOstrel::GetReadOnly, &TOstrel::SetReadOnly>("ReadOnly", false);
  Published<&TOstrel::GetShowHint, &TOstrel::SetShowHint>("ShowHint");
  Published<&TOstrel::GetTabOrder, &TOstrel::SetTabOrder>("TabOrder", -1);
  Published<&TOstrel::GetTabStop, &TOstrel::SetTabStop>("TabStop", true);
  Published<&TOstrel::GetText, &TOstrel::SetText>("Text");
  Published<&TOstrel::GetVisible, &TOstrel::SetVisible>("Visible", true);
  Published<&TOstrel::GetValid, &TOstrel::SetValid>("Valid").Stored(true);
  Published<&TOstrel::GetDoBeep, &TOstrel::SetDoBeep>("DoBeep", true);
  Published<&TOstrel::GetDefaultValue, &TOstrel::SetDefaultValue>("DefaultValue");
  Published<&TOstrel::GetRequired, &TOstrel::SetRequired>("Required").Stored(true);
  Published<&TOstrel::OnValidate>("OnValidate");
  Published<&TOstrel::GetCtlNames, &TOstrel::SetCtlNames>("CtlNames");
  Published<&TOstrel::OnChange>("OnChange");
  Published<&TOstrel::OnClick>("OnClick");
  Published<&TOstrel::OnDblClick>("OnDblClick");
  Published<&TOstrel::OnDragDrop>("OnDragDrop");
  Published<&TOstrel::OnDragOver>("OnDragOver");
  Published<&TOstrel::OnEndDrag>("OnEndDrag");
  Published<&TOstrel::OnEnter>("OnEnter");
  Published<&TOstrel::OnExit>("OnExit");
  Published<&TOstrel::OnKeyDown>("OnKeyDown");
  Published<&TOstrel::OnKeyPress>("OnKeyPress");
  Published<&TOstrel::OnKeyUp>("OnKeyUp");
  Published<&TOstrel::OnMouseDown>("OnMouseDown");
  Published<&TOstrel::OnMouseMove>("OnMouseMove");
  Published<&TOstrel::OnMouseUp>("OnMouseUp");
}

BEGIN_MESSAGE_MAP(TOstrel)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
END_MESSAGE_MAP

TOstrel::TOstrel(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // The edit window is writable only while the link edits.
  TCustomEdit::SetReadOnly(true);
  // The inherited SetReadOnly had to be named explicitly above: the class's own version goes
  // through this link, which did not exist yet.
  dataLink_ = new TFieldDataLink;
  dataLink_->SetControl(this);
  dataLink_->OnDataChange = {this, &TOstrel::DataChange};
  dataLink_->OnEditingChange = {this, &TOstrel::EditingChange};
  dataLink_->OnUpdateData = {this, &TOstrel::UpdateData};
  CalcTextMargin();
  ctlNames_ = new TStringList;
}

TOstrel::~TOstrel() {
  // Callbacks are detached first, so nothing the link does while being deleted can call into a
  // half-destroyed control.
  dataLink_->OnDataChange = nullptr;
  dataLink_->OnEditingChange = nullptr;
  dataLink_->OnUpdateData = nullptr;
  delete dataLink_;
  dataLink_ = nullptr;
  delete canvas_;
  canvas_ = nullptr;
  delete ctlNames_;
  ctlNames_ = nullptr;
}

TDataSource* TOstrel::GetDataSource() const { return dataLink_->GetDataSource(); }
void TOstrel::SetDataSource(TDataSource* Value) { dataLink_->SetDataSource(Value); }
const std::string& TOstrel::GetDataField() const { return dataLink_->GetFieldName(); }

void TOstrel::SetDataField(const std::string& Value) {
  dataLink_->SetFieldName(Value);
  // The field's own required flag replaces the current one, but only if the link is active and the
  // field is found. Otherwise required_ keeps its value, and a later SetRequired still overrides
  // it.
  if (dataLink_->GetActive() && dataLink_->GetField()) required_ = dataLink_->GetField()->GetRequired();
}

TField* TOstrel::GetField() const { return dataLink_->GetField(); }
bool TOstrel::GetReadOnly() const { return dataLink_->GetReadOnly(); }
void TOstrel::SetReadOnly(bool Value) { dataLink_->SetReadOnly(Value); }
TStrings* TOstrel::GetCtlNames() const { return ctlNames_; }

void TOstrel::SetCtlNames(TStrings* Value) {
  ctlNames_->Assign(Value);
  DataChange(this);
}

void TOstrel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  // Drops the reference to a data source that is being destroyed, which the link would otherwise
  // keep as a dangling pointer.
  if (Operation == opRemove && dataLink_ && AComponent == dataLink_->GetDataSource()) SetDataSource(nullptr);
}

bool TOstrel::EditCanModify() { return dataLink_->Edit(); }

void TOstrel::Reset() {
  dataLink_->Reset();
  SelectAll();
}

void TOstrel::DataChange(TObject*) {
  if (TField* field = dataLink_->GetField()) {
    // On a change of alignment the old text is cleared before the new alignment is recorded; the
    // lines below then fill in the new text.
    if (field->GetAlignment() != alignment_) {
      SetEditText("");
      alignment_ = field->GetAlignment();
    }
    // Only string fields limit the typing: one of size 20 gives 20, while an integer field gives
    // 0, meaning no limit.
    SetMaxLength(field->GetDataType() == ftString ? field->GetSize() : 0);
    // While the user can edit, the plain value is shown, otherwise the formatted one. With a
    // display format of #,##0.00, the value 1234.5 reads 1234.5 when focused and 1,234.50 when
    // not.
    if (focused_ && dataLink_->CanModify()) SetText(field->GetEditText());
    else SetEditText(field->GetDisplayText());
  } else {
    alignment_ = taLeftJustify;
    SetEditMask("");
    SetMaxLength(0);
    SetEditText(GetComponentState().Contains(csDesigning) ? GetName() : "");
  }
}

void TOstrel::EditingChange(TObject*) {
  // Goes to the edit window itself; the class's own SetReadOnly would change the link's setting
  // instead.
  TCustomEdit::SetReadOnly(!dataLink_->GetEditing());
  TField* field = dataLink_->GetField();
  TDataSet* data = dataLink_->GetDataSet();
  // An empty DefaultValue would wipe what OnNewRecord or the field's own default put into
  // the new record: only a value is written.
  if (field && data && data->GetState() == dsInsert && dataLink_->CanModify() && !defaultValue_.empty())
    field->SetEditText(defaultValue_);
}

void TOstrel::UpdateData(TObject*) {
  // Raises when the text does not satisfy the mask, so an incomplete entry does not reach the
  // field. CMExit catches that error on leaving.
  ValidateEdit();
  if (TField* field = dataLink_->GetField()) field->SetEditText(GetText());
}

void TOstrel::SetFocused(bool Value) {
  if (focused_ == Value) return;
  focused_ = Value;
  // Text that is not left-aligned is drawn by WMPaint without focus and by the window with it, so
  // the switch needs a repaint.
  if (alignment_ != taLeftJustify && !IsMasked()) Invalidate();
  // Must follow the assignment to focused_, because the reset runs DataChange, which reads that
  // flag. It also discards unsaved typing, so on leaving it may happen only after the record is
  // written.
  dataLink_->Reset();
}

void TOstrel::KeyDown(Word& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // Delete and Shift+Insert change the text without passing through KeyPress as a character, so
  // edit mode is requested here.
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) dataLink_->Edit();
}

void TOstrel::KeyPress(char& Key) {
  TCustomMaskEdit::KeyPress(Key);
  // The unsigned cast matters for accented letters: where char is signed, 0xE4 would be -28 and
  // fail the test for 32 and above, while as a Byte it is 228.
  const Byte ch = static_cast<Byte>(Key);
  TField* field = dataLink_->GetField();
  if (ch >= 32 && field && !field->IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
  }
  switch (ch) {
    // Backspace, Ctrl+V and Ctrl+X lie below 32 but still alter the text.
    case 8: case 22: case 24:
      dataLink_->Edit();
      break;
    case 27:
      dataLink_->Reset();
      SelectAll();
      // Escape is consumed here, after the field's value has been restored.
      Key = 0;
      break;
    default:
      if (ch >= 32) dataLink_->Edit();
      break;
  }
}

void TOstrel::WMPaste(TMessage& Message) {
  // Edit mode comes first because the window stays read-only until EditingChange runs, and it
  // would ignore the paste. This also serves a paste from a context menu, which sends no key.
  dataLink_->Edit();
  INHERITED_MESSAGE(Message);
}

void TOstrel::WMCut(TMessage& Message) {
  dataLink_->Edit();
  INHERITED_MESSAGE(Message);
}

void TOstrel::Change() {
  // Marks the link as modified before OnChange runs; without the mark UpdateRecord would have
  // nothing to write.
  dataLink_->Modified();
  TCustomMaskEdit::Change();
}

void TOstrel::CMEnter(TMessage& Message) {
  // Set before the inherited handling, so that code already finds the editable form of the value
  // in the control.
  SetFocused(true);
  INHERITED_MESSAGE(Message);
}

void TOstrel::TakeFocusBack() {
  if (CanFocus()) SetFocus();
}

void TOstrel::CMExit(TMessage&) {
  // DoExit sets the target only when it runs the checks and accepts the text, so a pointer from an
  // earlier exit must not survive.
  focusTarget_ = nullptr;
  DoExit();
  if (!valid_) return;  // the control has taken the focus back; the record stays as it is
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    // The control keeps the focus: the control that was to receive it is not told it has it.
    focusTarget_ = nullptr;
    SelectAll();
    TakeFocusBack();
    // Passed on so that the failure is still reported; focused_ stays true, as the control was not
    // left.
    throw;
  }
  // Only a record written confirms the focus to the control receiving it.
  if (focusTarget_ && focusTarget_->HandleAllocated()) PostMessage(focusTarget_->GetHandle(), WM_SETFOCUS, 0, 0);
  focusTarget_ = nullptr;
  SetFocused(false);
  SetCursor(0);
}

void TOstrel::DoExit() {
  // The screen already names the control that is about to receive the focus, not this one.
  TWinControl* next = Screen->GetActiveControl();
  // With no control receiving the focus nothing matches.
  valid_ = next && IsCtlName(next->GetName());
  // A listed control skips the required check and OnValidate, and also the inherited DoExit;
  // focusTarget_ stays null.
  if (valid_) return;
  // Each check starts from true, so a value set earlier through SetValid does not count. Only the
  // tests below or the handler can refuse.
  valid_ = true;
  TField* field = dataLink_->GetField();
  // Without a field there is no type to check: the required check passes.
  if (required_ && field) {
    const std::string text = GetEditText();
    switch (field->GetDataType()) {
      case ftString:
        valid_ = !text.empty();
        break;
      case ftInteger:
      case ftFloat:
        // The comparison is on the text, not on the number.
        valid_ = !text.empty() && text != "0";
        break;
      default:
        break;
    }
  }
  // The handler is asked only if the required check passed, and it refuses by calling
  // SetValid(false).
  if (valid_ && OnValidate) OnValidate(this);
  if (!valid_) {
    if (doBeep_) MessageBeep(1);
    Application->ProcessMessages();
    TakeFocusBack();
  } else {
    focusTarget_ = next;  // told once the record is written (CMExit)
  }
  // Reached after a refusal too, so OnExit fires in both cases.
  TCustomMaskEdit::DoExit();
}

void TOstrel::WMPaint(TWMPaint& Message) {
  // The window draws left-aligned text, and whatever is being edited, by itself; the rest of the
  // method handles only unfocused centred or right-aligned text.
  if (alignment_ == taLeftJustify || focused_) {
    INHERITED_MESSAGE(Message);
    return;
  }
  if (!canvas_) {
    canvas_ = new TControlCanvas;
    canvas_->SetControl(this);
  }
  PAINTSTRUCT ps{};
  HDC dc = Message.DC();
  // A device context supplied with the message belongs to the sender. Only one obtained here
  // through BeginPaint may be ended here, on the error path as well.
  const bool begun = dc == nullptr;
  if (begun) dc = BeginPaint(GetHandle(), &ps);
  canvas_->SetHandle(dc);
  try {
    canvas_->GetFont()->Assign(GetFont());
    TRect r = GetClientRect();
    if (GetBorderStyle() == bsSingle) {
      canvas_->GetBrush()->SetColor(clWindowFrame);
      canvas_->FrameRect(r);
      // Keeps the text fill off the one-pixel frame: a client area of 100 by 20 leaves 1 to 99
      // across and 1 to 19 down.
      r = TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    canvas_->GetBrush()->SetColor(GetColor());
    std::string s = GetEditText();
    if (GetPasswordChar() != 0) std::fill(s.begin(), s.end(), GetPasswordChar());
    const int margin = GetBorderStyle() == bsNone ? 0 : textMargin_;
    const int w = canvas_->TextWidth(s);
    // With r from 1 to 99, a text 30 wide and a margin of 3, right alignment starts at 99 - 30 - 3
    // = 66 and centring at (1 + 99 - 30) / 2 = 35.
    const int x = alignment_ == taRightJustify ? r.right - w - margin : (r.left + r.right - w) / 2;
    canvas_->TextRect(r, x, margin, s);
  } catch (...) {
    // The canvas must let go of the context before EndPaint releases it.
    canvas_->SetHandle(nullptr);
    if (begun) EndPaint(GetHandle(), &ps);
    throw;
  }
  canvas_->SetHandle(nullptr);
  if (begun) EndPaint(GetHandle(), &ps);
  Message.Result = 0;
}

void TOstrel::CMFontChanged(TMessage& Message) {
  INHERITED_MESSAGE(Message);
  CalcTextMargin();
}

void TOstrel::CalcTextMargin() {
  HDC dc = GetDC(nullptr);
  TEXTMETRIC sys{}, own{};
  // Measured before any font is selected, so these are the metrics of the screen context's default
  // font.
  GetTextMetrics(dc, &sys);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  GetTextMetrics(dc, &own);
  // The control's font must not remain selected in a context that is being given back.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // A quarter of the smaller height, rounded down: heights of 16 and 13 give 13 / 4 = 3.
  textMargin_ = std::min(sys.tmHeight, own.tmHeight) / 4;
}

bool TOstrel::IsCtlName(const std::string& Name) const {
  for (int i = 0; i < ctlNames_->GetCount(); ++i)
    if (ctlNames_->GetStrings(i) == Name) return true;
  return false;
}

namespace {
const char* const kRequires[] = {nullptr};
const TPackageUnit kUnits[] = {{"Ostrel", nullptr, nullptr}};
}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  // Static, so the returned pointer stays valid after the call; the unit count follows the size of
  // kUnits, here 1.
  static const TPackageInfo info{"Plennard validating data-aware masked edit", kRequires, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() { RegisterComponents("Specials", {TOstrel::StaticClass()}); }
