// What the validating masked edit publishes: names and types against its list, in its order.
#include <gtest/gtest.h>

#include <ostrel/Ostrel.h>
#include <testing/PublishedList.h>

namespace {

// Pins the published interface of TOstrel by comparing its class information with a fixed list of
// name and type pairs. The comparison needs only the static class, so no form, table or instance
// is created.
TEST(OstrelPublished, TheEditPublishesItsListInOrder) {
  // Order matters, so a newly published property must be entered at the place where the class
  // publishes it. The edit's own additions, Valid to CtlNames, stand between Visible and OnChange.
  // Some event types are taken from TypeInfo, so those entries follow the declared type and not a
  // spelled-out name.
  const std::vector<TPublishedProp> list{
      {"AutoSelect", "Boolean"},         {"AutoSize", "Boolean"},
      {"BorderStyle", "TFormBorderStyle"}, {"CharCase", "TEditCharCase"},
      {"Color", "TColor"},               {"Ctl3D", "Boolean"},
      {"DataField", "string"},           {"DataSource", "TDataSource"},
      {"DragCursor", "TCursor"},         {"DragMode", "TDragMode"},
      {"Enabled", "Boolean"},            {"EditMask", "string"},
      {"Font", "TFont"},                 {"MaxLength", "Integer"},
      {"ParentColor", "Boolean"},        {"ParentCtl3D", "Boolean"},
      {"ParentFont", "Boolean"},         {"ParentShowHint", "Boolean"},
      {"PasswordChar", "Char"},          {"PopupMenu", "TPopupMenu"},
      {"ReadOnly", "Boolean"},           {"ShowHint", "Boolean"},
      {"TabOrder", "Integer"},           {"TabStop", "Boolean"},
      {"Text", "string"},                {"Visible", "Boolean"},
      {"Valid", "Boolean"},              {"DoBeep", "Boolean"},
      {"DefaultValue", "string"},        {"Required", "Boolean"},
      {"OnValidate", TypeInfo<TOstrelNotifyEvent>()}, {"CtlNames", "TStrings"},
      {"OnChange", TypeInfo<TNotifyEvent>()}, {"OnClick", TypeInfo<TNotifyEvent>()},
      {"OnDblClick", TypeInfo<TNotifyEvent>()}, {"OnDragDrop", "TDragDropEvent"},
      {"OnDragOver", "TDragOverEvent"},  {"OnEndDrag", "TEndDragEvent"},
      {"OnEnter", TypeInfo<TNotifyEvent>()}, {"OnExit", TypeInfo<TNotifyEvent>()},
      {"OnKeyDown", "TKeyEvent"},        {"OnKeyPress", "TKeyPressEvent"},
      {"OnKeyUp", "TKeyEvent"},          {"OnMouseDown", "TMouseEvent"},
      {"OnMouseMove", "TMouseMoveEvent"}, {"OnMouseUp", "TMouseEvent"}};
  // The helper returns the differences as text, so a mismatch prints them and an empty string
  // means full agreement.
  EXPECT_EQ(PublishedListDifferences(TOstrel::StaticClass(), list), "");
}

}  // namespace
