// The command-line starter: the help viewer's command lines reach the help service, every
// other command line is refused.
#include <vcl/Forms.h>
#include <vcl/WinExec.h>

#include <gtest/gtest.h>
#include <rtl/SysErrors.h>

TEST(WinExec, OnlyTheHelpViewerStarts) {
  HelpRequests().clear();
  EXPECT_GT(WinExec("Winhelp BRATH_D2.HLP", SW_SHOWNORMAL), 31u);
  EXPECT_GT(WinExec("  WINHELP.EXE  C:\\HELP\\A B.HLP  ", SW_SHOWNORMAL), 31u);
  ASSERT_EQ(HelpRequests().size(), 2u);
  EXPECT_EQ(HelpRequests()[0].File, "BRATH_D2.HLP");
  EXPECT_EQ(HelpRequests()[0].Command, UINT(HELP_CONTENTS));
  EXPECT_EQ(HelpRequests()[1].File, "C:\\HELP\\A B.HLP");
  for (const char* refused : {"notepad readme.txt", "", "   ", "winhelpx a.hlp", "sh -c 'rm -rf /'"}) {
    EXPECT_EQ(WinExec(refused, SW_SHOWNORMAL), UINT(ERROR_FILE_NOT_FOUND)) << refused;
  }
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), UINT(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(HelpRequests().size(), 2u);
}
