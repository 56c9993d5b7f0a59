/*
 * Checks that Abort throws an EAbort that a handler for Exception catches, and that EInOutError
 * keeps its message and error code.
 */
#include <gtest/gtest.h>
#include <rtl/Exceptions.h>

TEST(Exceptions, AbortIsSilentAndCatchableAsException) {
  try {
    Abort();
    FAIL() << "Abort returned";
  } catch (const Exception& e) {
    EXPECT_NE(dynamic_cast<const EAbort*>(&e), nullptr);
  }
}

TEST(Exceptions, InOutErrorKeepsItsCode) {
  try {
    throw EInOutError("File not found", 2);
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
}
