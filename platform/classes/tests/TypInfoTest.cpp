// Published properties, type information, identifier tables and the class registry.
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <classes/Idents.h>
#include <classes/Persistent.h>
#include <rtl/Exceptions.h>

namespace {

// Reduces a property list to its names, so that content and order are compared in one step.
std::vector<std::string> Names(const TPropList& list) {
  std::vector<std::string> names;
  for (PPropInfo p : list) names.push_back(p->Name);
  return names;
}

TEST(PublishedProperties, AreListedInDeclarationOrderWithAncestorsFirst) {
  // Name and Tag come from TComponent; from Int on, the order is that of the Published lines in
  // TTestPart. Inserting a property there means inserting it here at the same place.
  std::vector<std::string> expected = {"Name",  "Tag",    "Int",      "Big",   "Flag",  "Letter", "Kind",
                                       "Kinds", "Ratio",  "Single",   "Money", "When",  "Text",   "Color",
                                       "Cursor", "ShortCut", "Font", "Lines", "Items", "Buddy", "Source",
                                       "OnChange", "OnAsk"};
  EXPECT_EQ(Names(GetPropInfos(TTestPart::StaticClass())), expected);
  // GetPropList filters by kind and sorts by name, as the class library lists them.
  EXPECT_EQ(Names(GetPropList(TTestPart::StaticClass(), {tkEnumeration, tkSet})),
            (std::vector<std::string>{"Flag", "Kind", "Kinds"}));
  // OnChange is published before OnAsk, so finding OnAsk first proves the sort by name.
  EXPECT_EQ(Names(GetPropList(TTestPart::StaticClass(), tkMethods)), (std::vector<std::string>{"OnAsk", "OnChange"}));
}

TEST(PublishedProperties, CarryTheirTypeInformation) {
  // The type name separates properties of one kind: Ratio, Money and When are all tkFloat but
  // carry Double, Currency and TDateTime.
  struct Case {
    const char* prop;
    TTypeKind kind;
    const char* typeName;
  } cases[] = {
      {"Int", tkInteger, "Integer"},     {"Big", tkInt64, "Int64"},         {"Flag", tkEnumeration, "Boolean"},
      {"Letter", tkChar, "Char"},        {"Kind", tkEnumeration, "TTestKind"}, {"Kinds", tkSet, "set of TTestKind"},
      {"Ratio", tkFloat, "Double"},      {"Single", tkFloat, "Single"},     {"Money", tkFloat, "Currency"},
      {"When", tkFloat, "TDateTime"},    {"Text", tkLString, "string"},     {"Color", tkInteger, "TColor"},
      {"Cursor", tkInteger, "TCursor"},  {"ShortCut", tkInteger, "TShortCut"}, {"Font", tkClass, "TTestFont"},
      {"Lines", tkClass, "TStringList"}, {"Items", tkClass, "TCollection"}, {"Buddy", tkClass, "TTestPart"},
      {"OnChange", tkMethod, "TNotifyEvent"}, {"OnAsk", tkMethod, "TMethod"}, {"Name", tkLString, "TComponentName"},
  };
  for (const Case& c : cases) {
    PPropInfo p = GetPropInfo(TTestPart::StaticClass(), c.prop);
    // ASSERT rather than EXPECT, because the next lines dereference p.
    ASSERT_NE(p, nullptr) << c.prop;
    EXPECT_EQ(p->PropType->Kind, c.kind) << c.prop;
    EXPECT_EQ(p->PropType->Name, c.typeName) << c.prop;
  }
  PPropInfo kind = GetPropInfo(TTestPart::StaticClass(), "kind");  // names are case-insensitive
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->PropType->MinValue, 0);
  // TTestKind has four values, tkdNone to tkdThird, hence the range 0 to 3.
  EXPECT_EQ(kind->PropType->MaxValue, 3);
  // Pointers are compared: the element type of the set has to be the same type information object
  // that Kind uses, not an equal one.
  EXPECT_EQ(GetTypeData(GetPropInfo(TTestPart::StaticClass(), "Kinds")->PropType)->CompType, kind->PropType);
  EXPECT_EQ(GetPropInfo(TTestPart::StaticClass(), "Buddy")->PropType->ClassType, TTestPart::StaticClass());
  // The Type() call in the class's published list replaces the plain Integer information. Identity
  // counts, as FindIdentToInt is asked with this very pointer.
  EXPECT_EQ(GetPropInfo(TTestPart::StaticClass(), "Color")->PropType, TypeInfo_TColor());
  EXPECT_EQ(GetPropInfo(TTestPart::StaticClass(), "Tag")->Default, 0);
  EXPECT_EQ(GetPropInfo(TTestPart::StaticClass(), "Nope"), nullptr);
  // The property exists but is a tkEnumeration, so the filter makes the lookup give null instead
  // of raising.
  EXPECT_EQ(GetPropInfo(TTestPart::StaticClass(), "Kind", {tkInteger}), nullptr);
}

