// A version-2 expert host with a temporary settings root, and a helper that opens a text in
// an editor buffer of the host.
#pragma once
#include <ide/ExpertHost.h>
#include <testing/TempRoot.h>
#include <testing/TestOutput.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The add-in library the tests load.
inline const std::string kLibrary = std::string(TEST_BINARY_DIR) + "/libSKARBELL.so";

class SkarbellTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("skarbell");
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    work_ = root_->Work();
    host_ = std::make_unique<TIdeHost>(2);
    services_ = host_->NewServices();
  }
  void TearDown() override {
    ReleaseRef(services_);
    host_.reset();
    driver_.reset();
    root_.reset();
  }
  // Writes the text to a file of that name in the work folder and makes it the active buffer.
  std::string Open(const std::string& name, const std::string& text) {
    std::string path = work_ + "/" + name;
    testing_support::WriteFile(path, text);
    EXPECT_TRUE(host_->OpenFile(path));
    EXPECT_TRUE(host_->SetBufferText(path, text));
    return path;
  }
  // Where the screenshots go (made on first use).
  static std::string ShotsDir() {
    std::string dir = testing_support::TestOutputDir("screenshots/skarbell");
    std::filesystem::create_directories(dir);
    return dir;
  }
  std::string Buffer() const { return host_->BufferText(host_->ActiveFile()); }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  std::unique_ptr<TIdeHost> host_;
  TIdeServices* services_ = nullptr;
  std::string work_;
};
