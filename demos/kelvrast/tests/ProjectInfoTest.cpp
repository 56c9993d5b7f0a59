// The project information from real version resources (a library built with one by the
// resource compiler), the version text, and the ellipsis label's shortened texts.
#include <gtest/gtest.h>

#include <string>

#include <kelvrast/LabelEllipsis.h>
#include <kelvrast/ProjectInfo.h>
#include <rtl/Paths.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>

namespace {

// Checks how TProjectInfo fills its properties from a version resource and how TLabelEllipsis
// shortens a caption to its width. The version tests call WithVersion, which builds a real shared
// library from a few lines of version text, and hand its path to TFileInfo or TProjectInfo.
// Properties are set before LoadProjectInfo, because that call decides from their current values
// what to fill in and what to leave. The label test needs no library and reads the result through
// GetLabelText.
class ProjectInfoTest : public testing_support::FormTest {
protected:
  // A shared library whose resources are made from version.txt by the resource compiler.
  std::string WithVersion(const std::string& versionTxt) {
    // Counting up gives each call in a test its own folder (res1, res2), so a second library never
    // overwrites the first.
    std::string dir = temp.Path("res" + std::to_string(++n));
    testing_support::RunCommand("mkdir -p '" + dir + "'");
    testing_support::WriteFile(dir + "/version.txt", versionTxt);
    std::string bin = dir + "/res.bin", cpp = dir + "/res.cpp", so = dir + "/libres.so";
    int status = 0;
    // The && runs the C++ compiler only if rescomp succeeded, and both halves send their errors to
    // standard output, so the text in out explains whichever step failed.
    std::string out = testing_support::RunCommand(std::string("'") + TEST_BINARY_DIR + "/rescomp' '" + dir + "' '" + bin +
                                                  "' '" + cpp + "' res 2>&1 && c++ -shared -fPIC -I'" + PROJECT_SOURCE_DIR +
                                                  "/platform/rtl/include' -o '" + so + "' '" + cpp + "' 2>&1",
                                                  &status);
    // ASSERT_EQ would not compile in a function that returns a value. A failed build is therefore
    // recorded here, and the path is returned all the same.
    EXPECT_EQ(status, 0) << out;
    return so;
  }
  testing_support::TempRoot temp;
  int n = 0;
};

TEST_F(ProjectInfoTest, VersionFlagsAndStringsComeFromTheResource) {
  // FILEFLAGS 0x09 is 0x01 (debug) plus 0x08 (private build), which is where the words "Debug
  // Private Build" expected below come from.
  std::string so = WithVersion(
      "FILEVERSION=1.2.0.0\nPRODUCTVERSION=1.2.0.0\nFILEFLAGSMASK=0x3F\nFILEFLAGS=0x09\n"
      "CompanyName=Kelvrast Test Works\nLegalCopyright=Copyright Kelvrast\nProductName=Test Application\n");
  TFileInfo file(so);
  ASSERT_NE(file.Fixed(), nullptr) << "no version resource read from " << so;
  EXPECT_EQ(file.GetString("CompanyName"), "Kelvrast Test Works");
  EXPECT_EQ(file.GetString("Missing"), "");
  EXPECT_EQ(file.BaseName(), "libres");

  struct Case {
    std::string status;
    std::string expected;
  } cases[] = {{"Beta", "Beta Debug Private Build"}, {"(RES)", "Debug Private Build"}, {"", "Debug Private Build"}};
  // "Beta" is kept and the flag words follow it, while "(RES)" and an empty status leave the flag
  // words alone. Title is not set here, yet it is filled from ProductName.
  for (const Case& c : cases) {
    TProjectInfo info(nullptr, so);
    info.ReleaseStatus = c.status;
    info.Company = "(RES)";
    info.Copyright = "Typed";
    info.LoadProjectInfo();
    EXPECT_EQ(info.ReleaseStatus, c.expected) << c.status;
    EXPECT_EQ(info.Company, "Kelvrast Test Works");
    EXPECT_EQ(info.Copyright, "Typed") << "a typed value stays";
    EXPECT_EQ(info.Title, "Test Application");
    EXPECT_EQ(info.VersionText(), "1.2") << "the product version 1.2.0.0";
  }
}

TEST_F(ProjectInfoTest, NoFlagsAndResGiveAnEmptyStatusAndFourPartVersions) {
  std::string so = WithVersion("FILEVERSION=1.2.3.0\nPRODUCTVERSION=1.2.3.0\nFILEFLAGS=0\n");
  TProjectInfo info(nullptr, so);
  info.ReleaseStatus = "(RES)";
  info.LoadProjectInfo();
  EXPECT_EQ(info.ReleaseStatus, "");
  EXPECT_EQ(info.VersionText(), "1.2.3.0");
  // A typed version is kept.
  TProjectInfo typed(nullptr, so);
  typed.GetVersion()->vv = 3;
  typed.LoadProjectInfo();
  EXPECT_EQ(typed.VersionText(), "3.0");
}

TEST_F(ProjectInfoTest, WithoutAResourceTypedValuesStayAndTheTitleFallsBack) {
  std::string plain = temp.Path("plainfile.bin");
  testing_support::WriteFile(plain, "no resources here");
  TProjectInfo info(nullptr, plain);
  info.ReleaseStatus = "Beta";
  info.Company = "Typed Company";
  // Must be set before loading, since the empty Title takes its value from here.
  Application->SetTitle("My Program");
  info.LoadProjectInfo();
  EXPECT_EQ(info.ReleaseStatus, "Beta");
  EXPECT_EQ(info.Company, "Typed Company");
  EXPECT_EQ(info.Title, "My Program") << "the application's title";
  EXPECT_EQ(Application->GetTitle(), "My Program");
  // The file information object exists even without a resource; only its version is null.
  EXPECT_EQ(info.GetFileInfo()->FileVersion(), nullptr);
}

TEST_F(ProjectInfoTest, EllipsisLabelShortensPathsInTheMiddleAndLinesAtTheEnd) {
  TForm* form = new TForm(Application);
  form->SetBounds(0, 0, 400, 200);
  auto* path = new TLabelEllipsis(form);
  path->SetParent(form);
  // An auto-sized label grows to fit its caption, and then nothing would need shortening.
  path->SetAutoSize(false);
  path->SetBounds(8, 8, 150, 16);
  path->SetEllipsis(elPath);
  path->SetCaption("/home/someone/projects/kelvrast/build/output/bin/Kelvrast");
  std::string shown = path->GetLabelText();
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_GT(shown.find("..."), 0u) << "the start stays: " << shown;
  EXPECT_EQ(shown.substr(shown.size() - 8), "Kelvrast") << "the file name stays: " << shown;
  EXPECT_LT(shown.size(), path->GetCaption().size());

  auto* line = new TLabelEllipsis(form);
  line->SetParent(form);
  line->SetAutoSize(false);
  line->SetBounds(8, 30, 120, 16);
  line->SetEllipsis(elEnd);
  line->SetCaption("1.2 (Demo Debug Private Build) - 17.12.2026 04:30:00");
  shown = line->GetLabelText();
  // Stops the test before size() - 3 could wrap below zero and make substr throw.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...") << shown;

  // The same overlong caption comes back whole, so the shortening affects only the label text and
  // not the stored caption.
  line->SetEllipsis(elNone);
  EXPECT_EQ(line->GetLabelText(), line->GetCaption());
  line->SetEllipsis(elEnd);
  line->SetCaption("short");
  EXPECT_EQ(line->GetLabelText(), "short") << "a text that fits is unchanged";
}

}  // namespace