TEST(PublishedProperties, AreReadAndWrittenByName) {
  TTestModule owner(nullptr);
  // The part belongs to owner, which frees it when the test ends; there must be no delete here.
  auto* part = new TTestPart(&owner);
  SetOrdProp(part, "Int", -5);
  // This value needs more than 32 bits, so a path that narrows to Integer would show up below.
  SetOrdProp(part, "Big", 1LL << 40);
  SetEnumProp(part, "Flag", "TRUE");
  SetOrdProp(part, "Letter", 'x');
  SetEnumProp(part, "Kind", "tkdThird");
  // The blank after the comma is accepted on input, whereas GetSetProp below writes the names
  // without one.
  SetSetProp(part, "Kinds", "[tkdFirst, tkdSecond]");
  SetFloatProp(part, "Ratio", 0.5);
  // Currency holds four decimals as a whole number: 12.3456 times 10000 is the 123456 expected
  // below.
  SetFloatProp(part, "Money", 12.3456L);
  SetStrProp(part, "Text", "hello");
  SetStrProp(part, "Name", "Part1");
  EXPECT_EQ(part->Int, -5);
  EXPECT_EQ(part->Big, 1LL << 40);
  EXPECT_TRUE(part->Flag);
  EXPECT_EQ(part->Letter, 'x');
  EXPECT_EQ(part->Kind, tkdThird);
  EXPECT_EQ(part->Kinds, (TTestKinds{tkdFirst, tkdSecond}));
  EXPECT_EQ(part->Ratio, 0.5);
  EXPECT_EQ(part->Money, Currency::FromScaled(123456));
  EXPECT_EQ(part->GetName(), "Part1");
  EXPECT_EQ(GetEnumProp(part, "Kind"), "tkdThird");
  EXPECT_EQ(GetSetProp(part, "Kinds", true), "[tkdFirst,tkdSecond]");
  EXPECT_EQ(GetStrProp(part, "text"), "hello");
  EXPECT_EQ(GetOrdProp(part, "Flag"), 1);
  EXPECT_EQ(GetObjectProp(part, "Font"), part->GetFont());
  // The functions by name take the font object too, so a nested value is reached by fetching the
  // sub-object first.
  EXPECT_EQ(GetStrProp(GetObjectProp(part, "Font"), "Name"), "MS Sans Serif");

  auto* other = new TTestPart(&owner);
  SetObjectProp(part, "Buddy", other);
  EXPECT_EQ(part->Buddy, other);
  // A component of the wrong class is refused, not stored.
  EXPECT_THROW(SetObjectProp(part, "Buddy", &owner), EPropertyError);
  EXPECT_EQ(part->Buddy, other);

  EXPECT_THROW(GetOrdProp(part, "Missing"), EPropertyError);
  // A text is not parsed into an integer property; the mismatch of kinds raises.
  EXPECT_THROW(SetStrProp(part, "Int", "x"), EPropertyError);
  EXPECT_THROW(SetEnumProp(part, "Kind", "tkdFourth"), EPropertyError);
  // Valid ordinals end at 3, so 4 is the first one out of range.
  EXPECT_THROW(SetOrdProp(part, "Kind", 4), EPropertyError);
  // One unknown name makes the whole text fail, although the name before it is valid.
  EXPECT_THROW(SetSetProp(part, "Kinds", "[tkdFirst, bogus]"), EPropertyError);
}

TEST(PublishedProperties, StoredRuleAndDefaults) {
  TTestPart part(nullptr);
  // The part has no name here, and Name is reported as not stored, while Tag counts as stored
  // although nothing has set it.
  EXPECT_FALSE(IsStoredProp(&part, "Name"));
  EXPECT_TRUE(IsStoredProp(&part, "Tag"));
  EXPECT_EQ(GetPropInfo(&part, "Ratio")->Default, NoDefault);
  EXPECT_EQ(GetPropInfo(&part, "Color")->Default, clBtnFace);
}

