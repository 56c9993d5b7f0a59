// What the grid combo and its data-aware form publish: names and types against their lists.
#include <gtest/gtest.h>

#include <tamsardset/Dblup1a.h>
#include <tamsardset/Dblup1b.h>

#include <testing/PublishedList.h>

namespace {

// The expected published properties of the combo as name and type pairs, 58 in all. Each call
// builds a fresh vector, so the test can extend one copy for the data-aware form and still compare
// the plain combo with the unextended list.
std::vector<TPublishedProp> ComboList() {
  // The type is the published type name as text, which need not be the C++ spelling: DropDownAlign
  // is listed as TLeftRight, though code sets it with TTamsardAlign. OnDrawCell takes its name
  // from TypeInfo, so that entry follows the event type's own registration.
  return {{"AutoDropDown", "Boolean"},     {"AutoSelect", "Boolean"},          {"BorderStyle", "TFormBorderStyle"},
          {"ColCount", "Integer"},         {"Color", "TColor"},                {"Ctl3D", "Boolean"},
          {"DefaultRowHeight", "Integer"}, {"DragCursor", "TCursor"},          {"DragMode", "TDragMode"},
          {"DropDownAlign", "TLeftRight"}, {"DropDownCount", "Integer"},       {"DropDownTop", "TBelowAbove"},
          {"DropDownWidth", "Integer"},    {"Enabled", "Boolean"},             {"FixedRows", "Integer"},
          {"Font", "TFont"},               {"ListColor", "TColor"},            {"ListDefaultDrawing", "Boolean"},
          {"ListFont", "TFont"},           {"ListCursor", "TCursor"},          {"ButtonCursor", "TCursor"},
          {"LookupActive", "Boolean"},     {"MaxLength", "Integer"},           {"Options", "set of TStringGridPOptions"},
          {"ReadOnly", "Boolean"},         {"RowCount", "Integer"},            {"ShowSpeedButton", "Boolean"},
          {"Style", "TTamsardStyle"},      {"ParentColor", "Boolean"},         {"ParentCtl3D", "Boolean"},
          {"ParentFont", "Boolean"},       {"ParentShowHint", "Boolean"},      {"PopupMenu", "TPopupMenu"},
          {"ShowHint", "Boolean"},         {"TabOrder", "Integer"},            {"TabStop", "Boolean"},
          {"Visible", "Boolean"},          {"TitleColor", "TColor"},           {"OnAfterSearch", "TNotifyEvent"},
          {"OnBeforeSearch", "TNotifyEvent"}, {"OnChange", "TNotifyEvent"},    {"OnClick", "TNotifyEvent"},
          {"OnDblClick", "TNotifyEvent"},  {"OnDragDrop", "TMethod"},          {"OnDragOver", "TMethod"},
          {"OnDrawCell", TypeInfo<TDrawCellEvent>()},       {"OnDropDown", "TNotifyEvent"},     {"OnEndDrag", "TMethod"},
          {"OnEnter", "TNotifyEvent"},     {"OnExit", "TNotifyEvent"},         {"OnLookupRecChanged", "TMethod"},
          {"OnKeyDown", "TMethod"},        {"OnKeyPress", "TMethod"},          {"OnKeyUp", "TMethod"},
          {"OnMouseDown", "TMethod"},      {"OnMouseMove", "TMethod"},         {"OnMouseUp", "TMethod"},
          {"OnNewLookupRec", "TMethod"}};
}

}  // namespace

// PublishedListDifferences returns a text, and an empty one is the pass. EXPECT_EQ does not stop
// the loop, so one run reports on both classes, with the class name telling which failed.
TEST(TamsardPublished, TheComboAndItsDataAwareFormPublishTheirLists) {
  std::vector<TPublishedProp> dataAware = ComboList();
  // The two data properties go after the combo's 58, giving 60 entries. Their place counts,
  // because the comparison is asked for AsListed.
  for (TPublishedProp e : {TPublishedProp{"DataField", "string"}, TPublishedProp{"DataSource", "TDataSource"}})
    dataAware.push_back(e);
  struct {
    TClass cls;
    // A property added to the combo belongs in ComboList, which feeds both cases; one only the
    // data-aware form has belongs in the loop above.
    std::vector<TPublishedProp> list;
  } cases[] = {{TTamsard::StaticClass(), ComboList()}, {TDBTamsard::StaticClass(), dataAware}};
  // ReadOnly is the data link's on the data-aware form, under the same name.
  for (auto& c : cases)
    EXPECT_EQ(PublishedListDifferences(c.cls, c.list, TPublishedOrder::AsListed), "") << c.cls->ClassName();
}
