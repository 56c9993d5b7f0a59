// What the table utility components publish, name and type, against the lists their
// documentation gives.
#include <mendwell/Rebdlg.h>
#include <mendwell/TRepDlg.h>
#include <mendwell/Vantrel.h>
#include <mendwell/VantrelIdx.h>
#include <mendwell/Verdlg.h>

#include <testing/PublishedList.h>

#include <gtest/gtest.h>

namespace {

using testing_support::PublishesExactly;

// Works on class references alone, so no component is created and no database file is needed. The
// names and types are plain strings that the compiler can't tie to the classes: after a property
// is renamed or retyped this still builds, and the mismatch shows only when the test runs.
// EXPECT_TRUE doesn't end the test, so one run reports on all five classes even if the first
// differs.
TEST(TableUtilityPublishedLists, EachClassPublishesItsList) {
  // Shared by all five checks as their second argument, so a change here affects each of them.
  const TClass component = TComponent::StaticClass();
  // Set types are spelled out by element, as in "set of TVerifyOption"; the alias stands beside it
  // only as a comment.
  EXPECT_TRUE(PublishesExactly(TVantrel::StaticClass(), component,
                               {{"CBActive", "Boolean"},
                                {"Pack", "Boolean"},
                                {"Options", "set of TVerifyOption"}  /* TVerifyOptions */,
                                {"Password", "string"},
                                {"Table", "TTable"},
                                {"TableName", "string"},
                                {"tErrTableName", "string"},
                                {"tBkUpTableName", "string"},
                                {"tKeyVTableName", "string"},
                                {"tProbTableName", "string"},
                                {"AltStructName", "string"},
                                {"AltStructAlways", "Boolean"},
                                {"AlwaysRebuild", "Boolean"},
                                {"CBVerifyDialog", "TVerifyDlg"},
                                {"CBRebuildDialog", "TRebuildDlg"},
                                {"OnInfoVerify", "TInfoVerifyEvent"},
                                {"OnInfoRebuild", "TInfoRebuildEvent"},
                                {"OnInfoVerReb", "TInfoVerRebEvent"}}));
  // Password, Table and TableName appear in TVantrel's list too, but each list is complete in
  // itself. The event names here begin with a lower-case "on", unlike TVantrel's.
  EXPECT_TRUE(PublishesExactly(TIdxUtl::StaticClass(), component,
                               {{"Password", "string"},
                                {"RegenAll", "Boolean"},
                                {"Table", "TTable"},
                                {"TableName", "string"},
                                {"onInfoIdxCheck", "TInfoIdxCheckEvent"},
                                {"onInfoIdxRegen", "TInfoIdxRegenEvent"}}));
  EXPECT_TRUE(PublishesExactly(TRepairDialog::StaticClass(), component,
                               {{"SourceDBName", "string"},
                                {"BorrowDBName", "string"},
                                {"DlgOptions", "set of TRDOption"}  /* TRDOptions */,
                                {"CallBackActive", "Boolean"},
                                {"TableList", "TStrings"},
                                {"BorrowRebuildOnly", "Boolean"}}));
  // The progress dialogs hold no state of their own.
  EXPECT_TRUE(PublishesExactly(TVerifyDlg::StaticClass(), component, {}));
  // The empty list is itself the expectation, not a placeholder.
  EXPECT_TRUE(PublishesExactly(TRebuildDlg::StaticClass(), component, {}));
}

}  // namespace
