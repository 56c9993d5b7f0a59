// The form file reader and the class property table, on binary forms made by Free Pascal's
// converter (an independent writer of the format) and on damaged copies of them.
#include <formreader/FormReader.h>

#include <classes/Streaming.h>

#include <rtl/Exceptions.h>
#include <rtl/IniFiles.h>
#include <rtl/StringList.h>
#include <testing/TempRoot.h>
#include "DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;

namespace {

using devtoolstest::kForms;

std::vector<std::string> Entries(const ObjectData& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.Count(); ++i) out.push_back(d.Entry(i) + "/" + std::to_string(d.Kind(i)));
  return out;
}

// The tree as indented node texts.
void Dump(const TStructureNode* node, int depth, std::string& out) {
  out += std::string(std::size_t(depth) * 2, ' ') + node->Text + "\n";
  for (const auto& c : node->Children) Dump(c.get(), depth + 1, out);
}

const TStructureNode* Child(const TStructureNode* node, const std::string& text) {
  for (const auto& c : node->Children)
    if (c->Text == text) return c.get();
  return nullptr;
}

}  // namespace

TEST(FormReader, ReadsAFreePascalForm) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  // The unit's name picks the form file beside it.
  reader.ReadFormFile(kForms + "panel.pas");
  EXPECT_TRUE(reader.Messages.empty());
  EXPECT_EQ(reader.GetFormClassName(), "TForm1");
  EXPECT_EQ(reader.GetFormName(), "Form1");
  std::string tree;
  Dump(reader.GetRoot(), 0, tree);
  EXPECT_EQ(tree,
            "Dialog\n"
            "  TPanel:Panel1\n"
            "    TButton:Button1\n"
            "  TMemo:Memo1\n"
            "    TStrings:Lines.Strings\n"
            "  THeaderControl:HeaderControl1\n"
            "    Sections\n"
            "      Sections\n"
            "      Sections\n"
            "  TImage:Image1\n"
            "  TLabel:Label1\n");
  const TStructureNode* root = reader.GetRoot();
  // Signed small integers and sets are read; the binary picture is skipped.
  EXPECT_EQ(Entries(*root->Data),
            (std::vector<std::string>{"Left=200/1", "Top=-8/1", "Width=400/1", "Height=300/1", "Caption=Form1/2",
                                      "Color=clBtnFace/2", "Font.Style=[fsBold,fsItalic]/1", "OnResize=FormResize/2",
                                      "PixelsPerInch=96/1"}));
  const TStructureNode* memo = Child(root, "TMemo:Memo1");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Data->ValuePart(memo->Data->IndexOfName("Lines")), "Lines.Strings");
  EXPECT_EQ(memo->Data->Kind(memo->Data->IndexOfName("Lines")), vkStringList);
  const TStructureNode* lines = Child(memo, "TStrings:Lines.Strings");
  EXPECT_EQ(lines->Data->GetClassName(), "TStrings");
  EXPECT_FALSE(lines->Data->IsComponent());
  EXPECT_EQ(Entries(*lines->Data), (std::vector<std::string>{"Memo1/2", "Don't panic/2"}));
  EXPECT_EQ(lines->Data->NamePart(0), "");

  const TStructureNode* header = Child(root, "THeaderControl:HeaderControl1");
  const TStructureNode* sections = Child(header, "Sections");
  EXPECT_EQ(sections->Data->GetClassName(), "HeaderSections");
  ASSERT_EQ(sections->Children.size(), 2u);  // the item without properties has no node
  EXPECT_EQ(Entries(*sections->Children[1]->Data), (std::vector<std::string>{"Text=Size/2", "Width=7000/1"}));
  EXPECT_EQ(header->Data->ValuePart(header->Data->IndexOfName("Sections")), "Sections");

  // The picture of more than 64 KiB is stepped over whole: the next component reads right.
  const TStructureNode* image = Child(root, "TImage:Image1");
  EXPECT_EQ(image->Data->IndexOfName("Picture.Data"), -1);
  EXPECT_EQ(Entries(*Child(root, "TLabel:Label1")->Data),
            (std::vector<std::string>{"Left=200/1", "Top=80/1", "Width=32/1", "Height=13/1",
                                      "Caption=After the picture/2", "Anchors=[]/1"}));
  EXPECT_EQ(Child(root, "TPanel:Panel1")->Data->ValuePart(4), "It's a panel");
}

