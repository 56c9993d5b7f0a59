// The edit window's state, shared by its sources: the text a group of windows shares and each
// window's own caret, selection, search, syntax, bookmarks, font and menus.
#pragma once

#include "QuilletLines.h"

#include <quillet/Quillet.h>
#include <win/Types.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::detail {


// The text; a group's windows share one.
struct TDoc {
  TLines lines;
  bool modified = false;
  std::string fileName;
  // An edit undone puts `lines` back in place of the `count` lines starting at `first`.
  struct TUndo {
    std::size_t first = 0, count = 0, oldSize = 0;
    std::vector<std::string> lines;
    bool open = true;  // count is known once the edit is done
  };
  std::deque<TUndo> undo, redo;
  std::vector<HWND> views;  // the windows showing this text (a group's members)
};

struct TEditState {
  HWND hwnd = nullptr;
  std::shared_ptr<TDoc> doc = std::make_shared<TDoc>();
  std::uint32_t style = 0, options = 0, format = 0, searchFlags = 0;
  int notifyId = 0;
  HWND notify = nullptr;
  bool insert = true, readOnly = false, highlight = false;
  int paintMode = 0, tabSize = 8, undoDepth = -1;
  std::size_t curLine = 0, curPos = 0, anchorLine = 0, anchorPos = 0;  // 0-based
  std::size_t scanLine = 0;
  std::string fileMask, find, replace;
  std::vector<std::pair<Byte, Byte>> syntax;
  long bookmarks[16] = {};
  // Bookmark colours: set flags and the colours.
  bool hasBack[16] = {}, hasFore[16] = {};
  COLORREF back[16] = {}, fore[16] = {};
  std::size_t firstLine = 0;
  int lineHeight = 16;
  HFONT font = nullptr;
  bool ownFont = false;  // made by the font dialog (freed by the window)
  HMENU popup = nullptr, bar = nullptr;
};

// The selection as (l1, p1) to (l2, p2) in text order, the caret first kept within the text.
void SelRange(TEditState* e, std::size_t& l1, std::size_t& p1, std::size_t& l2, std::size_t& p2);

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Painting (QuilletPaint.cpp): the text, and the whole window with the control's own painting.
void PaintText(TEditState* e, HDC dc, const RECT& rc);
void Paint(TEditState* e);

}  // namespace quillet::detail
