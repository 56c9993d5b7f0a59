// What the four incremental-search combos and their settings objects publish: names and types
// against their lists (in the listed order where the list gives one).
#include <gtest/gtest.h>

#include <brenwickset/Brenwick.h>
#include <brenwickset/BrenwickDB.h>
#include <brenwickset/IncDBLup.h>
#include <brenwickset/IncDBSrc.h>
#include <brenwickset/IncGrids.h>
#include <brenwickset/IncMisc.h>
#include <testing/PublishedList.h>

#include <algorithm>

namespace {

using testing_support::TPublishedList;

// The events every combo republishes, in their listed order.
TPublishedList ComboEvents() {
  // The order here counts: the list is appended as it stands to the two string-list combos, which
  // are compared in listed order. An event moved in this table therefore has to move in those
  // classes too, while the two dataset combos, compared in any order, would not notice. Each entry
  // pairs a name with a type, given either through TypeInfo of the event type or as the type's
  // name in a string.
  return {{"OnChange", TypeInfo<TNotifyEvent>()}, {"OnClick", TypeInfo<TNotifyEvent>()},
          {"OnCloseUp", TypeInfo<TNotifyEvent>()}, {"OnDblClick", TypeInfo<TNotifyEvent>()},
          {"OnDragDrop", "TDragDropEvent"},         {"OnDragOver", "TDragOverEvent"},
          {"OnDropDown", TypeInfo<TDropDownEvent>()}, {"OnEndDrag", "TEndDragEvent"},
          {"OnEnter", TypeInfo<TNotifyEvent>()},   {"OnExit", TypeInfo<TNotifyEvent>()},
          {"OnKeyDown", "TKeyEvent"},               {"OnKeyPress", "TKeyPressEvent"},
          {"OnKeyUp", "TKeyEvent"},                 {"OnMouseDown", "TMouseEvent"},
          {"OnMouseMove", "TMouseMoveEvent"},       {"OnMouseUp", "TMouseEvent"}};
}

// The expected list of TBrenwick and, through DataAwareListCombo, the starting point for
// TDBBrenwick: an entry added, renamed or moved here is expected of both classes. The shared
// events follow the properties, and OnNewItem is appended last, outside ComboEvents, because the
// dataset combos take that list too and do not expect this event.
TPublishedList StringListCombo() {
  return TPublishedList{{"AutoSize", "Boolean"},
                        {"AutoDropDown", "TAutoDropDown"},
                        {"BorderStyle", "TFormBorderStyle"},
                        {"CharCase", "TEditCharCase"},
                        {"ButtonCursor", "TCursor"},
                        {"Color", "TColor"},
                        {"Ctl3D", "Boolean"},
                        {"CanBeBlank", "Boolean"},
                        {"DragCursor", "TCursor"},
                        {"DragMode", "TDragMode"},
                        {"DropDownOptions", "TListBoxOptions"},
                        {"Enabled", "Boolean"},
                        {"Font", "TFont"},
                        {"Items", "TStrings"},
                        {"MaxLength", "Integer"},
                        {"ParentColor", "Boolean"},
                        {"ParentCtl3D", "Boolean"},
                        {"ParentFont", "Boolean"},
                        {"ParentShowHint", "Boolean"},
                        {"PopupMenu", "TPopupMenu"},
                        {"ReadOnly", "Boolean"},
                        {"ShowHint", "Boolean"},
                        {"ShowComboButton", "TShowComboButton"},
                        {"Style", "TComboStyle"},
                        {"TabOrder", "Integer"},
                        {"TabStop", "Boolean"},
                        {"UseValues", "Boolean"},
                        {"Values", "TStrings"},
                        {"Visible", "Boolean"}} +
         ComboEvents() + TPublishedList{{"OnNewItem", TypeInfo<TNewItemEvent>()}};
}

// The list with the entries placed before the entry named `before` (moved there when the list
// has them already).
TPublishedList PlacedBefore(TPublishedList list, const std::string& before, const TPublishedList& entries) {
  // Erasing by name first is what makes a move out of an insertion: without it, an entry the list
  // already has would end up in it twice. The list is taken by value, so the caller's copy keeps
  // its order, and the entries that remain keep theirs relative to each other.
  for (const TPublishedProp& e : entries)
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TPublishedProp& p) { return p.Name == e.Name; }),
               list.end());
  // The position is looked up only after the erasing, which shifts the entries behind a removed
  // one. If no entry is named `before`, or if it was itself among the entries just erased, the
  // search gives the end and the new entries are appended without any error.
  auto at = std::find_if(list.begin(), list.end(), [&](const TPublishedProp& p) { return p.Name == before; });
  // The entries go in as one block in their own order: {DataField, DataSource} placed before
  // DropDownOptions gives DragMode, DataField, DataSource, DropDownOptions.
  list.insert(at, entries.begin(), entries.end());
  return list;
}

