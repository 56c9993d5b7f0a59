// What the speech component tests share: the text of the error a call raises, and a test on
// the scriptable engine that each fixture installs for its kind and that is removed after it.
#pragma once
#include <rtl/Exceptions.h>
#include <sapi/ScriptEngine.h>

#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The message of the exception that f raises, or "(no error)".
inline std::string SpeechErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMessage();
  }
  return "(no error)";
}

struct ScriptedSpeechTest : ::testing::Test {
  testing_support::TempRoot root{"speech"};
  std::shared_ptr<sapi::TScript> script = std::make_shared<sapi::TScript>();
  void TearDown() override {
    sapi::SetDialogHook(nullptr);
    sapi::ResetEngines();
  }
};
