// Picture clauses and number words.
#include <xbase/BriskoFn32.h>

#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/FormatSettings.h>

#include <gtest/gtest.h>

namespace {

// Checks how Transform formats a value by its picture clause, which messages it raises for bad
// pictures and types, and how numbers are spelled in words. Most tests are tables of inputs and
// expected text walked by one loop, so a new case is normally just a new row. The format settings
// are global, so the fixture resets them before and after each test. ErrorOf turns a raised
// Exception into its message, which lets failures be compared as plain strings.
class XbaseTransform : public ::testing::Test {
protected:
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
};

// The Transform result is dropped because only the message matters. If nothing is raised, the
// fixed text "(no error)" comes back, so a picture that is wrongly accepted shows up as a readable
// mismatch.
std::string ErrorOf(std::initializer_list<TTransformArg> v, const std::string& picture) {
  try {
    Transform(v, picture);
  } catch (const Exception& e) {
    return e.GetMessage();
  }
  return "(no error)";
}

TEST_F(XbaseTransform, Pictures) {
  TDateTime xmas = EncodeDate(1999, 12, 24);
  // The mask sets the width. 12345.67 takes 9 characters as "12,345.67", and the 10 places after
  // the $ in "$999,999.99" leave one over, filled by a blank or, with "@$", by a second $. A mask
  // that is too narrow, such as "$99999", still gives the whole amount. In text pictures a literal
  // uses up a character: "!-X-x" on "abcdef" skips b and d and gives "Ace".
  const struct {
    const char* Name;
    // Got is filled while the table is built, so an exception in one row ends the test before the
    // first comparison.
    std::string Got, Want;
  } cases[] = {
      {"currency blank fill", Transform({12345.67}, "$999,999.99"), "$ 12,345.67"},
      {"currency dollar fill", Transform({12345.67}, "@$999,999.99"), "$$12,345.67"},
      {"currency fits", Transform({12345.67}, "$99999"), "$12,345.67"},
      {"asterisk fill", Transform({12.5}, "*99999.99"), "$***12.50"},
      {"digit mask", Transform({12345.67}, "999,999.99"), "12,345.67"},
      {"rounded", Transform({12345.67}, "9999"), "12346"},
      {"integer", Transform({42}, "9999"), "42"},
      {"decimals are zeros", Transform({3.14159}, "99.9999"), "3.1416"},
      {"currency value", Transform({Currency(7.5)}, "99.99"), "7.50"},
      {"negative in brackets", Transform({-5}, "@(999"), "(5)"},
      {"positive no brackets", Transform({5}, "@(999"), "5"},
      {"bracket default mask", Transform({-5}, "@("), "(5)"},
      {"date", Transform({xmas}, "@D"), "12/24/1999"},
      {"date lower case", Transform({xmas}, "@d"), "12/24/1999"},
      {"unknown function", Transform({5}, "@Z"), ""},
      {"unknown first", Transform({5}, "Q99"), ""},
      {"blank picture", Transform({5}, "   "), ""},
      {"alternating case", Transform({"abcdef"}, "!x!x!x"), "AbCdEf"},
      {"literals dropped", Transform({std::string("abcdef")}, "!-X-x"), "Ace"},
      {"picture longer than value", Transform({"ab"}, "!!!!"), "AB"},
      {"upper function", Transform({"abcdef"}, "@!"), "ABCDEF"},
      {"proper function", Transform({"o'neil-smith"}, "@P"), "O'Neil-Smith"},
      {"lone @ as text", Transform({"abc"}, "@"), ""},
      {"char", Transform({'q'}, "!"), "Q"},
      {"bool Y", Transform({true}, "Y"), "Y"},
      {"bool y false", Transform({false}, "y"), "N"},
      {"bool L", Transform({true}, "L"), "T"},
      {"bool t", Transform({true}, "t"), "True"},
      {"bool F", Transform({true}, "F"), "True"},
      {"bool W false", Transform({false}, "W"), "False"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
}

TEST_F(XbaseTransform, PictureErrors) {
  EXPECT_EQ(ErrorOf({true}, "Q"), "Invalid PICTURE Q in BTransForm()");
  EXPECT_EQ(ErrorOf({5}, ""), "Missing PICTURE clause in Transform()");
  // A lone @ raises for a number, also with blanks around it, while the Pictures table expects an
  // empty result for text.
  EXPECT_EQ(ErrorOf({5}, "@"), "Cannot use single @ as picture clause");
  EXPECT_EQ(ErrorOf({5}, "  @  "), "Cannot use single @ as picture clause");
  EXPECT_EQ(ErrorOf({"abc"}, "@Q"), "@Q is not a valid PICTURE!");
  const struct {
    int Kind;
    const char* Message;
  } kinds[] = {
      {TTransformArg::vtPointer, "Pointer datatype not supported in Transform()"},
      {TTransformArg::vtObject, "Object datatype not supported in Transform()"},
      {TTransformArg::vtClass, "Class datatype not supported in Transform()"},
      {TTransformArg::vtWideChar, "WideChar datatype not supported in Transform()"},
      {TTransformArg::vtPWideChar, "PWideChar datatype not supported in Transform()"},
      {TTransformArg::vtVariant, "Variant datatype not supported in Transform()"},
      {14, "Unknown data type as arg to Transform"},
  };
  // OfKind supplies just the type tag, and the expected message depends on that tag, not on the
  // picture.
  for (const auto& k : kinds) EXPECT_EQ(ErrorOf({TTransformArg::OfKind(k.Kind)}, "999"), k.Message);
}

TEST_F(XbaseTransform, NumberWords) {
  const struct {
    double X;
    const char* Want;
  } cases[] = {
      {123.45, "One Hundred Twenty-Three and 45/100ths"},
      {2345.67, "Two Thousand Three Hundred Forty-Five and 67/100ths"},
      {100, "One Hundred exactly"},
      {1000001, "One Million One exactly"},
      {0, " exactly"},
      {0.5, "and 50/100ths"},
      {19, "Nineteen exactly"},
      {20, "Twenty exactly"},
      {999999999, "Nine Hundred Ninety-Nine Million Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine exactly"},
      {1000, "One Thousand exactly"},
      {2000000.25, "Two Million and 25/100ths"},
  };
  // An empty group adds no word, so 1000001 has no "Thousand". Zero has no words at all but keeps
  // the suffix with its leading blank.
  for (const auto& c : cases) EXPECT_EQ(NumWord(c.X), c.Want) << c.X;
  EXPECT_EQ(NumberOfHundreds(0), "");
  EXPECT_EQ(NumberOfHundreds(110), "One Hundred Ten");
  EXPECT_EQ(NumberOfHundreds(40), "Forty");
  // The exponent comes first and the base second: 10 to the power of 3 is 1000.
  EXPECT_DOUBLE_EQ(Power(3, 10), 1000);
  EXPECT_DOUBLE_EQ(Power(2, -3), 9);  // the sign of the base is ignored
}

}  // namespace
