// Form streams: round trips between objects, binary and text; streams made by Free Pascal;
// form resources; damaged and truncated input.
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <classes/Filer.h>
#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps CRs and high bytes as they are in the file. A file that cannot be opened gives
// an empty string, which shows up as a failed comparison or read in the test that uses it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Data(const std::string& name) { return ReadFile(std::string(TEST_DATA_DIR) + "/" + name); }

// The library ends text lines with CRLF, while the data files and the literals here use LF. Only a
// CR directly before an LF is dropped, so a stray CR still shows up as a difference.
std::string Lf(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

std::string Binary(TComponent* root) {
  TStringStream out;
  WriteComponent(&out, root);
  return out.GetDataString();
}

// Two trees are compared through this text. It shows what the writer puts out, so properties left
// at their defaults do not appear, and differences in members that are not streamed go unseen.
std::string Text(TComponent* root) { return Lf(ObjectBinaryToText(Binary(root))); }

// Creates a new root from the class named in the stream. The cast is unchecked, so the stream must
// hold a TTestModule or a descendant; without an owner the caller must free the result.
TTestModule* Read(const std::string& binary, TComponent* owner = nullptr) {
  TStringStream in(binary);
  return static_cast<TTestModule*>(ReadComponent(&in, nullptr, owner));
}

class Streaming : public ::testing::Test {
protected:
  // The reader finds classes by name, so they must be registered before a stream is read. The
  // "Class ... not found" cases below rely on their names staying unregistered.
  void SetUp() override { RegisterTestClasses(); }
};

// Gives null both when the name is missing and when the component is of another class.
TTestPart* Part(TComponent* root, const char* name) {
  return dynamic_cast<TTestPart*>(root->FindComponent(name));
}

// ---- Another implementation's streams ----------------------------------------------------

TEST_F(Streaming, FreePascalStreamsConvertBackToTheirText) {
  // Each sample is a pair, a .bin stream and the .txt it should convert to. The first check covers
  // binary to text alone; the second goes from text to binary and back, so it does not depend on
  // the .bin.
  for (const char* name : {"values", "header", "lists"}) {
    std::string text = ObjectBinaryToText(Data(std::string(name) + ".bin"));
    EXPECT_EQ(Lf(text), Data(std::string(name) + ".txt")) << name;
    // and this library's own converter makes a stream that reads back to the same text
    EXPECT_EQ(Lf(ObjectBinaryToText(ObjectTextToBinary(Data(std::string(name) + ".txt")))),
              Data(std::string(name) + ".txt"))
        << name;
  }
}

TEST_F(Streaming, FreePascalStreamReadsToTheSameTree) {
  // The same module is built from the foreign binary and from text that went through this
  // library's converter. Equal texts could still share one mistake, so the fields are also checked
  // one by one below.
  std::unique_ptr<TTestModule> fromFpc(Read(Data("values.bin")));
  std::unique_ptr<TTestModule> fromText(Read(ObjectTextToBinary(Data("values.txt"))));
  EXPECT_EQ(Text(fromFpc.get()), Text(fromText.get()));

  TTestModule* m = fromFpc.get();
  EXPECT_EQ(m->GetName(), "TestModule1");
  EXPECT_EQ(m->GetTag(), 7);
  ASSERT_EQ(m->GetComponentCount(), 3);
  TTestPart* p1 = Part(m, "Part1");
  TTestPart* p2 = Part(m, "Part2");
  TTestPart* p3 = Part(m, "Part3");
  // The pointers are used without further checks from here on, so a missing part has to end the
  // test now.
  ASSERT_TRUE(p1 && p2 && p3);
  EXPECT_EQ(p1->GetTag(), -1);
  EXPECT_EQ(p1->Int, -100000);
  EXPECT_EQ(p1->Big, 12345678901234);
  EXPECT_TRUE(p1->Flag);
  EXPECT_EQ(p1->Letter, 'Q');
  EXPECT_EQ(p1->Kind, tkdSecond);
  EXPECT_EQ(p1->Kinds, (TTestKinds{tkdFirst, tkdThird}));
  EXPECT_EQ(p1->Ratio, 1.5);
  EXPECT_EQ(p1->Single, 0.25f);
  EXPECT_EQ(p1->Money, Currency::FromScaled(12345));
  EXPECT_EQ(p1->When, 36526.5);
  EXPECT_EQ(p1->Text, "It's a\r\ntest: \xE4");
  EXPECT_EQ(p1->Color, clRed);
  EXPECT_EQ(p1->Cursor, crHourGlass);
  EXPECT_EQ(p1->ShortCut, scCtrl | 'S');
  EXPECT_EQ(p1->GetFont()->Name, "Arial");
  EXPECT_EQ(p1->GetFont()->Size, 10);
  EXPECT_EQ(p1->GetFont()->Style, (TTestStyles{fsBold, fsUnderline}));
  EXPECT_EQ(p1->GetFont()->Color, clBlue);
  // The empty line in the middle is kept, and each line, the last one included, ends with CRLF.
  EXPECT_EQ(p1->GetLines()->GetText(), "one\r\n\r\nthree\r\n");
  // The count is asserted before items are fetched by index.
  ASSERT_EQ(p1->GetItems()->GetCount(), 3);
  auto* item0 = static_cast<TTestItem*>(p1->GetItems()->GetItem(0));
  auto* item1 = static_cast<TTestItem*>(p1->GetItems()->GetItem(1));
  EXPECT_EQ(item0->Caption, "First");
  EXPECT_EQ(item0->Width, 80);
  EXPECT_EQ(item1->Width, 50);
  EXPECT_EQ(item1->Link, p2);
  // Part1 and Part2 name each other, so whichever comes first in the stream refers to a component
  // that has not been read yet.
  EXPECT_EQ(p1->Buddy, p2);
  EXPECT_EQ(p1->Source, p2);
  EXPECT_EQ(p2->Buddy, p1);
  // The size is checked by itself because the data is raw bytes: the last two, at offsets 32 and
  // 33, lie above the ASCII range.
  EXPECT_EQ(p1->Blob.size(), 34u);
  EXPECT_EQ(p1->Blob.substr(32), "\xFF\x80");
  // The values need different integer widths: 1 and -2 fit in 8 bits, 300 needs 16 and 70000 more
  // than 16.
  EXPECT_EQ(p1->Extra, (std::vector<Integer>{1, -2, 300, 70000}));
  EXPECT_EQ(p2->Int, 2147483647);
  // 2.5E-7 has no exact binary form, so it is compared with a tolerance; 1.5 and 0.25 above are
  // exact and can be compared directly.
  EXPECT_DOUBLE_EQ(p2->Ratio, 2.5E-7);
  EXPECT_EQ(p2->Color, 1193046);
  EXPECT_EQ(p3->Big, -9000000000LL);
  // A single length byte reaches only 255, so this text has to come through the long string form.
  EXPECT_GT(p3->Text.size(), 255u);
}

// ---- Objects, binary and text ------------------------------------------------------------

TEST_F(Streaming, EveryValueKindSurvivesObjectsToBinaryToTextAndBack) {
  TTestModule module(nullptr);
  module.SetName("Module1");
  // The parts belong to the module they are created with, so the test does not delete them.
  auto* a = new TTestPart(&module);
  auto* b = new TTestPart(&module);
  a->SetName("A");
  b->SetName("B");
  // The values are chosen for their edges: 40000 is beyond a signed 16-bit integer, Big is beyond
  // 32 bits, and Letter is the quote character, which cannot stand plainly between quotes in the
  // text form.
  a->Int = 40000;
  a->Big = -(1LL << 50);
  a->Flag = true;
  a->Letter = '\'';
  a->Kind = tkdThird;
  a->Kinds = {tkdNone, tkdSecond};
  a->Ratio = -0.1;
  a->Single = 3.5f;
  a->Money = Currency::FromScaled(-98765);
  a->When = 45000.25;
  // Mixes a control character, bytes above 127 and a length of 312, so that escaping, line
  // breaking and the long string form are all needed for one value.
  a->Text = std::string("tab\there \x80\xFF ") + std::string(300, 'x');
  a->Color = clInfoBk;
  a->Cursor = -30;
  a->ShortCut = scAlt | 'X';
  a->GetFont()->Style = {fsItalic, fsStrikeOut};
  a->GetLines()->Add("first");
  a->GetLines()->Add("");
  // The first item is left as created, so an item with nothing set has to survive as well and keep
  // the linked one at index 1.
  a->GetItems()->Add();
  static_cast<TTestItem*>(a->GetItems()->Add())->Link = b;
  a->SetBuddy(b);
  a->OnChange = {&module, &TTestModule::OtherChanged};
  a->OnAsk = {&module, &TTestModule::AskHandler};
  // The explicit length is needed because the data starts with a NUL, where a plain literal would
  // end at once.
  a->Blob = std::string("\0\1\2", 3);
  a->Extra = {-1, 0, 1};
  b->SetBuddy(a);

  std::string binary = Binary(&module);
  std::string text = ObjectBinaryToText(binary);
  // The suffix keeps the kind of number through the text: s for Single, c for currency and d for
  // date, so that the way back picks the same binary value type.
  EXPECT_NE(text.find("    Single = 3.5s\r\n"), std::string::npos) << text;
  // The currency text holds the scaled integer and not the amount, so FromScaled(-98765) appears
  // as -98765c.
  EXPECT_NE(text.find("    Money = -98765c\r\n"), std::string::npos);
  EXPECT_NE(text.find("    When = 45000.25d\r\n"), std::string::npos);
  EXPECT_NE(text.find("    Letter = #39\r\n"), std::string::npos);
  EXPECT_NE(text.find("    Color = clInfoBk\r\n"), std::string::npos);
  // This cursor value is written as a plain number, whereas the colour above is written by its
  // identifier.
  EXPECT_NE(text.find("    Cursor = -30\r\n"), std::string::npos);
  // A long string starts on a line of its own. Characters outside plain ASCII leave the quotes as
  // decimal codes: the tab becomes #9, \x80 becomes #128 and \xFF becomes #255.
  EXPECT_NE(text.find("    Text = \r\n      'tab'#9'here '#128#255' xxx"), std::string::npos);
  EXPECT_NE(text.find("    OnChange = OtherChanged\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Ratio = 0"), std::string::npos);  // defaults are not written
  EXPECT_EQ(text.find("Tag"), std::string::npos);
  // Text holds floats to 15 digits, so only the text itself is exact both ways.
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);

  std::unique_ptr<TTestModule> copy(Read(ObjectTextToBinary(text)));
  // Comparing whole binaries works because the floats chosen above, -0.1 among them, come back
  // unchanged from 15 digits. Another value might not.
  EXPECT_EQ(Binary(copy.get()), binary);
  TTestPart* ca = Part(copy.get(), "A");
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ca->Text, a->Text);
  EXPECT_EQ(ca->Money, a->Money);
  EXPECT_EQ(ca->Ratio, -0.1);
  EXPECT_EQ(ca->Letter, '\'');
  EXPECT_EQ(ca->Blob, a->Blob);
  // The reference must lead to the B inside the copy; pointing at the original b would mean that
  // the trees are still tied together.
  EXPECT_EQ(ca->Buddy, Part(copy.get(), "B"));
  EXPECT_EQ(static_cast<TTestItem*>(ca->GetItems()->GetItem(1))->Link, Part(copy.get(), "B"));
  // The handler is stored by name only, so reading binds it to the new root instead of the
  // original module.
  EXPECT_TRUE(ca->OnChange == TNotifyEvent(copy.get(), &TTestModule::OtherChanged));
}

