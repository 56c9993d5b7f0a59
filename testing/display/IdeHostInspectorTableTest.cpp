// The object inspector's window shows what the `inspect` command lists, for every component
// class of every package: idehost (headless) loads each package, drops each class its palette
// lists on a new form, and prints both; every row must be there with the same value. Every set
// element and every string list of every class is set through the window (typed into its row,
// or edited in the string-list dialog behind its ellipsis), and the form saved, opened and
// saved again is the same file.
#include <algorithm>
#include <map>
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

// One row of `inspect`: "  Name = value [Editor] [attributes] {values}", with its path
// ("Font.Style.fsBold") from the rows above it.
struct InspectedRow {
  std::string path, value, editor;
};

std::vector<InspectedRow> InspectedRows(const std::vector<std::string>& lines) {
  std::vector<InspectedRow> rows;
  std::vector<std::string> names;
  for (std::string line : lines) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.find(" = ") == std::string::npos) continue;
    if (!line.empty() && line.back() == '}') line.erase(line.rfind(" {"));
    line.erase(line.rfind(" ["));  // the attributes
    const std::size_t editor = line.rfind(" [");
    InspectedRow row;
    row.editor = line.substr(editor + 2, line.size() - editor - 3);
    line.erase(editor);
    const std::size_t equals = line.find(" = ", indent);
    names.resize(indent / 2);
    names.push_back(line.substr(indent, equals - indent));
    for (const std::string& n : names) row.path += (row.path.empty() ? "" : ".") + n;
    row.value = line.substr(equals + 3);
    rows.push_back(row);
  }
  return rows;
}

// The lines idehost printed for each dropped component: from "dropped Name: Class" up to the
// next "designing".
std::map<std::string, std::vector<std::string>> LinesPerDrop(const std::string& output) {
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string>* current = nullptr;
  for (const std::string& l : Lines(output)) {
    if (l.rfind("dropped ", 0) == 0) current = &out[l.substr(8, l.find(':') - 8)];
    else if (l.rfind("designing ", 0) == 0) current = nullptr;
    else if (current) current->push_back(l);
  }
  return out;
}

TEST(IdeHostInspector, SetsAndStringListsSetThroughTheWindowComeBackFromTheFormFile) {
  testing_support::TempRoot root("idehostinspectorsets");
  int elements = 0, lists = 0;
  for (const char* package : kPackages) {
    SCOPED_TRACE(package);
    std::string palette = RunScript(root, "palette", "package " + std::string(package) + "\npalette\n");
    std::vector<std::string> classes;
    for (const std::string& line : Lines(palette))
      if (line.rfind("  T", 0) == 0 && line.find("(" + std::string(package) + ")") != std::string::npos)
        classes.push_back(line.substr(2, line.find(' ', 2) - 2));
    if (classes.empty()) continue;
    // What each class shows.
    std::string script = "package " + std::string(package) + "\n";
    for (const std::string& cls : classes) script += "form\ndrop " + cls + "\ninspect " + cls.substr(1) + "1\n";
    const auto before = LinesPerDrop(RunScript(root, "inspect", script));
    // Each set element turned over by typing into its row, each string list given two lines
    // in its dialog; then saved, opened and saved again.
    script = "package " + std::string(package) + "\n";
    std::map<std::string, std::map<std::string, std::string>> expected;  // name -> path -> value
    for (const auto& [name, lines] : before) {
      script += "form\ndrop T" + name.substr(0, name.size() - 1) + "\n";
      for (const InspectedRow& r : InspectedRows(lines)) {
        if (r.editor == "TSetElementProperty") {
          const std::string value = r.value == "True" ? "False" : "True";
          script += "inspectorset " + name + " " + r.path + " " + value + "\n";
          expected[name][r.path] = value;
          ++elements;
        } else if (r.editor == "TStringListProperty") {
          script += "onformset \"String List Editor\" Memo \"first of " + r.path + "\\nsecond of " + r.path + "\"\n"
                    "onform \"String List Editor\" OKButton\ninspectordialog " + name + " " + r.path + "\n";
          expected[name][r.path] = "";
          ++lists;
        }
      }
      const std::string saved = root.Work() + "/" + name + ".txt", twice = root.Work() + "/" + name + "-twice.txt",
                        again = root.Work() + "/" + name + "-again.txt";
      script += "saveform " + saved + "\nsaveform " + twice + "\nopenform " + saved + "\nsaveform " + again +
                "\ninspect " + name + "\n";
    }
    const std::string out = RunScript(root, "edits", script);
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    for (const auto& [name, values] : expected) {
      SCOPED_TRACE(name);
      const std::string saved = testing_support::ReadFile(root.Work() + "/" + name + ".txt");
      // A component that changes itself when its form is saved (the project component counts
      // its builds) writes another file at each save; the others write the same file again.
      if (testing_support::ReadFile(root.Work() + "/" + name + "-twice.txt") == saved) {
        EXPECT_EQ(testing_support::ReadFile(root.Work() + "/" + name + "-again.txt"), saved)
            << "opening and saving again changed the form file";
      }
      // Read back: the elements as set, the lines in the file.
      std::map<std::string, std::string> read;
      const std::size_t at = out.rfind("\nName = " + name + " [");
      ASSERT_NE(at, std::string::npos) << out;
      std::vector<std::string> after;
      for (const std::string& l : Lines(out.substr(at + 1))) {
        if (l.rfind("designing ", 0) == 0 || l.rfind("saved ", 0) == 0) break;
        after.push_back(l);
      }
      for (const InspectedRow& r : InspectedRows(after)) read[r.path] = r.value;
      for (const auto& [path, value] : values) {
        SCOPED_TRACE(path);
        if (value.empty()) {
          EXPECT_EQ(read[path], "(TStrings)");
          EXPECT_NE(saved.find("'second of " + path + "'"), std::string::npos) << saved;
        } else {
          EXPECT_EQ(read[path], value);
        }
      }
    }
  }
  EXPECT_GT(elements, 100) << "set elements set";
  EXPECT_GT(lists, 5) << "string lists set";
}

}  // namespace
