// The settings root: which environment variable wins, and that its folders are created.
#include <rtl/SettingsRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Saves and restores the three variables the root depends on.
class SettingsRootTest : public ::testing::Test {
protected:
  // getenv returns a pointer into the environment that a later setenv may invalidate, so the value
  // is copied. An unset variable is kept as nullopt, distinct from one set to an empty string, so
  // TearDown knows whether to set or unset it.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/rtl-settingsroot-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    temp_ = tmpl;
  }
  void TearDown() override {
    // saved_ is filled in the order of kNames, so one index serves both. SetUp saves the variables
    // before it creates the folder, so the entries are there even when that creation fails.
    for (std::size_t i = 0; i < 3; ++i) {
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
    fs::remove_all(temp_);
  }
  // An empty value stands for "not set", which lets the case table below use "" for a missing
  // variable.
  static void Set(const char* name, const std::string& value) {
    if (value.empty()) unsetenv(name);
    else setenv(name, value.c_str(), 1);
  }
  static constexpr const char* kNames[3] = {"COLLECTION_SETTINGS_ROOT", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved_;
  std::string temp_;
};

TEST_F(SettingsRootTest, EnvironmentDecidesTheRoot) {
  struct Case {
    const char* root;
    const char* xdg;
    const char* home;
    const char* expected;  // below the temp folder
  };
  // The rows go from the strongest variable to the weakest. Trailing slashes are dropped before
  // the result is built, so "/xdg//" still gives "/xdg/collection". An explicit root is used as it
  // is, without a "collection" folder below it.
  const Case cases[] = {
      {"/explicit", "/xdg", "/home", "/explicit"},
      {"/explicit/", "", "", "/explicit"},
      {"", "/xdg", "/home", "/xdg/collection"},
      {"", "/xdg//", "/home", "/xdg/collection"},
      {"", "", "/home", "/home/.config/collection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("root=") + c.root + " xdg=" + c.xdg + " home=" + c.home);
    // The temp folder is put in front of non-empty values only; otherwise "" would become the temp
    // folder itself instead of an unset variable.
    Set("COLLECTION_SETTINGS_ROOT", *c.root ? temp_ + c.root : "");
    Set("XDG_CONFIG_HOME", *c.xdg ? temp_ + c.xdg : "");
    Set("HOME", *c.home ? temp_ + c.home : "");
    std::string expected = temp_ + c.expected;
    EXPECT_EQ(GetSettingsRoot(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
  }
}

TEST_F(SettingsRootTest, RelativeXdgConfigHomeIsIgnored) {
  unsetenv("COLLECTION_SETTINGS_ROOT");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  setenv("HOME", temp_.c_str(), 1);
  EXPECT_EQ(GetSettingsRoot(), temp_ + "/.config/collection");
  EXPECT_FALSE(fs::exists("relative/config"));
}

TEST_F(SettingsRootTest, SubFoldersAreCreatedOnDemand) {
  // None of the three levels exists yet, so the getters have to create the parents as well.
  std::string root = temp_ + "/deep/er/root";
  setenv("COLLECTION_SETTINGS_ROOT", root.c_str(), 1);
  EXPECT_EQ(GetWindowsDirectory(), root + "/windows");
  EXPECT_EQ(GetRegistryStoreDirectory(), root + "/registry");
  EXPECT_EQ(GetEngineConfigDirectory(), root + "/engine");
  for (const char* sub : {"windows", "registry", "engine"}) EXPECT_TRUE(fs::is_directory(root + "/" + sub)) << sub;
}

TEST_F(SettingsRootTest, RootThatIsAFileIsAnError) {
  std::string file = temp_ + "/file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
  setenv("COLLECTION_SETTINGS_ROOT", file.c_str(), 1);
  EXPECT_ANY_THROW(GetWindowsDirectory());
}

TEST_F(SettingsRootTest, AtomicWriteReplacesAndKeepsMode) {
  std::string file = temp_ + "/data.txt";
  std::string error;
  ASSERT_TRUE(rtl::detail::WriteFileAtomically(file, "one", &error)) << error;
  // The mode is changed between the two writes, so the second write has to carry it over to the
  // replaced content.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(rtl::detail::WriteFileAtomically(file, "two", &error)) << error;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::FILE* f = std::fopen(file.c_str(), "r");
  char buf[8] = {};
  // Reading at most 7 of the 8 zeroed bytes keeps a terminator for the string comparison.
  std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_STREQ(buf, "two");
  // Only the file itself is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_), fs::directory_iterator()), 1);
  // A missing parent folder is reported through the return value and the error text, and no
  // exception is expected.
  EXPECT_FALSE(rtl::detail::WriteFileAtomically(temp_ + "/missing/x.txt", "x", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
