// What the tray icon and the application bar publish, name and type, against the lists their
// documentation gives.
#include <traydemo/QZAppBar.h>
#include <traydemo/QZTray95.h>

#include <testing/PublishedList.h>

#include <gtest/gtest.h>

namespace {

using testing_support::PublishesExactly;

// Form files refer to properties by these names, so renaming or dropping one would break forms
// that already use it. A property added to either component needs an entry here as well.
TEST(TrayPublishedLists, TrayIconAndApplicationBar) {
  // The names and types follow the Published lines of TQZSystemTray. IconList is listed as
  // TStrings, the type its getter returns, although the component holds a TStringList. PopupMenu
  // belongs here even though it has a Stored condition, which decides only whether a value is
  // written to a form.
  EXPECT_TRUE(PublishesExactly(TQZSystemTray::StaticClass(), TComponent::StaticClass(),
                               {{"Active", "Boolean"},
                                {"State", "TTrayState"},
                                {"ShowHint", "Boolean"},
                                {"Hint", "string"},
                                {"EnabledIcon", "TIcon"},
                                {"DisabledIcon", "TIcon"},
                                {"AnimationDelay", "Word"},
                                {"IconList", "TStrings"},
                                {"IconIndex", "Word"},
                                {"PopupMenu", "TPopupMenu"},
                                {"OnClick", "TNotifyEvent"},
                                {"OnDblClick", "TNotifyEvent"},
                                {"OnRightClick", "TNotifyEvent"},
                                {"OnRightDblClick", "TNotifyEvent"},
                                {"OnStateChange", "TNotifyEvent"},
                                {"OnAnimation", "TNotifyEvent"}}));
  // The sizes and the spacing are SmallInt, a signed 16-bit type, unlike the tray's Word
  // properties. Painting and control spacing have event types of their own; the other events are
  // plain TNotifyEvent.
  EXPECT_TRUE(PublishesExactly(TQZAppBar::StaticClass(), TComponent::StaticClass(),
                               {{"Orientation", "TAppBarOrientation"},
                                {"Active", "Boolean"},
                                {"Spacing", "SmallInt"},
                                {"BarHeight", "SmallInt"},
                                {"BarWidth", "SmallInt"},
                                {"PopupMenu", "TPopupMenu"},
                                {"OnAppBarPaint", "TAppBarPaintEvent"},
                                {"OnOrientationChange", "TNotifyEvent"},
                                {"OnRightClick", "TNotifyEvent"},
                                {"OnRightDblClick", "TNotifyEvent"},
                                {"OnSpaceControl", "TSpaceControlEvent"}}));
}

}  // namespace
