// What the two date edits, their grid parent and their calendar options publish: names and types
// against their lists, in published order where the order is part of the stored form.
#include <gtest/gtest.h>

#include <dateedit/DatDBEdt.h>
#include <dateedit/DatEdit.h>
#include <dateedit/DatGrid.h>

#include <testing/PublishedList.h>

namespace {

// The date edit's list up to CustomEditFormat, the display and edit formats (whose types differ
// between the two edits), then the rest.
std::vector<TPublishedProp> QuennetHead() {
  return {{"AutoSize", "Boolean"},     {"AutoDropDown", "TAutoDropDown"},          {"BorderStyle", "TFormBorderStyle"},
          {"ButtonBitmap", "TBitmap"}, {"ButtonCursor", "TCursor"},                {"ButtonDisplay", "TButtonDisplay"},
          {"ButtonStyle", "TDropDownButtonStyle"}, {"CanBeBlank", "Boolean"},       {"Color", "TColor"},
          {"Ctl3D", "Boolean"},        {"CustomDisplayFormat", "string"},          {"CustomEditFormat", "string"}};
}

std::vector<TPublishedProp> QuennetMid() {
  return {{"DragCursor", "TCursor"}, {"DragMode", "TDragMode"}, {"CalendarOptions", "TCalendarOptions"},
          {"Enabled", "Boolean"}};
}

std::vector<TPublishedProp> QuennetTail() {
  return {{"Font", "TFont"},           {"GridParent", "TDateEditGridParent"}, {"MaxLength", "Integer"},
          {"ParentColor", "Boolean"},  {"ParentCtl3D", "Boolean"},            {"ParentFont", "Boolean"},
          {"ParentShowHint", "Boolean"}, {"PopupMenu", "TPopupMenu"},         {"ReadOnly", "Boolean"},
          {"ShowHint", "Boolean"},     {"TabOrder", "Integer"},               {"TabStop", "Boolean"},
          {"Visible", "Boolean"},      {"OnBadDate", TypeInfo<TBadDateEvent>()}, {"OnChange", "TNotifyEvent"},
          {"OnClick", "TNotifyEvent"}, {"OnCloseUp", "TNotifyEvent"},         {"OnDblClick", "TNotifyEvent"},
          {"OnDragDrop", "TMethod"},   {"OnDragOver", "TMethod"},             {"OnDropDown", TypeInfo<TDropDownEvent>()},
          {"OnEndDrag", "TMethod"},    {"OnEnter", "TNotifyEvent"},           {"OnExit", "TNotifyEvent"},
          {"OnKeyDown", "TMethod"},    {"OnKeyPress", "TMethod"},             {"OnKeyUp", "TMethod"},
          {"OnMouseDown", "TMethod"},  {"OnMouseMove", "TMethod"},            {"OnMouseUp", "TMethod"}};
}

std::vector<TPublishedProp> QuennetList() {
  return QuennetHead() + std::vector<TPublishedProp>{{"DisplayFormat", "TDisplayFormat"}} + QuennetMid() +
         std::vector<TPublishedProp>{{"EditFormat", "TEditFormat"}} + QuennetTail();
}

// The data-aware edit: the data properties between CustomEditFormat and DisplayFormat, and its
// own format types, which add the field's display format.
std::vector<TPublishedProp> DBQuennetList() {
  return QuennetHead() +
         std::vector<TPublishedProp>{{"DataField", "string"}, {"DataSource", "TDataSource"},
                                     {"DisplayFormat", "TDBDisplayFormat"}} +
         QuennetMid() + std::vector<TPublishedProp>{{"EditFormat", "TDBEditFormat"}} + QuennetTail();
}

// The panel's bevel type, whose type record is the bevel cut's.
constexpr const char* kPanelBevel = "TBevelCut";

std::vector<TPublishedProp> CalendarOptionsList() {
  return {{"AlignHorizontally", "TDropDownAlignHorizontally"},
          {"AlignVertically", "TDropDownAlignVertically"},
          {"Color", "TColor"},
          {"Ctl3D", "Boolean"},
          {"Cursor", "TCursor"},
          {"DateFont", "TFont"},
          {"DayBevel", kPanelBevel},
          {"DayBevelWidth", "Integer"},
          {"DayBorderStyle", "TFormBorderStyle"},
          {"DayColor", "TColor"},
          {"DayFont", "TFont"},
          {"DayHeaderBevel", kPanelBevel},
          {"DayHeaderBevelWidth", "Integer"},
          {"DayHeaderColor", "TColor"},
          {"DayHeaderFont", "TFont"},
          {"ParentColor", "Boolean"},
          {"ParentCtl3D", "Boolean"},
          {"ParentFont", "Boolean"},
          {"MonthBevel", kPanelBevel},
          {"MonthBevelWidth", "Integer"},
          {"NonMonthDays", "Boolean"},
          {"NonMonthDaysBevel", kPanelBevel},
          {"NonMonthDaysBevelWidth", "Integer"},
          {"NonMonthDaysColorBK", "TColor"},
          {"NonMonthDaysColorText", "TColor"},
          {"SaturdayTextColor", "TColor"},
          {"SelectedDayBevel", kPanelBevel},
          {"SelectedDayBevelWidth", "Integer"},
          {"SelectedDayBorderStyle", "TFormBorderStyle"},
          {"SelectedDayColor", "TColor"},
          {"SelectedDayFont", "TFont"},
          {"ShowMonthButtons", "Boolean"},
          {"ShowYearButtons", "Boolean"},
          {"StartOfWeek", "TStartOfWeek"},
          {"SundayTextColor", "TColor"}};
}

}  // namespace

TEST(QuennetPublished, EachClassPublishesItsListInItsOrder) {
  struct {
    TClass cls;
    TClass since;
    std::vector<TPublishedProp> list;
  } cases[] = {
      {TQuennet::StaticClass(), nullptr, QuennetList()},
      {TDBQuennet::StaticClass(), nullptr, DBQuennetList()},
      // The grid parent keeps the base's Version and re-publishes four members; Resize, ShowWhen
      // and UsePanel stay fixed.
      {TDateEditGridParent::StaticClass(), TPersistent::StaticClass(),
       {{"Version", "string"}, {"AlwaysShowEditing", "TAlwaysShowEditing"}, {"Field", "string"},
        {"Grid", "TCustomGrid"}, {"Visible", "Boolean"}}},
      {TCalendarOptions::StaticClass(), TPersistent::StaticClass(), CalendarOptionsList()},
  };
  for (auto& c : cases)
    EXPECT_EQ(PublishedListDifferences(c.cls, c.list, TPublishedOrder::AsListed, c.since), "") << c.cls->ClassName();
}