TEST(Events, CompareByObjectAndMethodAndBindThroughProperties) {
  TTestModule module(nullptr), other(nullptr);
  // a and b have the same object and method and must be equal; c differs only in the object and d
  // only in the method.
  TNotifyEvent a{&module, &TTestModule::PartChanged};
  TNotifyEvent b{&module, &TTestModule::PartChanged};
  TNotifyEvent c{&other, &TTestModule::PartChanged};
  TNotifyEvent d{&module, &TTestModule::OtherChanged};
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == d);
  EXPECT_FALSE(TNotifyEvent() == a);
  EXPECT_TRUE(TNotifyEvent() == nullptr);

  // Runs module.PartChanged with other as the sender, which is then the one entry in
  // module.changed.
  a(&other);
  ASSERT_EQ(module.changed.size(), 1u);
  EXPECT_EQ(module.changed[0], &other);

  // Published methods are found by name and named back.
  const TPublishedMethod* m = MethodAddress(TTestModule2::StaticClass(), "partchanged");
  // The lookup went through TTestModule2, which publishes no methods itself, so it had to climb to
  // the ancestor; it also ignored the case of the name.
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(MethodName(TTestModule::StaticClass(), a.GetMethod()), "PartChanged");
  EXPECT_EQ(MethodName(TTestModule::StaticClass(), d.GetMethod()), "OtherChanged");
  EXPECT_EQ(MethodAddress(TTestModule::StaticClass(), "Nothing"), nullptr);

  TTestPart part(nullptr);
  TMethod bound = m->Code;
  // The published entry names only the method. Data supplies the object it runs on, so it must be
  // set before the method is bound.
  bound.Data = &module;
  SetMethodProp(&part, "OnChange", bound);
  EXPECT_TRUE(part.OnChange == a);
  EXPECT_TRUE(GetMethodProp(&part, "OnChange") == a.GetMethod());
  // A handler of another signature cannot be bound to the event.
  TMethod ask = MethodAddress(TTestModule::StaticClass(), "AskHandler")->Code;
  ask.Data = &module;
  // AskHandler takes a bool& besides the sender, which fits OnAsk but not the TNotifyEvent of
  // OnChange.
  EXPECT_THROW(SetMethodProp(&part, "OnChange", ask), EPropertyError);
  SetMethodProp(&part, "OnAsk", ask);
  bool allow = true;
  part.OnAsk(&part, allow);
  // allow started as true and AskHandler sets it to false, so the call reached the handler and the
  // reference came back.
  EXPECT_FALSE(allow);
}

TEST(EnumerationsAndSets, ConvertBetweenNamesAndValues) {
  PTypeInfo kind = TypeInfo<TTestKind>();
  EXPECT_EQ(GetEnumName(kind, 2), "tkdSecond");
  // 9 lies beyond the last value; the answer is an empty name, not an exception.
  EXPECT_EQ(GetEnumName(kind, 9), "");
  EXPECT_EQ(GetEnumValue(kind, "TKDTHIRD"), 3);
  // -1 marks an unknown name, so a caller must test for it before using the result as a value.
  EXPECT_EQ(GetEnumValue(kind, "tkdOther"), -1);
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 1), "True");
  EXPECT_EQ(GetEnumValue(TypeInfo<bool>(), "false"), 0);
  PTypeInfo kinds = TypeInfo<TTestKinds>();
  // Bit n stands for the enumeration value n: 0b1010 has bits 1 and 3 set, which are tkdFirst and
  // tkdThird.
  EXPECT_EQ(SetToString(kinds, 0b1010, false), "tkdFirst,tkdThird");
  // Blanks around brackets and names are skipped; values 0 and 3 give 0b1001.
  EXPECT_EQ(StringToSet(kinds, " [ tkdNone , tkdThird ] "), 0b1001);
  EXPECT_EQ(StringToSet(kinds, "[]"), 0);
}

TEST(IdentifierTables, ColoursCursorsAndShortcuts) {
  std::string ident;
  Integer value;
  EXPECT_TRUE(ColorToIdent(clBtnFace, ident));
  EXPECT_EQ(ident, "clBtnFace");
  EXPECT_TRUE(IdentToColor("CLRED", value));
  EXPECT_EQ(value, 0x0000FF);
  // A colour without a name makes ColorToIdent return false, and ColorToString then falls back to
  // eight hexadecimal digits after a dollar sign.
  EXPECT_FALSE(ColorToIdent(0x123456, ident));
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor("clInfoBk"), clInfoBk);
  EXPECT_EQ(StringToColor("clMoneyGreen"), TColor(0xC0DCC0));
  EXPECT_EQ(ColorToString(clMoneyGreen), "clMoneyGreen");
  EXPECT_EQ(StringToColor("$00FF00"), clLime);
  EXPECT_THROW(StringToColor("clNotAColour"), EConvertError);
  EXPECT_TRUE(CursorToIdent(crHourGlass, ident));
  EXPECT_EQ(ident, "crHourGlass");
  EXPECT_TRUE(IdentToCursor("crHandPoint", value));
  EXPECT_EQ(value, -21);
  EXPECT_EQ(FindIdentToInt(TypeInfo_TColor()), &IdentToColor);
  // Plain Integer has no identifier table, so callers must expect a null function here.
  EXPECT_EQ(FindIntToIdent(TypeInfo_Integer()), nullptr);

  struct Case {
    // A key code with the modifier flags combined into it. Each row is converted in both
    // directions, so the texts have to be the exact form ShortCutToText writes.
    TShortCut shortCut;
    const char* text;
  } cases[] = {{scCtrl | 'S', "Ctrl+S"},   {scShift | scCtrl | 0x70, "Shift+Ctrl+F1"}, {scAlt | 0x08, "Alt+BkSp"},
               {0x2E, "Del"},             {scCtrl | 0x0D, "Ctrl+Enter"},               {0x7B, "F12"},
               {scShift | 0x26, "Shift+Up"}, {0x35, "5"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
  }
  EXPECT_EQ(TextToShortCut("ctrl+s"), scCtrl | 'S');
  EXPECT_EQ(ShortCutToText(0), "");
  // A known modifier does not save an unknown key: the whole text gives 0, the same value that
  // stands for no shortcut.
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
}

