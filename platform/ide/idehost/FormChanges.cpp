// What changed in a designed form's components since the last look.
#include "FormChanges.h"

#include <classes/Component.h>

namespace idehost {

std::optional<int> FormChanges::AddedFrom(TFormDesigner* designer) {
  TComponent* root = designer ? designer->GetRoot() : nullptr;
  const int count = root ? root->GetComponentCount() : 0;
  const int modified = designer ? designer->ModifiedCount() : 0;
  const int added = count - count_;
  // The component that came last is still in its place: none before it went.
  const bool same = designer && designer_ && designer == designer_ && root == root_ && added >= 0 &&
                    modified - modified_ == added && (count_ == 0 || root->GetComponents(count_ - 1) == last_);
  const std::optional<int> from = same ? std::optional<int>(count_) : std::nullopt;
  designer_ = designer;
  root_ = root;
  count_ = count;
  modified_ = modified;
  last_ = count > 0 ? root->GetComponents(count - 1) : nullptr;
  return from;
}

}  // namespace idehost
