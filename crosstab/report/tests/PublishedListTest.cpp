// What the cross-tab grid and its report publish: names, types and defaults against their lists
// (a colour published as a plain number showed in the inspector and form files as one).
#include <gtest/gtest.h>

#include <crosstab/Tavrel.h>
#include <crosstab/Tavrelreport.h>
#include <db/DB.h>
#include <gdi/Graphics.h>
#include <vcl/Controls.h>
#include <vcl/StdExtCtrls.h>

#include <testing/PublishedList.h>

// Checks the published properties of the cross-tab grid and its report against lists written out
// by hand. The first test compares names and types through PublishedListDifferences and passes
// when that returns an empty text; the second looks single properties up by name and compares
// their stored defaults. Both run over a local table of cases and share no state, so their order
// does not matter. A change to what either class publishes has to be made in these tables as well.
TEST(CrossTabPublished, GridAndReportPublishTheirLists) {
  struct {
    TClass cls;
    std::vector<TPublishedProp> list;
  } cases[] = {
      {TDBTavrel::StaticClass(),
       {{"TavrelOptions", TypeInfo<TTavrelOptions>()},
        {"AggrRowColumn", TypeInfo<bool>()},
        {"AggrCaption", TypeInfo<std::string>()},
        {"AggrSubCaption", TypeInfo<std::string>()},
        {"Active", TypeInfo<bool>()},
        {"DataSource", TypeInfo<TDataSource*>()},
        {"CrossSetup", TypeInfo<TStrings*>()},
        {"NullCaption", TypeInfo<std::string>()},
        {"FPDigits", TypeInfo<Integer>()},
        {"FPFormat", TypeInfo<TFloatFormat>()},
        {"FPPrecision", TypeInfo<Integer>()},
        {"Align", TypeInfo<TAlign>()},
        {"Font", TypeInfo<TFont*>()},
        {"Color", TypeInfo_TColor()},
        {"Ctl3D", TypeInfo<bool>()},
        {"DefaultRowHeight", TypeInfo<Integer>()},
        {"DefaultColWidth", TypeInfo<Integer>()},
        {"FixedColor", TypeInfo_TColor()},
        {"OnSelectXCell", TypeInfo<TSelectXCellEvent>()},
        {"OnDblClickXCell", TypeInfo<TSelectXCellEvent>()},
        {"OnLoaded", TypeInfo<TNotifyEvent>()},
        {"OnRowColumnChanged", TypeInfo<TNotifyEvent>()},
        {"OnDrawXCell", TypeInfo<TDrawCellEvent>()},
        {"OnCFDataLoaded", TypeInfo<TCFDataLoadedEvent>()}}},
      {TTavrelReport::StaticClass(),
       {{"DBTavrel", TypeInfo<TDBTavrel*>()},
        {"LeftMargin", TypeInfo<Integer>()},
        {"RightMargin", TypeInfo<Integer>()},
        {"TopMargin", TypeInfo<Integer>()},
        {"BottomMargin", TypeInfo<Integer>()},
        {"HeaderHeight", TypeInfo<Integer>()},
        {"FooterHeight", TypeInfo<Integer>()},
        {"HeaderFont", TypeInfo<TFont*>()},
        {"FooterFont", TypeInfo<TFont*>()},
        {"HeaderText", TypeInfo<std::string>()},
        {"FooterText", TypeInfo<std::string>()},
        {"HeaderAlign", TypeInfo<TAlignment>()},
        {"FooterAlign", TypeInfo<TAlignment>()},
        {"HeaderLogo", TypeInfo<TImage*>()},
        {"FooterLogo", TypeInfo<TImage*>()},
        {"HeaderLogoPos", TypeInfo<TLogoPosition>()},
        {"FooterLogoPos", TypeInfo<TLogoPosition>()},
        {"HeaderLogoWidth", TypeInfo<Integer>()},
        {"FooterLogoWidth", TypeInfo<Integer>()},
        {"LineStyle", TypeInfo<TPenStyle>()},
        {"OnPrintXCell", TypeInfo<TPrintXCellEvent>()}}},
  };
  // The grid's list is a table of properties, not a streaming order. What every windowed
  // control publishes (position, size, visibility, hints, tab order) is the control layer's.
  for (auto& c : cases)
    EXPECT_EQ(PublishedListDifferences(c.cls, c.list, TPublishedOrder::Any), "") << c.cls->ClassName();
}

// Options and value lists keep their defaults out of form files.
TEST(CrossTabPublished, DefaultsAreTheListedOnes) {
  // Defaults are compared as plain integers: true as 1, an enumeration by its ordinal and the
  // option set by its bit mask from Bits(). The height and line style rows mirror values that the
  // report's class registration passes to Published.
  struct {
    TClass cls;
    const char* name;
    Int64 value;
  } cases[] = {
      {TDBTavrel::StaticClass(), "AggrRowColumn", 1},
      {TDBTavrel::StaticClass(), "FPFormat", ffFixed},
      {TDBTavrel::StaticClass(), "FPPrecision", 10},
      {TDBTavrel::StaticClass(), "DefaultRowHeight", 24},
      {TDBTavrel::StaticClass(), "DefaultColWidth", 64},
      {TDBTavrel::StaticClass(), "TavrelOptions",
       TTavrelOptions{goTavrelHeadings, goTavrelHorzLine, goTavrelShrinkExpand, goTavrelRunTimeDragging,
                      goTavrelVertLine}
           .Bits()},
      {TTavrelReport::StaticClass(), "HeaderHeight", 24},
      {TTavrelReport::StaticClass(), "FooterHeight", 24},
      {TTavrelReport::StaticClass(), "LineStyle", psSolid},
  };
  for (auto& c : cases) {
    PPropInfo p = GetPropInfo(c.cls, c.name);
    // The lookup gives null for a name that is not published. ASSERT ends the test there, before
    // the pointer is read.
    ASSERT_NE(p, nullptr) << c.name;
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong default; the
    // property name in the message tells which row failed.
    EXPECT_EQ(p->Default, c.value) << c.name;
  }
}