TEST(FormReader, UnknownValueStopsTheComponent) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  reader.ReadFormFile(kForms + "unknown.dfm");
  ASSERT_EQ(reader.Messages, (std::vector<std::string>{"~~~5~~~ Unknown code"}));
  const TStructureNode* edit = Child(reader.GetRoot(), "TEdit:Edit1");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Entries(*edit->Data), (std::vector<std::string>{"Left=4/1"}));
}

// A 32-bit integer is a value the reader does not take: like the other unknown types it stops
// the component with the "Unknown code" message, keeping the properties read before it.
TEST(FormReader, AThirtyTwoBitIntegerStopsTheComponent) {
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  reader.ReadFormFile(kForms + "int32.dfm");
  ASSERT_EQ(reader.Messages, (std::vector<std::string>{"~~~4~~~ Unknown code"}));
  EXPECT_EQ(reader.GetFormName(), "Form3");
  const TStructureNode* edit = Child(reader.GetRoot(), "TEdit:Edit1");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Entries(*edit->Data), (std::vector<std::string>{"Left=4/1"}));
}

TEST(FormReader, FormFileNamesAndSignatureSearch) {
  // The file name is cut before its first "."; the folders' dots stay.
  struct Case {
    const char* path;
    const char* form;
  };
  const Case cases[] = {
      {"/src/v1.2/Unit1.pas", "/src/v1.2/Unit1.dfm"},
      {"/src/v1.2/Unit1", "/src/v1.2/Unit1.dfm"},
      {"/src/Main.old.pas", "/src/Main.dfm"},
      {"/src/Main.pas.bak", "/src/Main.dfm"},
      {"Main.form.dfm", "Main.dfm"},
      {"C:\\APP.X\\MAIN.DFM", "C:\\APP.X\\MAIN.dfm"},
      {"C:\\APP.X\\MAIN.V2.PAS", "C:\\APP.X\\MAIN.dfm"},
  };
  for (const Case& c : cases) EXPECT_EQ(TFormFileReader::FormFileName(c.path), c.form) << c.path;

  TempRoot root("formnames");
  std::filesystem::create_directories(root.Path("v1.2"));
  // A resource header before the signature is passed over.
  WriteFile(root.Path("v1.2/Unit1.dfm"), std::string("\xFF\x0A\x00TFORM1\x00\x30\x10", 10) + ReadFile(kForms + "unknown.dfm"));
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  reader.ReadFormFile(root.Path("v1.2/Unit1.pas"));
  EXPECT_EQ(reader.GetFormName(), "Form2");
}

TEST(FormReader, DamagedFilesEndWithoutATree) {
  TempRoot root("formbad");
  TClassPropertyTable table(kForms + "class.cls");
  TFormFileReader reader(&table);
  reader.ReadFormFile(kForms + "panel.dfm");
  // A missing file raises the input/output error and keeps the tree.
  EXPECT_THROW(reader.ReadFormFile(root.Path("none.dfm")), EInOutError);
  EXPECT_NE(reader.GetRoot(), nullptr);
  WriteFile(root.Path("plain.dfm"), "no form in here");
  EXPECT_THROW(reader.ReadFormFile(root.Path("plain.dfm")), EReadError);
  EXPECT_EQ(reader.GetRoot(), nullptr);
  // Every cut of a real form ends in a read error or a tree, never outside the buffer.
  const std::string panel = ReadFile(kForms + "panel.dfm");
  for (std::size_t cut = 4; cut < panel.size(); cut += (cut < 700 || cut > panel.size() - 300) ? 1 : 997) {
    WriteFile(root.Path("cut.dfm"), panel.substr(0, cut));
    try {
      reader.ReadFormFile(root.Path("cut.dfm"));
    } catch (const EReadError&) {
      EXPECT_EQ(reader.GetRoot(), nullptr);
    }
  }
}

