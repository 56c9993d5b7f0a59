// Enumerations whose identifiers repeat those of another enumeration in the same unit: scoped
// ones (enum class) and ones declared in a namespace still publish, read and write their bare
// identifiers, each with its own values.
#include <gtest/gtest.h>

#include <classes/Component.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <classes/TypInfo.h>
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>

#include <memory>
#include <string>

// Two scoped enumerations sharing dfCustom and dfShort at other values.
enum class TDisplayFormat { dfCustom, dfShort, dfLong };
// The identifiers are listed bare, without TDisplayFormat::, and in declaration order; the tests
// expect dfCustom to be 0 and dfShort 1 here.
ENUM_TYPE_INFO(TDisplayFormat, dfCustom, dfShort, dfLong)
enum class TDBDisplayFormat { dfDefault, dfShort, dfCustom };
// dfShort is 1 in both enumerations, so dfCustom is the name that tells them apart: 0 above and 2
// here.
ENUM_TYPE_INFO(TDBDisplayFormat, dfDefault, dfShort, dfCustom)
using TDisplayFormats = SetOf<TDisplayFormat>;

// Two plain enumerations in namespaces of their units, sharing csDropDown at other values.
namespace combounit {
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
// The type information is set up inside the namespace, next to its enumeration. Plain enumerators
// land in the enclosing scope, so the two styles could not both stand at global scope.
ENUM_TYPE_INFO(TComboBoxStyle, csDropDown, csSimple, csDropDownList)
}  // namespace combounit
namespace tamsardunit {
enum TTamsardStyle { csSimple, csDropDownList, csDropDown };
// Each shared name has another value than in combounit: csSimple is 0 instead of 1, csDropDownList
// 1 instead of 2 and csDropDown 2 instead of 0.
ENUM_TYPE_INFO(TTamsardStyle, csSimple, csDropDownList, csDropDown)
}  // namespace tamsardunit

class TFormatHolder : public TComponent {
  DECLARE_CLASS(TFormatHolder, TComponent)
public:
  explicit TFormatHolder(TComponent* owner) : TComponent(owner) {}
  TDisplayFormat DisplayFormat = TDisplayFormat::dfCustom;
  TDBDisplayFormat DBDisplayFormat = TDBDisplayFormat::dfDefault;
  TDisplayFormats Formats;
  combounit::TComboBoxStyle Style = combounit::csDropDown;
  tamsardunit::TTamsardStyle TamsardStyle = tamsardunit::csSimple;
};

// The defaults given here equal the field initialisers in the class. Keep the two in step: a fresh
// holder is expected to stream without any property line. The order of registration is also the
// order of the lines in the text form.
IMPLEMENT_CLASS(TFormatHolder) {
  Published<&TFormatHolder::DisplayFormat>("DisplayFormat", TDisplayFormat::dfCustom);
  Published<&TFormatHolder::DBDisplayFormat>("DBDisplayFormat", TDBDisplayFormat::dfDefault);
  Published<&TFormatHolder::Formats>("Formats", TDisplayFormats{});
  Published<&TFormatHolder::Style>("Style", combounit::csDropDown);
  Published<&TFormatHolder::TamsardStyle>("TamsardStyle", tamsardunit::csSimple);
}

