// TInplaceEdit: the grid's in-place cell editor, a masked edit laid over the current cell.
#include <vcl/Grids.h>

#include <classes/Published.h>
#include <gdi/Color.h>
#include <gdi/Gdi.h>
#include <vcl/Forms.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Paint.h>
#include <win/Window.h>

#include <algorithm>

// Lays a masked edit over the current cell of a grid and passes text and keys between the two. The
// grid loads it with UpdateContents and places it with Move; after that, Change writes edits
// straight back to the grid, except while updating_ marks a load in progress. KeyDown decides for
// each key whether the grid or the edit acts on it, and sets the key to 0 once it is used up.
IMPLEMENT_CLASS(TInplaceEdit) {}

BEGIN_MESSAGE_MAP(TInplaceEdit)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  // An owner that is not a grid leaves grid_ null, so the methods that use it test it first.
  grid_ = dynamic_cast<TCustomGrid*>(owner);
  SetAutoSize(false);
  SetBorderStyle(bsNone);
  SetParentCtl3D(false);
  SetCtl3D(false);
  tabStop_ = false;
  visible_ = false;
}

void TInplaceEdit::CreateParams(TCreateParams& params) {
  TCustomMaskEdit::CreateParams(params);
  params.Style &= ~DWORD(WS_BORDER);
  params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
}

void TInplaceEdit::Move(const TRect& rect) {
  SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (!shown_) {
    shown_ = true;
    SetVisible(true);
  }
}

void TInplaceEdit::Hide() {
  if (!shown_) return;
  shown_ = false;
  SetVisible(false);
}

void TInplaceEdit::UpdateContents() {
  if (!grid_) return;
  // Setting mask or text can lead to Change; the flag stops loaded text from going back to the
  // grid as an edit. It is also cleared when an event handler throws, or later typing would be
  // lost.
  updating_ = true;
  try {
    SetEditMask(grid_->GetEditMask(grid_->GetCol(), grid_->GetRow()));
    SetText(grid_->GetEditText(grid_->GetCol(), grid_->GetRow()));
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
  SetModified(false);
}

void TInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  if (grid_ && !updating_ && shown_) grid_->SetEditText(grid_->GetCol(), grid_->GetRow(), GetText());
}

void TInplaceEdit::KeyDown(Word& key, TShiftState shift) {
  if (!grid_) {
    TCustomMaskEdit::KeyDown(key, shift);
    return;
  }
  bool forward = false;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      forward = true;
      break;
    case VK_TAB:
      forward = grid_->GetOptions().Contains(goTabs);
      break;
    case VK_LEFT:
    case VK_HOME:
      // At the start of the text the movement goes on to the grid when the editor is always
      // shown (the grid then moves from cell to cell as if there were no editor).
      forward = grid_->GetOptions().Contains(goAlwaysShowEditor) && GetSelStart() == 0 && GetSelLength() == 0;
      break;
    case VK_RIGHT:
    case VK_END:
      forward = grid_->GetOptions().Contains(goAlwaysShowEditor) && GetSelLength() == 0 &&
                GetSelStart() == GetTextLen();
      break;
    case VK_ESCAPE: {
      // Back to the text the cell had when editing began.
      TCustomGrid* grid = grid_;
      // Change has already written the typed text to the grid, so hiding alone would undo nothing;
      // the original has to be written back.
      grid->SetEditText(grid->GetCol(), grid->GetRow(), grid->editOriginal_);
      grid->HideEditor();
      key = 0;
      return;
    }
    case VK_RETURN: {
      TCustomGrid* grid = grid_;
      grid->UpdateEditor();
      key = 0;
      return;
    }
    case VK_F2:
      // The editor is already open, so F2 has nothing left to do.
      key = 0;
      return;
    default:
      break;
  }
  if (forward) {
    // The grid moves its current cell, which closes this editor; the key is then cleared so the
    // edit does not act on it too.
    grid_->KeyDown(key, shift);
    key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char& key) {
  // KeyDown deals with these keys, but their characters still arrive and must not reach the masked
  // edit.
  if (key == '\r' || key == '\x1b' || key == '\t') {
    key = 0;
    return;
  }
  if (grid_ && !grid_->CanEditModify()) {
    key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(key);
}

void TInplaceEdit::WMGetDlgCode(TMessage& message) {
  DefaultHandler(message);
  // Added to the default answer, so that Enter and Escape come to KeyDown instead of working the
  // form's default and cancel buttons.
  message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
  if (grid_ && grid_->GetOptions().Contains(goTabs)) message.Result |= DLGC_WANTTAB;
}
