// The rows of a list box or combo box window, read and written through its messages (the LB_
// or CB_ numbers given), shared by TListBoxStrings and TComboBoxStrings.
#pragma once
#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <win/Window.h>

#include <algorithm>
#include <string>

namespace vcl::rows {

[[noreturn]] inline void IndexError(int index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

// The text of row index; EListError for a row the window does not have.
inline std::string Text(HWND window, UINT getTextLen, UINT getText, int index) {
  const int length = int(SendMessage(window, getTextLen, WPARAM(index), 0));
  if (length < 0) IndexError(index);
  std::string text(std::size_t(length) + 1, '\0');
  const int got = int(SendMessage(window, getText, WPARAM(index), LPARAM(text.data())));
  text.resize(std::size_t(std::max(0, got)));
  return text;
}

// Adds a row (in its sorted place where the window sorts) and returns its index.
inline int Add(HWND window, UINT add, const std::string& s) {
  const LRESULT index = SendMessage(window, add, 0, LPARAM(s.c_str()));
  if (index < 0) throw EOutOfMemory("Out of memory adding to the list");
  return int(index);
}

// Inserts a row before index (count: at the end); EListError for an index past the end.
inline void Insert(HWND window, UINT insert, int count, int index, const std::string& s) {
  if (index < 0 || index > count) IndexError(index);
  if (SendMessage(window, insert, WPARAM(index), LPARAM(s.c_str())) < 0)
    throw EOutOfMemory("Out of memory adding to the list");
}

}  // namespace vcl::rows
