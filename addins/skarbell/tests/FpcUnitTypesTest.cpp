// ListUnitTypes on real units of Debian's Free Pascal sources against what ppudump reads from
// the installed compiled units. Every difference is listed with its reason in
// data/fpc_unit_types.txt ("unit +|- kind name  # reason": + found only by the scan, - only by
// the compiler).
#include "FpcOracle.h"
#include "SkarbellFixture.h"

#include <skarbell/PropGen.h>
#include <testing/Required.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;

// Sources and compiled units must come from the same Free Pascal version; otherwise real changes
// between versions would show up as differences of the scan.
const std::string kSources = "/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/";
const std::string kUnits = "/usr/lib/x86_64-linux-gnu/fpc/3.2.2/units/x86_64-linux/fcl-base/";

TEST_F(SkarbellTest, ListUnitTypesAgreesWithTheCompilerOnFclUnits) {
  ASSERT_TRUE(testing_support::ToolInstalled("ppudump", "fp-utils"));
  ASSERT_TRUE(testing_support::DataInstalled(kSources + "contnrs.pp", "the Debian package fpc-source"));
  ASSERT_TRUE(testing_support::DataInstalled(kUnits + "contnrs.ppu", "the Debian package fp-units-fcl"));
  // The expected differences, without their reasons.
  std::set<std::string> expected;
  std::ifstream list(std::string(TEST_DATA_DIR) + "/fpc_unit_types.txt");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == ';') continue;
    auto hash = line.find('#');
    ASSERT_NE(hash, std::string::npos) << "a difference without its reason: " << line;
    // Cutting the reason and the blanks before it leaves the same form as the entries built below:
    // unit, sign, kind and name.
    std::string entry = line.substr(0, hash);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    expected.insert(entry);
  }
  std::set<std::string> found;
  for (const char* unit : {"contnrs", "custapp", "inifiles", "eventlog", "fptimer", "syncobjs", "streamex", "csvdocument"}) {
    SCOPED_TRACE(unit);
    std::string source = kSources + unit + ".pp";
    ASSERT_TRUE(std::filesystem::exists(source));
    std::set<std::string> ours, theirs;
    // The source is opened under a .pas name because the property parser accepts only unit files,
    // and these sources end in .pp.
    Open(std::string(unit) + ".pas", ReadFile(source));
    TCodeParser parser(services_, TParserKind::Property);
    // One parser serves all three listings, so each must work after the one before. The prefixed
    // kind has to match the words the script prints for the compiler's side.
    for (const auto& n : ListUnitTypes(parser, TUnitTypes::Classes)) ours.insert("class " + n);
    for (const auto& n : ListUnitTypes(parser, TUnitTypes::Enumerated)) ours.insert("enum " + n);
    for (const auto& n : ListUnitTypes(parser, TUnitTypes::MethodPointers)) ours.insert("event " + n);
    std::istringstream in(RunCommand("ppudump -Fj " + kUnits + unit + ".ppu | " + Python() + " '" +
                                     std::string(TEST_DATA_DIR) + "/ppu_types.py'"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) theirs.insert(line);
    // Without this check, a failed dump would make every scanned type look like a difference.
    ASSERT_FALSE(theirs.empty());
    for (const auto& t : ours)
      if (!theirs.count(t)) found.insert(std::string(unit) + " + " + t);
    for (const auto& t : theirs)
      if (!ours.count(t)) found.insert(std::string(unit) + " - " + t);
  }
  std::string report;
  for (const auto& f : found) report += f + "\n";
  // The sets must be equal, so the test fails on a new difference and also on a listed one that no
  // longer occurs.
  EXPECT_EQ(found, expected) << report;
}

}  // namespace
