// Headless runs of the programs for the windowed-program tests.
#include "DemoFormSupport.h"

int RunProgramForScreenshot(const std::string& program, const std::string& folder, const std::string& png,
                            std::string& output, const std::string& env) {
  int status = -1;
  // Under the leak checker: the project's suppressions (system libraries' caches kept to the
  // end of the process are not leaks of the program).
  output = testing_support::RunCommand("cd " + folder + " && LSAN_OPTIONS=suppressions=" PROJECT_SOURCE_DIR
                                       "/scripts/lsan.supp COLLECTION_HEADLESS=1 COLLECTION_SCREENSHOT=" + png + " " + env +
                                           " " TEST_BINARY_DIR "/" + program + " 2>&1",
                                       &status);
  return status;
}
