// Tells a window that shows a designed form's components what changed in them since it last
// looked: nothing but components added at the end (a drop, a paste), so that what it shows for
// the others still holds, or anything. Every change the designer makes counts as a
// modification (Modified), and a drop is one: when the modifications since the last look are
// as many as the components added, nothing else changed.
#pragma once
#include <ide/Designer.h>

#include <optional>

namespace idehost {

class FormChanges {
public:
  // The index of the first component added since the last look when the others are those of
  // the last look unchanged (the count of components when none was added); none when anything
  // may have changed: another form, a component taken away or renamed, a value set. The look
  // is taken now.
  std::optional<int> AddedFrom(TFormDesigner* designer);

private:
  TFormDesigner* designer_ = nullptr;
  TComponent* root_ = nullptr;
  int count_ = 0;
  int modified_ = 0;
  TComponent* last_ = nullptr;  // the last component at the last look
};

}  // namespace idehost
