// What the project information, its version and the ellipsis label publish, name and type,
// against the lists their documentation gives.
#include <kelvrast/LabelEllipsis.h>
#include <kelvrast/ProjectInfo.h>

#include <testing/PublishedList.h>
#include <vcl/StdCtrls.h>

#include <gtest/gtest.h>

namespace {

using testing_support::PublishesExactly;

TEST(KelvrastPublishedLists, ProjectInformationAndEllipsisLabel) {
  EXPECT_TRUE(PublishesExactly(TProjVersion::StaticClass(), TPersistent::StaticClass(),
                               {{"vv", "Byte"}, {"rr", "Byte"}, {"mm", "Byte"}, {"pp", "Byte"}}));
  EXPECT_TRUE(PublishesExactly(TProjectInfo::StaticClass(), TComponent::StaticClass(),
                               {{"Company", "string"},
                                {"Title", "string"},
                                {"ReleaseStatus", "string"},
                                {"Copyright", "string"},
                                {"Version", "TProjVersion"},
                                {"InstanceCheck", "Boolean"},
                                {"OnFoundInstance", "TNotifyEvent"}}));
  // Alignment and WordWrap come back with types of one value each: left justification, no
  // word wrap.
  EXPECT_TRUE(PublishesExactly(TLabelEllipsis::StaticClass(), TLabel::StaticClass(),
                               {{"Ellipsis", "TEllipsisStyle"},
                                {"Alignment", "TLeftJustifyOnly"},
                                {"WordWrap", "TNoWordWrap"}}));
}

}  // namespace
