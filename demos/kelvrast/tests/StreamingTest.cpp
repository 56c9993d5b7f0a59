// The project information and the ellipsis label through a text form: read into a module or
// form, every published value taken, and written back to the same text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <classes/Streaming.h>
#include <kelvrast/LabelEllipsis.h>
#include <kelvrast/ProjectInfo.h>
#include <rtl/Streams.h>
#include <testing/FormTest.h>
#include <vcl/Forms.h>

namespace {

class KelvrastStreamingTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterClasses({TProjectInfo::StaticClass(), TLabelEllipsis::StaticClass(), TDataModule::StaticClass()});
  }
  TComponent* Read(const std::string& text) {
    std::string binary = ObjectTextToBinary(text);
    TMemoryStream in;
    in.WriteBuffer(binary.data(), Longint(binary.size()));
    in.SetPosition(0);
    return ReadComponent(&in, nullptr, Application);
  }
  std::string Write(TComponent* root) {
    TMemoryStream out;
    WriteComponent(&out, root);
    return ObjectBinaryToText(std::string(static_cast<const char*>(out.GetMemory()), std::size_t(out.GetSize())));
  }
};

TEST_F(KelvrastStreamingTest, ProjectInformationRoundTripsThroughATextForm) {
  // InstanceCheck False: reading runs the loading step, which must not take the name here.
  const std::string text =
      "object Module: TDataModule\r\n"
      "  Left = 0\r\n"
      "  Top = 0\r\n"
      "  object Proj: TProjectInfo\r\n"
      "    Company = '(RES)'\r\n"
      "    Title = 'Streamed Title'\r\n"
      "    ReleaseStatus = 'Beta'\r\n"
      "    Copyright = 'Copyright Kelvrast'\r\n"
      "    Version.vv = 2\r\n"
      "    Version.rr = 5\r\n"
      "    Version.pp = 7\r\n"
      "    InstanceCheck = False\r\n"
      "  end\r\n"
      "end\r\n";
  std::unique_ptr<TComponent> module;
  try {
    module.reset(Read(text));
  } catch (const Exception& e) {
    FAIL() << e.GetMessage();
  }
  auto* proj = dynamic_cast<TProjectInfo*>(module->FindComponent("Proj"));
  ASSERT_NE(proj, nullptr);
  EXPECT_EQ(proj->Title, "Streamed Title");
  EXPECT_EQ(proj->Copyright, "Copyright Kelvrast");
  EXPECT_FALSE(proj->InstanceCheck);
  EXPECT_EQ(proj->VersionText(), "2.5.0.7");
  EXPECT_TRUE(proj->GetIsFirstInstance()) << "the check ran once the values were read";
  // Loading filled "(RES)" from the program's resource (none here: empty), so write the typed
  // value back for the comparison.
  proj->Company = "(RES)";
  proj->ReleaseStatus = "Beta";
  EXPECT_EQ(Write(module.get()), text);
}

TEST_F(KelvrastStreamingTest, EllipsisStyleRoundTripsAndDefaultsStayOut) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName("Form");
  auto* label = new TLabelEllipsis(form.get());
  label->SetName("PathLabel");
  label->SetParent(form.get());
  label->SetEllipsis(elPath);
  auto* plain = new TLabelEllipsis(form.get());
  plain->SetName("Plain");
  plain->SetParent(form.get());
  std::string text = Write(form.get());
  EXPECT_NE(text.find("Ellipsis = elPath"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ellipsis = elNone"), std::string::npos) << "the default is not written";
  auto copy = std::make_unique<TForm>(nullptr);
  TMemoryStream in;
  std::string binary = ObjectTextToBinary(text);
  in.WriteBuffer(binary.data(), Longint(binary.size()));
  in.SetPosition(0);
  ReadComponent(&in, copy.get());
  auto* read = dynamic_cast<TLabelEllipsis*>(copy->FindComponent("PathLabel"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetEllipsis(), elPath);
  EXPECT_EQ(dynamic_cast<TLabelEllipsis*>(copy->FindComponent("Plain"))->GetEllipsis(), elNone);
}

// Alignment and WordWrap admit only left justification and no wrap: the published types name
// nothing else, a form file that asks for more is refused, and the label stays as it was.
TEST_F(KelvrastStreamingTest, AlignmentAndWordWrapAreRestricted) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName("Form");
  auto* label = new TLabelEllipsis(form.get());
  label->SetName("Label1");
  label->SetParent(form.get());
  struct Case {
    const char* property;
    const char* allowed;
    const char* refused;
  };
  const Case cases[] = {{"Alignment", "taLeftJustify", "taCenter"}, {"WordWrap", "False", "True"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    PPropInfo info = GetPropInfo(label, c.property);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->PropType->Kind, tkEnumeration);
    EXPECT_EQ(info->PropType->MinValue, 0);
    EXPECT_EQ(info->PropType->MaxValue, 0) << "one value only";
    EXPECT_EQ(GetEnumProp(label, c.property), c.allowed);
    EXPECT_THROW(SetEnumProp(label, c.property, c.refused), EPropertyError);
    std::string text = std::string("object Form: TForm\n  object Label1: TLabelEllipsis\n    ") + c.property + " = " +
                       c.refused + "\n  end\nend\n";
    EXPECT_ANY_THROW(Read(text));
  }
  EXPECT_EQ(static_cast<TLabel*>(label)->GetAlignment(), taLeftJustify);
  EXPECT_FALSE(static_cast<TLabel*>(label)->GetWordWrap());
  std::string written = Write(form.get());
  EXPECT_EQ(written.find("Alignment"), std::string::npos) << written;
  EXPECT_EQ(written.find("WordWrap"), std::string::npos) << written;
}

}  // namespace
