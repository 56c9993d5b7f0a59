// The grid source's window procedure for its grid: paints copies of the always-shown controls
// into the other rows, floats the real control over the focused cell, hands typed characters
// to it, hides the controls when the user navigates, scrolls sideways or leaves, and keeps a
// click from opening the grid's own in-place editor under a floating control.
#include <gridfloat/GridSrc.h>

#include "FloatHelpers.h"


#include <dbctrls/DBGrids.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>

using gridfloat::PaintScope;

// Receives the messages sent to the grid's window and decides whether the floaters act before,
// after or around the grid's own handling, which PassOn reaches through the saved procedure. Paint
// maps fields to columns, and the other handlers rely on the col_ values it leaves behind. Hiding
// is mostly done ahead of the grid's move, and the next paint brings back the controls that belong
// on screen. Once a message is handled, the floaters' callbacks see it with its result filled in.
void TGridSource::PassOn(TMessage& message) {
  message.Result = CallWindowProc(previousProc_, gridWindow_, message.Msg, message.WParam, message.LParam);
}

void TGridSource::GridWndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_DESTROY: {
      // The saved procedure must survive Detach, which forgets it.
      WNDPROC previous = previousProc_;
      HWND window = gridWindow_;
      Detach();
      Message.Result = CallWindowProc(previous, window, Message.Msg, Message.WParam, Message.LParam);
      break;
    }
    case WM_PAINT:
      Paint(Message);
      break;
    case WM_ERASEBKGND:
      // The grid never gets this message, so it does not wipe its background; the floaters'
      // callbacks still see it.
      Message.Result = 0;
      break;
    case WM_KEYDOWN: {
      const WPARAM key = Message.WParam;
      switch (key) {
        case VK_TAB: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
          // Hidden before PassOn, so the grid changes cell with no control left showing over the
          // old one.
          HideAllFloaters(false);
          break;
        case VK_F2:
          FloatSelected(nullptr);
          break;
        default:
          break;
      }
      PassOn(Message);
      // Set after PassOn because Paint clears the flag, and a paint during the key's handling
      // would otherwise lose it. Only keys that change the row count; Left and Right do not.
      if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) refreshPending_ = true;
      break;
    }
    case WM_CHAR:
      // The control gets the character first and the grid gets it as well. Tab and Escape go to
      // the grid alone.
      if (Message.WParam != VK_TAB && Message.WParam != VK_ESCAPE) FloatSelected(&Message);
      PassOn(Message);
      break;
    case WM_HSCROLL:
      HideAllFloaters(true);
      PassOn(Message);
      // A paint inside PassOn may have shown controls again, so those whose cell scrolled away are
      // hidden once more.
      HideInvalidFloaters(false);
      if (grid_) grid_->Invalidate();
      break;
    case CM_EXIT:
      PassOn(Message);
      HideAllFloaters(false);
      break;
    default:
      if (gridfloat::IsMouseMessage(Message.Msg)) MouseMessage(Message);
      else PassOn(Message);
      break;
  }
  NotifyFloaters(Message);
}

void TGridSource::NotifyFloaters(TMessage& message) {
  // A callback may free floaters: the list is read afresh at every step.
  for (int i = 0; floaters_ && i < floaters_->GetCount(); ++i) {
    TFloater* f = floaters_->GetFloater(i);
    if (f->OnGridMessage) f->OnGridMessage(this, message);
  }
}

// A null charMessage, as for F2, floats the controls without sending anything. If two floaters
// share the selected field, both are floated and both receive the character.
void TGridSource::FloatSelected(const TMessage* charMessage) {
  if (!grid_) return;
  const std::string selected = SelectedField();
  if (selected.empty()) return;
  std::vector<TFloater*> list;
  for (int i = 0; i < floaters_->GetCount(); ++i) list.push_back(floaters_->GetFloater(i));
  for (TFloater* f : list) {
    if (!f->visible_ || !f->IsOfField(selected)) continue;
    f->FloatOverGrid(grid_->CellRect(grid_->GetCol(), grid_->GetRow()), true, grid_->GetCol());
    if (charMessage && f->control_)
      SendMessage(f->control_->GetHandle(), charMessage->Msg, charMessage->WParam, charMessage->LParam);
  }
}