TEST_F(Streaming, TextFormsAcceptWhatTheFormatAllows) {
  // Lines of any ending, comment-free layout, ordered items, sets in lists, hex and #$ chars.
  std::string text =
      "object X: TThing\n"
      "  List = ( [a, b] 1 ( ) 'x' + 'y' #$41 )\r"
      "  Items = < item [3] Width = 1 end item end >\r\n"
      "  Data = { 0a 0B\n ff }\n"
      "  Name = Owner.Part1\n"
      "  Float = -1.5E3\n"
      "  Cur = 1.5c\n"
      "  object Child: TChild [2]\n"
      "  end\n"
      "end\n";
  // Shows the normal form of each liberty taken above. 'x' + 'y' is one value, while #$41 without
  // a plus is the next one, 'A'. Hex digits are joined across the line break and put in upper
  // case. -1.5E3 becomes -1500, and 1.5c is rounded to 2c because currency is held as a whole
  // scaled number.
  std::string expected =
      "object X: TThing\n"
      "  List = (\n"
      "    [a, b]\n"
      "    1\n"
      "    ()\n"
      "    'xy'\n"
      "    'A')\n"
      "  Items = <\n"
      "    item [3]\n"
      "      Width = 1\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "  Data = {\n"
      "    0A0BFF}\n"
      "  Name = Owner.Part1\n"
      "  Float = -1500\n"
      "  Cur = 2c\n"
      "  object Child: TChild [2]\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(Lf(ObjectBinaryToText(ObjectTextToBinary(text))), expected);
}

TEST_F(Streaming, ResourceHeadersAndFiles) {
  std::unique_ptr<TTestModule> module(Read(Data("values.bin")));
  TMemoryStream res;
  WriteComponentRes(&res, "TTestModule", module.get());
  auto* bytes = static_cast<const unsigned char*>(res.GetMemory());
  // The header starts with FF 0A 00, followed by the name in upper case and a NUL: 3 + 11 + 1 = 15
  // bytes. The length is given on both sides because the NULs would otherwise cut the strings
  // short.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 15), std::string("\xFF\x0A\x00TTESTMODULE\x00", 15));
  // Writing leaves the position at the end, so the stream must be rewound before it is read.
  res.SetPosition(0);
  TStringStream text;
  ObjectResourceToText(&res, &text);
  EXPECT_EQ(Lf(text.GetDataString()), Text(module.get()));

  std::string path = testing::TempDir() + "/classes_module.dfm";
  WriteComponentResFile(path, module.get());
  // Here the root exists already and is filled in place, unlike in Read, where the reader creates
  // it.
  TTestModule into(nullptr);
  ReadComponentResFile(path, &into);
  EXPECT_EQ(Text(&into), Text(module.get()));
  std::remove(path.c_str());

  TStringStream textIn(Data("values.txt")), resOut;
  ObjectTextToResource(&textIn, &resOut);
  resOut.SetPosition(0);
  TTestModule fromRes(nullptr);
  // ReadComponentAny takes a resource here and a text form in the last test, so the caller need
  // not say which one it has.
  ReadComponentAny(&resOut, &fromRes);
  EXPECT_EQ(Text(&fromRes), Text(module.get()));
}

// ---- Loading ------------------------------------------------------------------------------

TEST_F(Streaming, LoadedRunsOnceAfterReferencesAreFixedAndEventsAreBound) {
  std::unique_ptr<TTestModule> m(Read(ObjectTextToBinary(Data("values.txt"))));
  TTestPart* p1 = Part(m.get(), "Part1");
  TTestPart* p2 = Part(m.get(), "Part2");
  // Loaded must have run exactly once for the root as well as for the parts checked below.
  EXPECT_EQ(m->LoadedCount, 1);
  for (TTestPart* p : {p1, p2}) {
    EXPECT_EQ(p->LoadedCount, 1);
    EXPECT_TRUE(p->LoadingInConstructor);
    EXPECT_FALSE(p->GetComponentState().Contains(csLoading));
  }
  EXPECT_EQ(p1->BuddyAtLoaded, p2);  // a reference forward in the stream was in place
  EXPECT_EQ(p2->BuddyAtLoaded, p1);
  ASSERT_TRUE(p1->OnChange);
  p1->OnChange(p1);
  p2->OnChange(p2);
  // The list holds the two senders in call order and then a null, so both events reached handlers
  // on this module.
  EXPECT_EQ(m->changed, (std::vector<TObject*>{p1, p2, nullptr}));
  // Starts as true, so a false afterwards can only come from the handler, through the reference
  // parameter.
  bool allow = true;
  p1->OnAsk(p1, allow);
  EXPECT_FALSE(allow);
}

TEST_F(Streaming, OnlyTheComponentsReadAreLoading) {
  std::unique_ptr<TTestModule> m(Read(ObjectTextToBinary("object M: TTestModule\n object H: TTestHolder\n end\nend\n")));
  auto* holder = dynamic_cast<TTestHolder*>(m->FindComponent("H"));
  ASSERT_NE(holder, nullptr);
  // Inner is not named in the stream; it exists because the holder has it. Being created in the
  // middle of a read must not make it count as loading, nor bring it a Loaded call.
  EXPECT_FALSE(holder->Inner->LoadingInConstructor);
  EXPECT_FALSE(holder->GetComponentState().Contains(csLoading));
  EXPECT_EQ(holder->Inner->LoadedCount, 0);
}

TEST_F(Streaming, FormResourcesBuildInheritedModules) {
  TTestModule base(nullptr);
  // The name, the Tag and Base1 checked below come from the form found for the class; nothing in
  // the test sets them. True reports that a form was found, whereas the TTestPart at the end,
  // which has none, gives false.
  EXPECT_TRUE(InitInheritedComponent(&base, TComponent::StaticClass()));
  EXPECT_EQ(base.GetName(), "TestModule");
  EXPECT_EQ(base.GetTag(), 1);
  ASSERT_NE(Part(&base, "Base1"), nullptr);
  EXPECT_EQ(Part(&base, "Base1")->Text, "from the base form");

  TTestModule2 derived(nullptr);
  EXPECT_TRUE(InitInheritedComponent(&derived, TComponent::StaticClass()));
  EXPECT_EQ(derived.GetName(), "TestModule2");
  EXPECT_EQ(derived.GetTag(), 2);
  // Two and not three: the descendant's form changes the Base1 made by the ancestor's form and
  // adds only Extra1.
  ASSERT_EQ(derived.GetComponentCount(), 2);
  TTestPart* base1 = Part(&derived, "Base1");
  TTestPart* extra1 = Part(&derived, "Extra1");
  ASSERT_TRUE(base1 && extra1);
  EXPECT_EQ(base1->Text, "from the base form");  // from the ancestor's form
  EXPECT_EQ(base1->Int, 5);                      // changed by the descendant's form
  // Base1 comes from the first form and Extra1 from the second, so the link can be set only once
  // the second form has been read.
  EXPECT_EQ(base1->Buddy, extra1);
  EXPECT_EQ(extra1->Buddy, base1);
  EXPECT_EQ(static_cast<TTestItem*>(extra1->GetItems()->GetItem(0))->Link, base1);
  // Loaded once per component, after both forms are in.
  EXPECT_EQ(base1->LoadedCount, 1);
  EXPECT_EQ(extra1->LoadedCount, 1);
  EXPECT_EQ(derived.LoadedCount, 1);
  EXPECT_EQ(base1->BuddyAtLoaded, extra1);
  base1->OnChange(base1);
  extra1->OnChange(extra1);
  EXPECT_EQ(derived.changed, (std::vector<TObject*>{base1, extra1, nullptr}));

  TTestPart notAModule(nullptr);
  EXPECT_FALSE(InitInheritedComponent(&notAModule, TComponent::StaticClass()));
  // The message is checked too, so the exception is caught by hand; FAIL covers the case where
  // nothing is thrown.
  try {
    ReadComponentRes("TNoSuchForm", &notAModule);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource TNoSuchForm not found");
  }
}

// Borrowed and not owned. The test resets it to null before the module it points to is destroyed,
// as the lookup below would otherwise read a freed object.
TComponent* globalRoot = nullptr;
TComponent* FindTestRoot(const std::string& name) {
  return globalRoot && SameText(globalRoot->GetName(), name) ? globalRoot : nullptr;
}

TEST_F(Streaming, ReferencesToOtherRootsWaitForThem) {
  // The registration is global to the process, so it is undone further down to keep this lookup
  // out of later tests.
  RegisterFindGlobalComponentProc(FindTestRoot);
  std::unique_ptr<TTestModule> first(Read(ObjectTextToBinary(
      "object First: TTestModule\n object P: TTestPart\n  Source = Second.Q\n end\nend\n")));
  TTestPart* p = Part(first.get(), "P");
  EXPECT_EQ(p->Source, nullptr);  // Second is not there yet
  std::unique_ptr<TTestModule> second(Read(ObjectTextToBinary("object Second: TTestModule\n object Q: TTestPart\n end\nend\n")));
  globalRoot = second.get();
  // Making Second findable does not set the reference by itself; this call tries the waiting ones
  // again.
  GlobalFixupReferences();
  EXPECT_EQ(p->Source, Part(second.get(), "Q"));
  globalRoot = nullptr;
  UnregisterFindGlobalComponentProc(FindTestRoot);
  // A root that goes away takes its waiting references with it.
  std::unique_ptr<TTestModule> third(Read(ObjectTextToBinary(
      "object Third: TTestModule\n object P: TTestPart\n  Source = Nowhere.Q\n end\nend\n")));
  // The module is destroyed while its reference still waits. An entry left behind would make the
  // next call write into the freed P.
  third.reset();
  GlobalFixupReferences();
}

TEST_F(Streaming, HooksBindUnknownMethodsAndSkipUnknownProperties) {
  // Gone holds a list, so skipping it must consume the whole value. Int comes after it and arrives
  // as 3 only if the reader ends up exactly behind the list.
  std::string binary = ObjectTextToBinary(
      "object M: TTestModule\n object P: TTestPart\n  Gone = (1 2)\n  Int = 3\n  OnChange = Renamed\n end\nend\n");
  {
    // This first attempt has its own stream and reader because a failed read leaves the position
    // somewhere in the middle.
    TStringStream in(binary);
    TReader reader(&in);
    EXPECT_THROW(reader.ReadRootComponent(nullptr), EReadError);
  }
  struct Hooks : TObject {
    std::vector<std::string> messages;
    void OnError(TReader*, const std::string& message, bool& handled) {
      messages.push_back(message);
      // Setting handled makes the reader drop the property and carry on instead of raising the
      // error.
      handled = true;
    }
    void OnFindMethod(TReader*, const std::string& name, TMethod& method, bool& error) {
      if (name == "Renamed") {
        // The method is looked up on the class and names no object; the last check shows it bound
        // to the module just read.
        method = MethodAddress(TTestModule::StaticClass(), "PartChanged")->Code;
        error = false;
      }
    }
  } hooks;
  TStringStream in(binary);
  TReader reader(&in);
  reader.OnError = {&hooks, &Hooks::OnError};
  reader.OnFindMethod = {&hooks, &Hooks::OnFindMethod};
  std::unique_ptr<TComponent> m(reader.ReadRootComponent(nullptr));
  // There is one message only, so the renamed handler was accepted through its own hook and did
  // not count as an error.
  EXPECT_EQ(hooks.messages, (std::vector<std::string>{"Error reading P.Gone: Property Gone does not exist"}));
  TTestPart* p = Part(m.get(), "P");
  EXPECT_EQ(p->Int, 3);
  EXPECT_TRUE(p->OnChange == TNotifyEvent(static_cast<TTestModule*>(m.get()), &TTestModule::PartChanged));
}

// A handler the root's class does not publish (named on a form under design) is written under
// the name the writer's hook gives and bound again through the reader's hook, which is told
// the event's type; its code is the type's null code, so firing it does nothing.
TEST_F(Streaming, HooksNameHandlersTheRootDoesNotPublish) {
  std::unique_ptr<TTestModule> m(Read(ObjectTextToBinary("object M: TTestModule\n object P: TTestPart\n end\nend\n")));
  TTestPart* p = Part(m.get(), "P");
  const PTypeInfo type = TypeInfo<TNotifyEvent>();
  ASSERT_NE(type->NullCode, nullptr);
  TMethod named;
  named.Data = m.get();
  // The null code matches the event's signature but does nothing, so the event counts as assigned
  // and can still be fired.
  named.Code = type->NullCode;
  named.Member[0] = 7;
  named.Signature = type->MethodSignature;
  SetMethodProp(p, "OnChange", named);
  p->OnChange(p);  // does nothing
  struct Hooks : TObject {
    TMethod named;
    PTypeInfo type = nullptr;
    void Name(TWriter*, const TMethod& method, std::string& name) {
      // For other methods the name stays as the writer passed it, so the hook speaks only for the
      // handler it knows.
      if (method == named) name = "PartNamedOnly";
    }
    void Find(TReader* reader, const std::string& name, TMethod& method, bool& error) {
      // The type is noted during the call because the reader offers it only while a handler is
      // being bound; afterwards MethodType is null again, as checked below.
      type = reader->MethodType();
      if (name != "PartNamedOnly") return;
      method = named;
      error = false;
    }
  } hooks;
  hooks.named = named;
  TStringStream out;
  {
    TWriter plain(&out);
    plain.WriteRootComponent(m.get());
  }
  EXPECT_EQ(ObjectBinaryToText(out.GetDataString()).find("OnChange"), std::string::npos)
      << "without the hook the handler cannot be named";
  TStringStream withNames;
  {
    TWriter writer(&withNames);
    writer.OnFindMethodName = {&hooks, &Hooks::Name};
    writer.WriteRootComponent(m.get());
  }
  EXPECT_NE(ObjectBinaryToText(withNames.GetDataString()).find("OnChange = PartNamedOnly"), std::string::npos);
  TStringStream in(withNames.GetDataString());
  TReader reader(&in);
  reader.OnFindMethod = {&hooks, &Hooks::Find};
  std::unique_ptr<TComponent> read(reader.ReadRootComponent(nullptr));
  EXPECT_EQ(hooks.type, type);
  EXPECT_EQ(reader.MethodType(), nullptr) << "only while a handler is bound";
  EXPECT_TRUE(GetMethodProp(Part(read.get(), "P"), "OnChange") == named);
}

// ---- Bad input ----------------------------------------------------------------------------

TEST_F(Streaming, DamagedStreamsRaiseReadErrorsNamingTheFault) {
  std::string good = ObjectTextToBinary("object M: TTestModule\n object P: TTestPart\n  Int = 1\n end\nend\n");
  // Builds a damaged stream by swapping one byte sequence in a good one. The check reports a
  // pattern that is no longer there, in which case replace throws std::out_of_range. The byte
  // strings carry explicit lengths because some contain NULs.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  auto withText = [](const std::string& text) { return ObjectTextToBinary(text); };
  struct Case {
    const char* what;
    std::string stream;
    const char* message;
  } cases[] = {
      {"signature", "TPF1" + good.substr(4), "Invalid stream format"},
      {"empty", "", "Invalid stream format"},
      {"class", withText("object M: TTestModule\n object P: TNoSuchPart\n end\nend\n"), "Class TNoSuchPart not found"},
      {"root class", withText("object M: TNoSuchRoot\nend\n"), "Class TNoSuchRoot not found"},
      {"not a component class", withText("object M: TTestModule\n object P: TTestFont\n end\nend\n"),
       "Class TTestFont not found"},
      {"property", withText("object M: TTestModule\n object P: TTestPart\n  Nope = 1\n end\nend\n"),
       "Error reading P.Nope: Property Nope does not exist"},
      {"value type", replace(std::string("\x03Int\x02\x01", 6), std::string("\x03Int\x06\x01x", 7)),
       "Error reading P.Int: Invalid property value"},
      {"unknown value type", replace(std::string("\x03Int\x02\x01", 6), std::string("\x03Int\x63\x01", 6)),
       "Error reading P.Int: Invalid property value"},
      {"enumeration", withText("object M: TTestModule\n object P: TTestPart\n  Kind = tkdTenth\n end\nend\n"),
       "Error reading P.Kind: Invalid property value"},
      {"set element", withText("object M: TTestModule\n object P: TTestPart\n  Kinds = [tkdFirst, x]\n end\nend\n"),
       "Error reading P.Kinds: Invalid property value"},
      {"colour", withText("object M: TTestModule\n object P: TTestPart\n  Color = clPlaid\n end\nend\n"),
       "Error reading P.Color: Invalid property value"},
      {"method", withText("object M: TTestModule\n object P: TTestPart\n  OnChange = Missing\n end\nend\n"),
       "Error reading P.OnChange: Invalid property value: method Missing not found"},
      {"method signature", withText("object M: TTestModule\n object P: TTestPart\n  OnChange = AskHandler\n end\nend\n"),
       "Error reading P.OnChange: Invalid property value: the method does not suit OnChange"},
      {"reference class", withText("object M: TTestModule\n object P: TTestPart\n  Buddy = Q\n end\n object Q: TTestModule\n end\nend\n"),
       "Invalid reference Q for Buddy: Invalid property value: a TTestModule is not a TTestPart"},
      {"name", withText("object M: TTestModule\n object P: TTestPart\n end\n object p: TTestPart\n end\nend\n"),
       "Error reading p: A component named p already exists"},
      {"long string length", replace(std::string("\x03Int\x02\x01", 6), std::string("\x04Text\x0C\xFF\xFF\xFF\x7F", 10)),
       "Error reading P.Text: Stream read error"},
      {"binary length", replace(std::string("\x03Int\x02\x01", 6), std::string("\x04" "Blob\x0A\x00\x00\x00\x10", 10)),
       "Error reading P.Blob: Stream read error"},
      {"nesting", "TPF0" + [] {
         // Opens 1000 parts inside one another and closes none. The reader has to stop with an
         // error rather than run out of stack; the message for this case is null, so any
         // EFilerError will do.
         std::string s;
         for (int i = 0; i < 1000; ++i) s += std::string("\x09TTestPart\x01P\x00", 13);
         return std::string("\x0BTTestModule\x01M\x00", 15) + s;
       }(),
       nullptr},
  };
  for (const Case& c : cases) {
    // Each case has its own owner, so the count after the failure shows whether the partly read
    // tree was freed.
    TTestModule owner(nullptr);
    TStringStream in(c.stream);
    try {
      ReadComponent(&in, nullptr, &owner);
      // Reached only when the read succeeds. The failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << c.what << " was read";
    } catch (const EFilerError& e) {
      if (c.message) {
        EXPECT_EQ(e.GetMessage(), c.message) << c.what;
      }
    }
    EXPECT_EQ(owner.GetComponentCount(), 0) << c.what;
  }
}

TEST_F(Streaming, EveryTruncationIsAReadErrorAndLeavesNothingBehind) {
  std::string full = ObjectTextToBinary(Data("values.txt"));
  // Tries each proper prefix, from the empty stream to one byte short. The complete stream is left
  // out because it would read without an error.
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::string cut = full.substr(0, n);
    TTestModule owner(nullptr);
    {
      TStringStream in(cut);
      EXPECT_THROW(ReadComponent(&in, nullptr, &owner), EFilerError) << "cut at " << n;
    }
    EXPECT_EQ(owner.GetComponentCount(), 0) << "cut at " << n;
    {
      // The converter creates no components, so it has to notice the early end by itself.
      TStringStream in(cut), out;
      EXPECT_THROW(ObjectBinaryToText(&in, &out), EFilerError) << "cut at " << n;
    }
    // Reading into an existing root keeps what it had and adds nothing.
    TTestModule into(nullptr);
    // This part was there before the read, so cleaning up must remove only what the read added:
    // the count has to be 1 and the pointer the same.
    auto* mine = new TTestPart(&into);
    mine->SetName("Mine");
    TStringStream in(cut);
    EXPECT_THROW(ReadComponent(&in, &into), EFilerError) << "cut at " << n;
    ASSERT_EQ(into.GetComponentCount(), 1) << "cut at " << n;
    EXPECT_EQ(into.GetComponents(0), mine);
    // A failed read must also take back the loading state, or the root would go on behaving as if
    // it were still being read.
    EXPECT_FALSE(into.GetComponentState().Contains(csLoading));
  }
}

