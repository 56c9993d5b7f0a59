// The object inspector's window shows what the `inspect` command lists, for every component
// class of every package: idehost (headless) loads each package, drops each class its palette
// lists on a new form, and prints both; every row must be there with the same value.
#include <algorithm>
#include <sstream>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

namespace {

const char* const kPackages[] = {"StdComponents", "Brenwickset", "Fendrow",   "Floatmere",   "Glarrow",
                                 "Halvorn",       "Havelinset",  "Larkspen",  "Mendwell",    "Mirrowan",
                                 "OSTREL",        "Orlamby",     "Quennetset", "Quorrel",    "Sonabel",
                                 "Sorrelbyset",   "Tamsardset",  "Tessaly",   "Yarvick",     "diagramcomponents",
                                 "IdeTestPkg"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// "  Name = value [Editor] [attributes] {values}" as "  Name = value".
std::string WithoutEditor(std::string line) {
  if (!line.empty() && line.back() == '}') {
    std::size_t brace = line.rfind(" {");
    if (brace != std::string::npos) line.erase(brace);
  }
  for (int i = 0; i < 2; ++i) {
    std::size_t bracket = line.rfind(" [");
    if (bracket != std::string::npos) line.erase(bracket);
  }
  return line;
}

std::string RunScript(testing_support::TempRoot& root, const std::string& name, const std::string& script) {
  const std::string file = root.Work() + "/" + name + ".txt";
  testing_support::WriteFile(file, script);
  return testing_support::RunCommand("cd " + root.Work() + " && env -u DISPLAY COLLECTION_HEADLESS=1 " +
                                     std::string(TEST_BINARY_DIR) + "/idehost " + file + " 2>&1");
}

TEST(IdeHostInspector, ShowsWhatInspectListsForEveryClassOfEveryPackage) {
  testing_support::TempRoot root("idehostinspector");
  int compared = 0;
  for (const char* package : kPackages) {
    SCOPED_TRACE(package);
    // The package's classes, as its palette lists them.
    std::string palette = RunScript(root, "palette", "package " + std::string(package) + "\npalette\n");
    ASSERT_NE(palette.find("loaded " + std::string(package)), std::string::npos) << palette;
    std::vector<std::string> classes;
    for (const std::string& line : Lines(palette))
      if (line.rfind("  T", 0) == 0 && line.find("(" + std::string(package) + ")") != std::string::npos)
        classes.push_back(line.substr(2, line.find(' ', 2) - 2));
    if (classes.empty()) continue;  // a package of code only (Floatmere's engine)
    std::string script = "package " + std::string(package) + "\n";
    for (const std::string& cls : classes) {
      const std::string name = cls.substr(1) + "1";
      script += "form\ndrop " + cls + "\ninspect " + name + "\ninspector " + name + "\n";
    }
    const std::string out = RunScript(root, "classes", script);
    const std::vector<std::string> lines = Lines(out);
    // Every class drops, but forms (which are no components to drop on a form).
    const auto dropped = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("dropped ", 0) == 0;
    });
    const auto forms = std::count(lines.begin(), lines.end(), "error: Cannot drop a form on a form");
    EXPECT_EQ(std::size_t(dropped + forms), classes.size()) << out;
    // Each class: the lines after "dropped Name: Class" up to the next "designing".
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("dropped ", 0) != 0) continue;
      const std::string what = lines[i].substr(8);
      std::vector<std::string> inspected, events, shown;
      bool inInspector = false;
      std::size_t j = i + 1;
      for (; j < lines.size() && lines[j].rfind("designing ", 0) != 0; ++j) {
        const std::string& l = lines[j];
        if (l == "page Properties") inInspector = true;
        if (l.rfind("page ", 0) == 0 || l.rfind("error: ", 0) == 0) continue;
        if (inInspector) shown.push_back(l);
        else if (l.find(" [TMethodProperty] ") != std::string::npos) events.push_back(WithoutEditor(l));
        else inspected.push_back(WithoutEditor(l));
      }
      i = j - 1;
      SCOPED_TRACE(what);
      // The inspector shows the properties' page, then the events' page.
      inspected.insert(inspected.end(), events.begin(), events.end());
      EXPECT_FALSE(inspected.empty());
      EXPECT_EQ(shown, inspected);
      ++compared;
    }
  }
  EXPECT_GT(compared, 50) << "classes compared";
}

}  // namespace
