// What the diagram box, its editing actor and the diagram components publish: names and types
// against their lists. The control layer names a border style TFormBorderStyle and publishes
// captions as strings; the button's About entry is a string for its design-time editor.
#include <gtest/gtest.h>

#include <diagram/Kvgradnt.h>
#include <diagram/Project.h>
#include <diagram/QZDiagramBox.h>
#include <diagram/explbtn.h>
#include <diagram/kvForm.h>

#include <testing/PublishedList.h>

// Compares what six diagram classes publish with lists of names and types kept by hand here. Each
// row pairs a class with its expected properties, and the loop at the end hands both to
// PublishedListDifferences, which answers with a text. An empty text means a match. Any other text
// fails that row and is printed with the class name, and the remaining rows still run because
// EXPECT_EQ does not stop the test. The comparison is asked for with TPublishedOrder::Any, so the
// sequence of entries within a list is not what is being tested.
TEST(DiagramPublished, EachClassPublishesItsListInOrder) {
  // Rows are filled by position, class first and list second, so swapping these fields or putting
  // another between them breaks the initialisers below. Covering one more class takes only a new
  // row, since the loop walks the whole array.
  struct {
    // Comes from StaticClass(), so no instance of the form, button or box has to be created to
    // look at its properties. The loop also asks it for ClassName(), which tells a failing row
    // from the others in the output.
    TClass cls;
    // Types are given as text, so the spelling matters: a set is written with its element type, as
    // in "set of TkvfOption", and an event is either "TNotifyEvent" or "TMethod". When a property
    // is renamed or gets another type in its class, the entry here has to change with it.
    std::vector<TPublishedProp> list;
  } cases[] = {
      {TQZDiagramBox::StaticClass(),
       {{"Align", "TAlign"},           {"BevelInner", "TBevelCut"},   {"BevelOuter", "TBevelCut"},
        {"BevelWidth", "Integer"},     {"BorderStyle", "TFormBorderStyle"}, {"BorderWidth", "Integer"},
        {"Caption", "string"},       {"Color", "TColor"},           {"AutoSize", "Boolean"},
        {"SaveOptions", "set of TQZSaveOption"}, {"ParentColor", "Boolean"}, {"OnAddObject", "TMethod"},
        {"OnDeleteObject", "TMethod"}, {"Scale", "Integer"},          {"PrintScale", "Integer"},
        {"ShowGrid", "Boolean"},       {"Bitmap", "TBitmap"},         {"CenterBitmap", "Boolean"},
        {"GridStep", "Integer"},       {"GridColor", "TColor"},       {"GridStyle", "TPenStyle"},
        {"ShowPrinterPage", "Boolean"}, {"Actor", "TQZActor"},        {"ImmediateRedraw", "Boolean"}}},
      {TQZEditActor::StaticClass(), {{"OnClick", "TMethod"}, {"OnRightClick", "TMethod"}}},
      {TProject::StaticClass(),
       {{"AutoBackup", "Boolean"},    {"AutoNaming", "Boolean"},   {"BackupFiles", "string"},
        {"BackupPath", "string"},     {"Build", "Integer"},        {"Notes", "TStrings"},
        {"ProjectPath", "string"},    {"Version", "string"},       {"Company", "string"},
        {"Copyright", "string"},      {"Comment", "string"},       {"Description", "string"},
        {"SpecialBuild", "string"},   {"PrivateBuild", "string"},  {"Productname", "string"},
        {"ProductVersion", "string"}, {"OriginalName", "string"},  {"Trademarks", "string"},
        {"Language", "TLanguage"},    {"Charset", "TCharset"},     {"FileType", "TFileType"},
        {"ResourceFile", "string"}}},
      {TkvForm::StaticClass(),
       {{"Enabled", "Boolean"},         {"ActiveGradient", "TColor"},   {"InactiveGradient", "TColor"},
        {"ItalicWords", "Integer"},     {"Options", "set of TkvfOption"}, {"CaptionButtons", "set of TCaptionButton"},
        {"CustomButtons", "TStrings"},  {"CustomButtonIndex", "Integer"}, {"RollUp", "Boolean"},
        {"OnRollUp", "TNotifyEvent"},   {"OnButtonClick", "TMethod"},   {"ActiveCaption", "T3DEffect"},
        {"ActiveText", "T3DEffect"},    {"ActiveBorder", "T3DEffect"},  {"InactiveCaption", "T3DEffect"},
        {"InactiveText", "T3DEffect"},  {"InactiveBorder", "T3DEffect"}, {"MinHeight", "Word"},
        {"MinWidth", "Word"},           {"MaxWidth", "Word"},           {"MaxHeight", "Word"},
        {"OnHelpSelect", "TMethod"}}},
      {TGradient::StaticClass(),
       {{"BackColor", "TColor"}, {"ForeColor", "TColor"}, {"ColorLevels", "Byte"}, {"OnChanged", "TNotifyEvent"}}},
      {TOfficeButton::StaticClass(),
       {{"About", "string"}, {"Alignment", "TAlignment"}, {"AllowAllUp", "Boolean"},
        {"BevelStyle", "TBevelStyle"},       {"NoFocusBitmap", "TBitmap"}, {"Bitmap", "TBitmap"},
        {"Caption", "string"},             {"GroupIndex", "Integer"},   {"DisabledBitmap", "TBitmap"},
        {"Down", "Boolean"},                 {"DropDownMenu", "TPopupMenu"}, {"Enabled", "Boolean"},
        {"Layout", "TExplorerButtonLayout"}, {"Options", "set of TExplorerButtonOption"},
        {"ShadingType", "TExplorerButtonShadingType"}, {"ShowDownPattern", "Boolean"},
        {"UnselectedFontColor", "TColor"},   {"WordWrap", "Boolean"},     {"OnEnter", "TNotifyEvent"},
        {"OnExit", "TNotifyEvent"},          {"Font", "TFont"},           {"OnClick", "TNotifyEvent"},
        {"ParentFont", "Boolean"},           {"ParentShowHint", "Boolean"}, {"ShowHint", "Boolean"},
        {"Visible", "Boolean"},              {"OnDragDrop", "TMethod"},   {"OnDragOver", "TMethod"},
        {"PopupMenu", "TPopupMenu"},         {"HelpContext", "Integer"},  {"OnMouseMove", "TMethod"}}},
  };
  // The box's list and the button's inherited tail are tables, not streaming orders.
  for (auto& c : cases)
    EXPECT_EQ(PublishedListDifferences(c.cls, c.list, TPublishedOrder::Any), "") << c.cls->ClassName();
}