// The string-list combo's list with CanBeBlank before Color, the data link's DataField and
// DataSource before DropDownOptions and GridParent before Items.
TPublishedList DataAwareListCombo() {
  // This is the one move of the three steps, since StringListCombo already has CanBeBlank, after
  // Ctl3D. The result runs ButtonCursor, CanBeBlank, Color, Ctl3D, DragCursor.
  TPublishedList list = PlacedBefore(StringListCombo(), "Color", {{"CanBeBlank", "Boolean"}});
  // Neither name is in the list yet, so this step and the next only insert. The three steps could
  // run in any order, as none of them moves an entry that another uses as its anchor.
  list = PlacedBefore(list, "DropDownOptions", {{"DataField", "string"}, {"DataSource", "TDataSource"}});
  return PlacedBefore(list, "Items", {{"GridParent", "TIncGridParent"}});
}

// What both dataset combos republish from the edit base (no order is given for these).
TPublishedList DatasetComboInherited() {
  // Only what both dataset combos share belongs here. AutoSelect is in this list but not in the
  // string-list one, and CanBeBlank is left out because LookupCombo adds it and SearchCombo does
  // not expect it.
  return TPublishedList{{"AutoDropDown", "TAutoDropDown"},
                        {"AutoSelect", "Boolean"},
                        {"AutoSize", "Boolean"},
                        {"BorderStyle", "TFormBorderStyle"},
                        {"ButtonCursor", "TCursor"},
                        {"CharCase", "TEditCharCase"},
                        {"Color", "TColor"},
                        {"Ctl3D", "Boolean"},
                        {"DragCursor", "TCursor"},
                        {"DragMode", "TDragMode"},
                        {"Enabled", "Boolean"},
                        {"Font", "TFont"},
                        {"MaxLength", "Integer"},
                        {"ParentColor", "Boolean"},
                        {"ParentCtl3D", "Boolean"},
                        {"ParentFont", "Boolean"},
                        {"ParentShowHint", "Boolean"},
                        {"PopupMenu", "TPopupMenu"},
                        {"ReadOnly", "Boolean"},
                        {"ShowComboButton", "TShowComboButton"},
                        {"ShowHint", "Boolean"},
                        {"Style", "TComboStyle"},
                        {"TabOrder", "Integer"},
                        {"TabStop", "Boolean"},
                        {"Visible", "Boolean"}} +
         ComboEvents();
}

// Adds to the shared part what ties the combo to an edited field (DataField, DataSource,
// GridParent), the link to the lookup records (LinkField, LinkIndex) and the locate and filter
// events. The additions need no particular order, since the test compares this list with
// TPublishedOrder::Any.
TPublishedList LookupCombo() {
  return DatasetComboInherited() +
         TPublishedList{{"CanBeBlank", "Boolean"},
                        {"AutoSync", "Boolean"},
                        {"DataField", "string"},
                        {"DataSource", "TDataSource"},
                        {"DropDownOptions", "TDBDropDownOptions"},
                        {"Wendrith", "Boolean"},
                        {"FilteredSearch", "Boolean"},
                        {"GridParent", "TIncGridParent"},
                        {"LinkField", "string"},
                        {"LinkIndex", "string"},
                        {"LookupDisplay", "string"},
                        {"LookupIndex", "string"},
                        {"LookupSource", "TDataSource"},
                        {"SequentialSearch", "Boolean"},
                        {"OnCustomLocate", TypeInfo<TSearchNotifyEvent>()},
                        {"OnCustomSearch", TypeInfo<TSearchNotifyEvent>()},
                        {"OnCustomSearchRec", TypeInfo<TSearchNotifyEvent>()},
                        {"OnFilteredSearch", TypeInfo<TFilteredSearchEvent>()},
                        {"OnNewRecord", TypeInfo<TNewRecordEvent>()},
                        {"OnValidateLocate", TypeInfo<TValidateEvent>()},
                        {"OnValidateSearch", TypeInfo<TValidateEvent>()}};
}