void TGridSource::MapColumns() {
  auto* grid = dynamic_cast<TCustomDBGrid*>(grid_);
  if (!grid) return;
  // The indicator takes grid column 0, so with it data column 2 is grid column 3.
  const int offset = grid->GetOptions().Contains(dgIndicator) ? 1 : 0;
  for (int c = 0;; ++c) {
    TField* field = GetColField(c);
    if (!field) break;
    if (TFloater* f = floaters_->FloatByField(field->GetFieldName())) {
      f->col_ = c + offset;
      grid->SetTabStops(c + offset, true);
    }
  }
}

void TGridSource::Paint(TMessage& message) {
  MapColumns();
  {
    PaintScope scope(gridWindow_, message);
    HDC dc = scope.DC();
    const std::string selected = SelectedField();
    // Fixed rows are skipped and the last row is included: with one fixed row and 12 visible data
    // rows, the loop runs from 1 to 12.
    const int fixedRows = grid_->GetFixedRows();
    const int lastRow = grid_->GetVisibleRowCount();
    for (int row = fixedRows; row <= lastRow; ++row) {
      for (int i = 0; i < floaters_->GetCount(); ++i) {
        TFloater* f = floaters_->GetFloater(i);
        TRect r = grid_->CellRect(f->col_, row);
        if (!f->visible_ || !RectVisible(dc, &r)) continue;
        const bool ofSelected = f->IsOfField(selected);
        if (f->showWhen_ == swCellFocused && !f->field_.empty() && !ofSelected) f->HideFloater(false);
        // Only the current row can hold the real control. An always-shown floater is live there
        // regardless of focus; the other kind needs its field selected and the grid focused.
        const bool live =
            row == grid_->GetRow() && (f->showWhen_ == swAlways || (ofSelected && grid_->Focused()));
        if (live) {
          f->FloatOverGrid(r, false, f->col_);
          // Takes the cell out of the area the grid may paint, so PassOn below does not draw over
          // it.
          scope.Exclude(r);
        } else if (f->showWhen_ == swAlways) {
          f->SetFloatPos(r, f->col_);
          // The record index counts from the first data row: grid row 3 under one fixed row is 2.
          f->DrawFloatControl(dc, row - fixedRows, r.left, r.top);
          scope.Exclude(r);
        }
      }
    }
    // Has to run while the scope is open, since the excluded cells hold only for its device
    // context.
    PassOn(message);
    ShowValidFloaters();
  }
  refreshPending_ = false;
}

void TGridSource::MouseMessage(TMessage& message) {
  if (!grid_) {
    PassOn(message);
    return;
  }
  // Becomes true only where goEditing was found set, so a grid without that option does not gain
  // it afterwards.
  bool restoreEditing = false;
  if (grid_->GetOptions().Contains(goEditing)) {
    const std::string selected = SelectedField();
    for (int i = 0; i < floaters_->GetCount(); ++i) {
      TFloater* f = floaters_->GetFloater(i);
      if (!f->visible_ || !f->IsOfField(selected)) continue;
      restoreEditing = true;
      grid_->SetEditorMode(false);
      break;
    }
  }
  const TGridCoord cell = grid_->MouseCoord(message.LParamLo(), message.LParamHi());
  // A press on the title rows leaves the controls showing; one on a data row hides them before the
  // grid moves.
  if (message.Msg == WM_LBUTTONDOWN && cell.Y >= grid_->GetFixedRows()) {
    if (grid_->GetOptions().Contains(goEditing)) {
      restoreEditing = true;
      // Update paints what is already pending. ValidateRect can then drop just the repaint caused
      // by changing the options, without losing earlier damage.
      grid_->Update();
      TGridOptions options = grid_->GetOptions();
      options.Exclude(goEditing);
      grid_->SetOptions(options);
      ValidateRect(gridWindow_, nullptr);
    }
    HideAllFloaters(false);
  }
  try {
    PassOn(message);
  } catch (...) {
    // The option goes back before the exception travels on. grid_ is tested again because handling
    // the message may have cleared it.
    if (restoreEditing && grid_) {
      TGridOptions options = grid_->GetOptions();
      options.Include(goEditing);
      grid_->SetOptions(options);
    }
    throw;
  }
  if (restoreEditing && grid_) {
    grid_->Update();
    TGridOptions options = grid_->GetOptions();
    options.Include(goEditing);
    grid_->SetOptions(options);
    ValidateRect(gridWindow_, nullptr);
  }
  HideInvalidFloaters(false);
}