TEST(ClassRegistry, FindsRegisteredClassesAndCreatesThemVirtually) {
  // Registered here, so the test does not depend on another test having run before it.
  RegisterTestClasses();
  EXPECT_EQ(GetClass("ttestpart"), TTestPart::StaticClass());
  EXPECT_EQ(FindClass("TTestModule"), TTestModule::StaticClass());
  // Registering a class registers its ancestors up to TPersistent.
  EXPECT_EQ(GetClass("TComponent"), TComponent::StaticClass());
  // The climb stops before TPersistent, which is not registered itself.
  EXPECT_EQ(GetClass("TPersistent"), nullptr);
  try {
    FindClass("TUnknownThing");
    // Reached only when FindClass returns. GetClass answers an unknown name with null, FindClass
    // raises.
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TUnknownThing not found");
  }
  RegisterClassAlias(TTestPart::StaticClass(), "TPartAlias");
  EXPECT_EQ(GetClass("TPartAlias"), TTestPart::StaticClass());
  // The name is already taken by TTestPart, and giving it to another class is refused.
  EXPECT_THROW(RegisterClassAlias(TTestModule::StaticClass(), "TPartAlias"), EFilerError);
  // Unregistering a class drops its aliases too, as the next line shows.
  UnRegisterClass(TTestPart::StaticClass());
  EXPECT_EQ(GetClass("TPartAlias"), nullptr);
  // Puts TTestPart back for the FindClass below; registering the other classes a second time does
  // no harm.
  RegisterTestClasses();

  TTestModule owner(nullptr);
  TComponent* made = CreateComponent(FindClass("TTestPart"), &owner);
  EXPECT_EQ(made->ClassType(), TTestPart::StaticClass());
  EXPECT_EQ(made->ClassName(), "TTestPart");
  EXPECT_EQ(made->GetOwnerComponent(), &owner);
  EXPECT_TRUE(made->InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(made->InheritsFrom(TTestModule::StaticClass()));
  EXPECT_EQ(made->ClassParent(), TComponent::StaticClass());
  // TTestFont descends from TPersistent but not from TComponent, so it cannot be created as a
  // component.
  EXPECT_THROW(CreateComponent(TTestFont::StaticClass(), &owner), EInvalidCast);
}

TEST(Persistent, AssignRaisesTheClassLibrarysErrorForUnknownPairs) {
  TTestFont font;
  TTestItem item(nullptr);
  try {
    // TTestItem is not a TTestFont, so the cast in TTestFont::Assign fails and the inherited
    // Assign raises with both class names.
    font.Assign(&item);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TTestItem to a TTestFont");
  }
  try {
    font.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TTestFont");
  }
  TTestFont other;
  other.Size = 12;
  font.Assign(&other);
  EXPECT_EQ(font.Size, 12);
}

}  // namespace

namespace {

// Has neither DECLARE_CLASS nor IMPLEMENT_CLASS, so its metadata can only come from TTestPart.
class TUndeclaredPart : public TTestPart {
public:
  using TTestPart::TTestPart;
};

TEST(ClassMetadata, UndeclaredClassesKeepTheirNameAndTheirAncestorsMetadata) {
  TUndeclaredPart part(nullptr);
  // ClassName follows the real C++ class, while ClassType gives the nearest declared ancestor.
  // Comparing ClassType therefore cannot tell this class from TTestPart.
  EXPECT_EQ(part.ClassName(), "TUndeclaredPart");
  EXPECT_EQ(part.ClassType(), TTestPart::StaticClass());
  EXPECT_TRUE(part.InheritsFrom(TPersistent::StaticClass()));
  EXPECT_NE(GetPropInfo(&part, "Kind"), nullptr);
  TStringList list;
  EXPECT_EQ(list.ClassName(), "TStringList");
  EXPECT_EQ(list.ClassType(), TObject::StaticClass());
  // TObject has no parent; null is what ends a walk up the class chain.
  EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
  EXPECT_TRUE(TTestModule2::StaticClass()->InheritsFrom(TTestModule::StaticClass()));
}

}  // namespace
