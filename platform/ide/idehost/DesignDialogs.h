// The designer's dialogs behind its right-click menu: Alignment, Size and Edit Tab Order.
// Each returns false when the user cancelled.
#pragma once
#include "Arrange.h"

#include <string>
#include <vector>

namespace idehost {

bool AskAlignment(HorzAlign& horz, VertAlign& vert);
bool AskSize(SizeChoice& choice);
// The controls by name in tab order; the user moves them up and down.
bool AskTabOrder(std::vector<std::string>& names);

}  // namespace idehost
