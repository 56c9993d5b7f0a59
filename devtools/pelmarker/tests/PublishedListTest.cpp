// What the resource browser's components publish, name and type, against the lists their
// documentation gives: the GIF writer, the hex view and the image model.
#include <gifwriter/GifMaker.h>
#include <hexdump/HexDump.h>
#include <resimage/ExeImage.h>

#include <testing/PublishedList.h>
#include <vcl/Controls.h>

#include <gtest/gtest.h>

namespace {

using testing_support::PublishesExactly;

TEST(ResourceBrowserPublishedLists, EachClassPublishesItsList) {
  EXPECT_TRUE(PublishesExactly(TBmpToGif::StaticClass(), TComponent::StaticClass(),
                               {{"Bitmap", "TBitmap"},
                                {"FileName", "string"},
                                {"Interlaced", "Boolean"},
                                {"NumPixels", "Integer"},
                                {"Progress", "Integer"},
                                {"Current", "Integer"},
                                {"OnStatus", "TNotifyEvent"}}));
  EXPECT_TRUE(PublishesExactly(THexDump::StaticClass(), TCustomControl::StaticClass(),
                               {{"Align", "TAlign"},
                                {"Border", "TFormBorderStyle"},  // the control layer's border style
                                {"Color", "TColor"},
                                {"Ctl3D", "Boolean"},
                                {"Font", "TFont"},
                                {"TabOrder", "Integer"},
                                {"TabStop", "Boolean"},
                                {"ShowAddress", "Boolean"},
                                {"ShowCharacters", "Boolean"},
                                {"AddressColor", "TColor"},
                                {"HexDataColor", "TColor"},
                                {"AnsiCharColor", "TColor"}}));
  // The image model is made in code: it publishes nothing.
  EXPECT_TRUE(PublishesExactly(TExeImage::StaticClass(), TComponent::StaticClass(), {}));
}

}  // namespace
