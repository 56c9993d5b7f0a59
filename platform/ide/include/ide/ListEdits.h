// Bringing a shown list (a combo box's or list box's items) to new contents with few edits.
#pragma once
#include <string>
#include <vector>

#include <rtl/StringList.h>

// Makes `items`, which holds `shown`, hold `wanted`: the entries alike at the front and at the
// back stay and only those between are deleted and inserted, so one entry added to or taken
// from a long list costs one edit of the items, not the whole list put in again.
void ApplyListEdits(TStrings* items, const std::vector<std::string>& shown, const std::vector<std::string>& wanted);