namespace {

// Drops a CR only if an LF follows, so "a\r\nb" becomes "a\nb" while a lone CR stays. The size
// check keeps s[i + 1] in range at the last character.
std::string LfEnds(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

class ScopedEnums : public ::testing::Test {
protected:
  // Reading a component looks its class up by name, so the class must be registered before
  // ReadComponent meets "TFormatHolder".
  void SetUp() override { RegisterClass(TFormatHolder::StaticClass()); }
};

TEST_F(ScopedEnums, TypesKeepTheirOwnNamesAndValues) {
  PTypeInfo display = TypeInfo<TDisplayFormat>();
  PTypeInfo db = TypeInfo<TDBDisplayFormat>();
  // Type information is compared by address, so two enumerations must not share one descriptor.
  ASSERT_NE(display, db);
  EXPECT_EQ(display->Name, "TDisplayFormat");
  EXPECT_EQ(db->Name, "TDBDisplayFormat");
  EXPECT_EQ(GetEnumValue(display, "dfCustom"), 0);
  EXPECT_EQ(GetEnumValue(db, "dfCustom"), 2);
  // -1 means that the name is not in this enumeration; TDBDisplayFormat having a dfDefault must
  // not matter.
  EXPECT_EQ(GetEnumValue(display, "dfDefault"), -1);
  EXPECT_EQ(GetEnumName(db, 1), "dfShort");
  EXPECT_EQ(TypeInfo<combounit::TComboBoxStyle>()->Name, "TComboBoxStyle");
  EXPECT_EQ(GetEnumValue(TypeInfo<combounit::TComboBoxStyle>(), "csDropDown"), 0);
  EXPECT_EQ(GetEnumValue(TypeInfo<tamsardunit::TTamsardStyle>(), "csDropDown"), 2);
  // The set refers to the very descriptor of its element type, not to an equal copy.
  EXPECT_EQ(TypeInfo<TDisplayFormats>()->CompType, display);
}

TEST_F(ScopedEnums, PropertiesReadAndWriteBareIdentifiers) {
  TFormatHolder h(nullptr);
  // Each property is moved away from its initial value, so a setter that did nothing would be
  // noticed.
  SetEnumProp(&h, "DisplayFormat", "dfShort");
  SetEnumProp(&h, "DBDisplayFormat", "dfCustom");
  SetEnumProp(&h, "Style", "csDropDownList");
  SetEnumProp(&h, "TamsardStyle", "csDropDown");
  SetSetProp(&h, "Formats", "[dfShort,dfLong]");
  EXPECT_EQ(h.DisplayFormat, TDisplayFormat::dfShort);
  EXPECT_EQ(h.DBDisplayFormat, TDBDisplayFormat::dfCustom);
  EXPECT_EQ(h.Style, combounit::csDropDownList);
  EXPECT_EQ(h.TamsardStyle, tamsardunit::csDropDown);
  EXPECT_EQ(h.Formats, (TDisplayFormats{TDisplayFormat::dfShort, TDisplayFormat::dfLong}));
  EXPECT_EQ(GetEnumProp(&h, "DBDisplayFormat"), "dfCustom");
  // The ordinal shows which table was used: dfCustom would be 0 if it were looked up in
  // TDisplayFormat.
  EXPECT_EQ(GetOrdProp(&h, "DBDisplayFormat"), 2);
  // An identifier of the other enumeration is not one of this one's.
  EXPECT_THROW(SetEnumProp(&h, "DisplayFormat", "dfDefault"), EPropertyError);
}

TEST_F(ScopedEnums, TextFormRoundTripKeepsEachEnumerationsValue) {
  TFormatHolder h(nullptr);
  h.SetName("Holder");
  // No field keeps its default, so each gets a line in the text. csSimple would be the default of
  // TamsardStyle, but for Style it is 1 and has to be written.
  h.DisplayFormat = TDisplayFormat::dfLong;
  h.DBDisplayFormat = TDBDisplayFormat::dfCustom;
  h.Formats = {TDisplayFormat::dfCustom, TDisplayFormat::dfShort};
  h.Style = combounit::csSimple;
  h.TamsardStyle = tamsardunit::csDropDown;

  TStringStream out;
  WriteComponent(&out, &h);
  std::string text = LfEnds(ObjectBinaryToText(out.GetDataString()));
  EXPECT_EQ(text,
            "object Holder: TFormatHolder\n"
            "  DisplayFormat = dfLong\n"
            "  DBDisplayFormat = dfCustom\n"
            "  Formats = [dfCustom, dfShort]\n"
            "  Style = csSimple\n"
            "  TamsardStyle = csDropDown\n"
            "end\n");

  // The same bare names, read back, land on each enumeration's own values.
  std::string edited = text;
  edited.replace(edited.find("dfLong"), 6, "dfShort");
  // The "= " before and the line end after the name pick the DBDisplayFormat line and pass over
  // the dfCustom inside the set. Ten characters are replaced, so the line end stays.
  edited.replace(edited.find("= dfCustom\n"), 10, "= dfShort");
  TStringStream in(ObjectTextToBinary(edited));
  // With no root given, the reader creates the object from the class name in the stream; with no
  // owner, the unique_ptr has to free it.
  std::unique_ptr<TComponent> back(ReadComponent(&in, nullptr, nullptr));
  auto* copy = dynamic_cast<TFormatHolder*>(back.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->DisplayFormat, TDisplayFormat::dfShort);
  EXPECT_EQ(static_cast<int>(copy->DisplayFormat), 1);
  EXPECT_EQ(copy->DBDisplayFormat, TDBDisplayFormat::dfShort);
  // The set still holds its own dfCustom, which shows that the edits above touched only the two
  // single values.
  EXPECT_EQ(copy->Formats, (TDisplayFormats{TDisplayFormat::dfCustom, TDisplayFormat::dfShort}));
  EXPECT_EQ(copy->Style, combounit::csSimple);
  EXPECT_EQ(copy->TamsardStyle, tamsardunit::csDropDown);
  EXPECT_EQ(static_cast<int>(copy->TamsardStyle), 2);

  // Defaults are left out of the stream as for any enumeration.
  TFormatHolder plain(nullptr);
  // The name appears in the object header and not as a property, so a holder with nothing else set
  // gives just two lines.
  plain.SetName("Plain");
  TStringStream plainOut;
  WriteComponent(&plainOut, &plain);
  EXPECT_EQ(LfEnds(ObjectBinaryToText(plainOut.GetDataString())), "object Plain: TFormatHolder\nend\n");
}

}  // namespace