TEST(FormReader, ClassTableLoadsOnDemand) {
  TempRoot root("formclass");
  TClassPropertyTable table(kForms + "class.cls");
  EXPECT_EQ(table.PropertyCount("TButton"), 0);
  table.EnsureClassLoaded("TButton");
  EXPECT_EQ(table.PropertyCount("TButton"), 6);
  table.EnsureClassLoaded("TNoSuchClass");
  EXPECT_TRUE(table.IsLoaded("TNoSuchClass"));
  EXPECT_EQ(table.PropertyCount("TNoSuchClass"), 0);
  TStringList names, types;
  names.Add("old");
  table.FillPropertyColumns("TMemo", &names, &types);  // not loaded yet: both columns empty
  EXPECT_EQ(names.GetCount(), 0);
  table.EnsureClassLoaded("TMemo");
  table.FillPropertyColumns("TMemo", &names, &types);
  EXPECT_EQ(names.GetCommaText(), "Left,Top,Lines,TabOrder");
  EXPECT_EQ(types.GetCommaText(), "Integer,Integer,TStrings,Integer");
  EXPECT_EQ(table.TypeClass("TCaption"), 2);
  EXPECT_EQ(table.TypeClass("TColor"), 1);
  EXPECT_EQ(table.TypeClass("Unlisted"), 1);

  // The setting: empty at first, so the program folder's class.cls is taken and written back.
  TClassPropertyTable fromSetting;
  fromSetting.LoadClassFileSetting("/opt/brath");
  EXPECT_EQ(fromSetting.GetClassFile(), "/opt/brath/class.cls");
  EXPECT_EQ(TIniFile("brathset.ini").ReadString("Main", "ClassFile_D2", ""), "/opt/brath/class.cls");
  TIniFile("brathset.ini").WriteString("Main", "ClassFile_D2", kForms + "class.cls");
  fromSetting.LoadClassFileSetting("/opt/brath");
  EXPECT_EQ(fromSetting.GetClassFile(), kForms + "class.cls");
}

// Components nested in components and collections nested in collection items: as deep as the
// class library's own reader allows they are read, deeper they are refused with EReadError
// (a form of 30,000 nested components used to exhaust the stack).
TEST(FormReader, NestingIsBoundedAsTheClassLibraryBoundsIt) {
  TempRoot root("formdeep");
  TClassPropertyTable table(kForms + "class.cls");
  const std::string component = std::string("\x06TPanel\x01P", 9) + std::string(1, '\0');
  auto components = [&](int depth) {
    std::string form = "TPF0";
    for (int i = 0; i < depth; ++i) form += component;
    return form + std::string(std::size_t(depth) + 1, '\0');
  };
  const std::string item = std::string("\x01S\x0E\x01", 4);  // property S = collection, item
  auto collections = [&](int depth) {
    std::string form = "TPF0" + std::string("\x06TPanel\x01P", 9);
    for (int i = 0; i < depth; ++i) form += item;
    return form + std::string(std::size_t(depth) * 2 + 2, '\0');
  };
  struct Case {
    const char* what;
    std::string form;
    bool read;
  } cases[] = {
      {"components at the limit", components(MaxFormNesting), true},
      {"one component more", components(MaxFormNesting + 1), false},
      {"30,000 components", components(30000), false},
      {"collections below the limit", collections(MaxFormNesting - 1), true},
      {"30,000 collections", collections(30000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(root.Path("deep.dfm"), c.form);
    TFormFileReader reader(&table);
    if (c.read) {
      EXPECT_NO_THROW(reader.ReadFormFile(root.Path("deep.dfm")));
      EXPECT_NE(reader.GetRoot(), nullptr);
    } else {
      EXPECT_THROW(reader.ReadFormFile(root.Path("deep.dfm")), EReadError);
      EXPECT_EQ(reader.GetRoot(), nullptr);
    }
  }
  // The class library's reader refuses the deep form too.
  EXPECT_THROW(ObjectBinaryToText(components(30000)), EReadError);
}
