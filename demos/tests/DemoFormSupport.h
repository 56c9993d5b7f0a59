// The fixture of the windowed-program tests: a clean headless desktop on virtual time, a
// temporary settings root, the application initialised, scripts run when the loop goes idle
// (inside a modal dialog's loop too) and a PNG reader for probing screenshots of the programs.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <testing/FormTest.h>
#include <testing/PngPicture.h>

class DemoFormTest : public testing_support::FormTest {
protected:
  // Puts the caret at the end of an edit box's text and types over it: Backspaces for what is
  // there, then the text.
  void Retype(TWinControl* edit, const std::string& text) {
    ClickOn(edit);
    D().Key(0x23 /* VK_END */);
    D().Type(std::string(edit->GetText().size(), '\b') + text);
  }
};

// A decoded 8-bit RGB(A) PNG, read with python3's zlib as an outside decoder.
using TDemoPicture = testing_support::TPngPicture;

// Runs a program of the collection headless with COLLECTION_SCREENSHOT, in the folder given,
// with extra environment assignments; returns its exit status and output.
int RunProgramForScreenshot(const std::string& program, const std::string& folder, const std::string& png,
                            std::string& output, const std::string& env = "");