// Shares the search properties and events with LookupCombo but has no data field, link or filter
// entries. AutoInsert and AutoSuppressCancel are expected here alone.
TPublishedList SearchCombo() {
  return DatasetComboInherited() + TPublishedList{{"AutoInsert", "Boolean"},
                                                  {"AutoSuppressCancel", "Boolean"},
                                                  {"DropDownOptions", "TDBDropDownOptions"},
                                                  {"Wendrith", "Boolean"},
                                                  {"LookupDisplay", "string"},
                                                  {"LookupIndex", "string"},
                                                  {"LookupSource", "TDataSource"},
                                                  {"SequentialSearch", "Boolean"},
                                                  {"OnCustomSearch", TypeInfo<TSearchNotifyEvent>()},
                                                  {"OnCustomSearchRec", TypeInfo<TSearchNotifyEvent>()},
                                                  {"OnNewRecord", TypeInfo<TNewRecordEvent>()},
                                                  {"OnValidateSearch", TypeInfo<TValidateEvent>()}};
}

// The common part of three settings classes: TDropDownOptions is expected to publish just this,
// TListBoxOptions adds Sorted, and TDBDropDownOptions adds the line and title settings. A change
// here alters what is expected of all three.
TPublishedList DropDownOptions() {
  return {{"AlignHorizontally", "TDropDownAlignHorizontally"},
          {"AlignVertically", "TDropDownAlignVertically"},
          {"Color", "TColor"},
          {"MaxRows", "Integer"},
          {"Ctl3D", "Boolean"},
          {"Cursor", "TCursor"},
          {"Font", "TFont"},
          {"ParentColor", "Boolean"},
          {"ParentCtl3D", "Boolean"},
          {"ParentFont", "Boolean"},
          {"Width", "Integer"}};
}

TEST(BrenwicksetPublished, TheFourCombosPublishTheirLists) {
  struct Case {
    TClass cls;
    TPublishedList list;
    // AsListed is used for the two combos whose lists are built with positions in mind; the lists
    // joined from DatasetComboInherited have no meaningful order and use Any.
    TPublishedOrder order;
  } cases[] = {
      {TBrenwick::StaticClass(), StringListCombo(), TPublishedOrder::AsListed},
      {TDBBrenwick::StaticClass(), DataAwareListCombo(), TPublishedOrder::AsListed},
      {TDBIncLookupCombo::StaticClass(), LookupCombo(), TPublishedOrder::Any},
      {TDBIncSearchCombo::StaticClass(), SearchCombo(), TPublishedOrder::Any},
  };
  // An empty string means no differences. Comparing the text rather than a flag puts the
  // differences in the failure message, with the class name after them, and EXPECT lets the
  // remaining combos be checked after one fails.
  for (const Case& c : cases) EXPECT_EQ(PublishedListDifferences(c.cls, c.list, c.order), "") << c.cls->ClassName();
}

TEST(BrenwicksetPublished, TheSettingsObjectsPublishTheirLists) {
  // Unlike the combos' cases, these carry no order, so the position of an entry in these lists is
  // not something the test states.
  struct Case {
    TClass cls;
    TPublishedList list;
  } cases[] = {
      {TDropDownOptions::StaticClass(), DropDownOptions()},
      {TListBoxOptions::StaticClass(), DropDownOptions() + TPublishedList{{"Sorted", "Boolean"}}},
      {TDBDropDownOptions::StaticClass(), DropDownOptions() + TPublishedList{{"ColLines", "Boolean"},
                                                                             {"RowLines", "Boolean"},
                                                                             {"Titles", "Boolean"},
                                                                             {"TitleColor", "TColor"},
                                                                             {"TitleFont", "TFont"}}},
      {TIncGridParent::StaticClass(), TPublishedList{{"Version", "string"},
                                                     {"AlwaysShowEditing", "TAlwaysShowEditing"},
                                                     {"Field", "string"},
                                                     {"Grid", "TCustomGrid"},
                                                     {"Visible", "Boolean"}}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(testing_support::PublishesExactly(c.cls, TPersistent::StaticClass(), c.list));
}

}  // namespace