TEST_F(Streaming, FlippedBytesNeverCrash) {
  std::string full = ObjectTextToBinary(Data("values.txt"));
  // The fixed seed makes each run try the same 3000 streams, so a failure can be repeated.
  // Unsigned arithmetic wraps by definition, which the generator below relies on.
  unsigned seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = full;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245 + 12345;
      // Position and value come from the higher bits because the low bits of such a generator
      // repeat after short cycles. Two of the three changes may hit the same byte.
      damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 20);
    }
    TTestModule owner(nullptr);
    try {
      TStringStream in(damaged);
      // Some damaged streams still read. Deleting the result takes it out of the owner, so the
      // count below is zero whether the read worked or threw.
      delete ReadComponent(&in, nullptr, &owner);
    } catch (const Exception&) {
    }
    EXPECT_EQ(owner.GetComponentCount(), 0);
    try {
      TStringStream in(damaged), out;
      ObjectBinaryToText(&in, &out);
    } catch (const Exception&) {
    }
  }
}

TEST_F(Streaming, BadTextNamesTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"object A: TX\n  B 1\nend\n", "'=' expected on line 2"},
      {"thing A: TX\nend\n", "'OBJECT' expected on line 1"},
      {"object A: TX\n  B = 'open\nend\n", "Invalid string constant on line 2"},
      {"object A: TX\n  B = {0A1}\nend\n", "Invalid binary value on line 2"},
      {"object A: TX\n  B = (1 2\n", "')' expected on line 3"},
      {"object A: TX\n  B = 99999999999999999999\nend\n", "Invalid integer value '99999999999999999999' on line 2"},
      {"object A: TX\n\n  B = =\nend\n", "Invalid property value on line 3"},
      {"object A: TX\n  B = 1\n", "Identifier expected on line 3"},
  };
  for (const Case& c : cases) {
    try {
      ObjectTextToBinary(std::string(c.text));
      ADD_FAILURE() << c.text;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.GetMessage(), c.message) << c.text;
    }
  }
  // 5000 opening brackets must end in a parser error instead of exhausting the stack; only the
  // type of the exception is checked.
  std::string deep = "object A: TX\n  B = " + std::string(5000, '(') + "\nend\n";
  EXPECT_THROW(ObjectTextToBinary(deep), EParserError);
}

}  // namespace

