/*
 * Turns the list the user sees into the wanted one by touching only the stretch that differs, so
 * unchanged items stay in place.
 */
#include <ide/ListEdits.h>

void ApplyListEdits(TStrings* items, const std::vector<std::string>& shown, const std::vector<std::string>& wanted) {
  std::size_t front = 0;
  while (front < shown.size() && front < wanted.size() && shown[front] == wanted[front]) ++front;
  std::size_t back = 0;
  // The bounds stop the tail from overlapping the head: "a" to "aa" style repeats count once.
  while (back < shown.size() - front && back < wanted.size() - front &&
         shown[shown.size() - 1 - back] == wanted[wanted.size() - 1 - back])
    ++back;
  if (front + back == shown.size() && front + back == wanted.size()) return;
  items->BeginUpdate();
  // Deletes from the end so lower indexes stay valid.
  for (std::size_t i = shown.size() - back; i > front; --i) items->Delete(Integer(i - 1));
  for (std::size_t i = front; i < wanted.size() - back; ++i) items->Insert(Integer(i), wanted[i]);
  items->EndUpdate();
}
