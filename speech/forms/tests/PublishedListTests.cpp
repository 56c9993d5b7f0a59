// What the pickers and the mouth image publish: the pickers only the speech component they
// look at, the mouth image nothing beyond the image control it derives from.
#include <speechforms/SpeechPickers.h>
#include <speechforms/TLips.h>

#include <speech/SpeechComponent.h>

#include <testing/PublishedList.h>

TEST(SpeechFormsPublished, PickersPublishLookAtAndTheMouthNothingOfItsOwn) {
  struct {
    TClass cls;
    TClass base;
    testing_support::TPublishedList list;
  } cases[] = {
      {TModeDlg::StaticClass(), TComponent::StaticClass(), {{"LookAt", TypeInfo<TSpeechComponent*>()}}},
      {TAuDevDlg::StaticClass(), TComponent::StaticClass(), {{"LookAt", TypeInfo<TSpeechComponent*>()}}},
      {TLip::StaticClass(), TImage::StaticClass(), {}},
  };
  for (auto& c : cases) EXPECT_TRUE(testing_support::PublishesExactly(c.cls, c.base, c.list));
}