namespace {

TEST_F(Streaming, DescendantsWriteOnlyWhatDiffersFromTheirAncestor) {
  // The ancestor and the descendant are both filled from this text, so they differ only in what is
  // changed afterwards.
  const std::string baseText =
      "object TestModule: TTestModule\n"
      "  Tag = 1\n"
      "  object Base1: TTestPart\n"
      "    Kinds = [tkdFirst]\n"
      "    Text = 'from the base'\n"
      "    Font.Size = 9\n"
      "    Lines.Strings = (\n"
      "      'a')\n"
      "    OnChange = PartChanged\n"
      "  end\n"
      "end\n";
  TTestModule ancestor(nullptr);
  {
    TStringStream in(ObjectTextToBinary(baseText));
    ReadComponent(&in, &ancestor);
  }
  TTestModule2 derived(nullptr);
  {
    TStringStream in(ObjectTextToBinary(baseText));
    ReadComponent(&in, &derived);
  }
  // Reading gave the root the name from the text, TestModule, so it is renamed only after the
  // read.
  derived.SetName("TestModule2");
  derived.SetTag(2);
  TTestPart* base1 = Part(&derived, "Base1");
  base1->Int = 5;
  // Leaving a property out would mean "as in the ancestor". An emptied set and a cleared event
  // therefore have to be written out, as [] and nil.
  base1->Kinds = {};
  base1->OnChange = nullptr;
  // Has no counterpart in the ancestor, so it is written as object and not inherited, with its
  // Font.Name and Items lines, while Base1 leaves out the Text, font size and lines it still
  // shares.
  auto* extra = new TTestPart(&derived);
  extra->SetName("Extra1");
  extra->SetBuddy(base1);

  TStringStream out;
  WriteDescendent(&out, &derived, &ancestor);
  EXPECT_EQ(Lf(ObjectBinaryToText(out.GetDataString())),
            "inherited TestModule2: TTestModule2\n"
            "  Tag = 2\n"
            "  inherited Base1: TTestPart\n"
            "    Int = 5\n"
            "    Kinds = []\n"
            "    OnChange = nil\n"
            "  end\n"
            "  object Extra1: TTestPart\n"
            "    Font.Name = 'MS Sans Serif'\n"
            "    Items = <>\n"
            "    Buddy = Base1\n"
            "  end\n"
            "end\n");

  // The ancestor's form and then the descendant's give the descendant again.
  TTestModule2 rebuilt(nullptr);
  // Holds back the Loaded calls over both reads. NotifyGlobalLoading then makes them and
  // EndGlobalLoading closes the bracket, which is why Base1 ends with a count of 1 although two
  // streams touched it.
  BeginGlobalLoading();
  {
    TStringStream in(ObjectTextToBinary(baseText));
    ReadComponent(&in, &rebuilt);
  }
  {
    // Must come second: its inherited entries expect the Base1 that the first read created.
    TStringStream in(out.GetDataString());
    ReadComponent(&in, &rebuilt);
  }
  NotifyGlobalLoading();
  EndGlobalLoading();
  EXPECT_EQ(Text(&rebuilt), Text(&derived));
  EXPECT_EQ(Part(&rebuilt, "Base1")->LoadedCount, 1);
}

}  // namespace

namespace {

TEST_F(Streaming, TextFormFilesMayBeUtf8OrWindows1252) {
  // The same word is given once in UTF-8 behind a byte order mark, as C3 A4, and once as the
  // single byte E4 without a mark. Both must end up as E4 in memory.
  for (const std::string& text : {std::string("\xEF\xBB\xBFobject M: TTestModule\n object P: TTestPart\n  Text = 'M\xC3\xA4rz'\n end\nend\n"),
                                  std::string("object M: TTestModule\n object P: TTestPart\n  Text = 'M\xE4rz'\n end\nend\n")}) {
    TStringStream in(text);
    // With no root passed, the module is created from the text and the unique_ptr frees it.
    std::unique_ptr<TComponent> m(ReadComponentAny(&in, nullptr));
    EXPECT_EQ(Part(m.get(), "P")->Text, "M\xE4rz");
  }
}

}  // namespace
