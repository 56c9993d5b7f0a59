// The control's drawing, captured on the headless desktop and probed: the design-time face,
// selection colours from the control, a memory-context paint, and the about box.
#include "DrennicTestSupport.h"

#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <win/Paint.h>
#include <win/TestDriver.h>

using namespace drennic_test;
using namespace drennic;

namespace {
class DrennicScreenTest : public DrennicTest {
protected:
  // Constructed before SetUp: the driver clears the desktop first, then the container is made.
  win::TestDriver driver_;

  int CountPixels(HWND w, COLORREF colour) {
    RECT rc;
    GetClientRect(w, &rc);
    int n = 0;
    for (int y = 0; y < rc.bottom; y += 1)
      for (int x = 0; x < rc.right; x += 1)
        if (driver_.ClientPixel(w, x, y) == colour) ++n;
    return n;
  }
  void Save(HWND w, const std::string& name) {
    driver_.RunUntilIdle();
    driver_.SaveWindowPng(w, std::string(TEST_BINARY_DIR) + "/" + name, true);
  }
};

TEST_F(DrennicScreenTest, DesignFaceShowsTheNameInForeColorOnBackColor) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) {
    Put(c, "BackColor", ole::MakeI4(0x000080));  // dark red
    Put(c, "ForeColor", ole::MakeI4(0xFFFFFF));
  }, false);
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-design.png");
  EXPECT_EQ(driver_.ClientPixel(w, 3, 3), COLORREF(0x000080));
  // The caption's pixels (smoothed text: light, not only pure white), in the middle only.
  RECT box;
  GetClientRect(w, &box);
  int light = 0, lightOutside = 0;
  for (int y = 0; y < box.bottom; ++y)
    for (int x = 0; x < box.right; ++x) {
      COLORREF c = driver_.ClientPixel(w, x, y);
      if (GetGValue(c) > 0x80) ++(std::abs(y - box.bottom / 2) < 12 && std::abs(x - box.right / 2) < 60 ? light : lightOutside);
    }
  EXPECT_GT(light, 30) << "the caption's pixels";
  EXPECT_EQ(lightOutside, 0);
  // The caption sits in the middle: no white in the top quarter.
  RECT rc;
  GetClientRect(w, &rc);
  for (int x = 0; x < rc.right; x += 2) EXPECT_NE(driver_.ClientPixel(w, x, rc.bottom / 8), COLORREF(0xFFFFFF));
}

TEST_F(DrennicScreenTest, SelectionDrawnInTheControlsColours) {
  ComPtr<IDispatch> d = Create();
  Put(d.Get(), "BackColorSelected", ole::MakeI4(0x00C000));
  Put(d.Get(), "ForeColorSelected", ole::MakeI4(0xFF0000));
  Put(d.Get(), "Text", ole::MakeBstr("selected words\r\nsecond line"));
  Call(d.Get(), "SelectAll");
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-selection.png");
  EXPECT_GT(CountPixels(w, 0x00C000), 100);
  EXPECT_GT(CountPixels(w, 0xFF0000), 10);
  EXPECT_EQ(GetI4(d.Get(), "SelLength"), 27);
}

TEST_F(DrennicScreenTest, MemoryContextPaintShowsWhatTheHandlerDrew) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) { Put(c, "PaintMode", ole::MakeI4(2)); });
  Sink().handlers[EVENT_Paint] = [](std::vector<VARIANT*>& a) {
    HDC dc = static_cast<HDC>(OleHandleFromLong(a[0]->lVal));
    RECT all{0, 0, 400, 300}, box{50, 50, 150, 120};
    HBRUSH yellow = CreateSolidBrush(0x00FFFF), blue = CreateSolidBrush(0xFF0000);
    FillRect(dc, &all, yellow);
    FillRect(dc, &box, blue);
    DeleteObject(yellow);
    DeleteObject(blue);
  };
  HWND w = WindowOf(d.Get());
  InvalidateRect(w, nullptr, TRUE);
  Save(w, "drennic-paintmode2.png");
  EXPECT_GT(Sink().Count(EVENT_Paint), 0u);
  EXPECT_EQ(driver_.ClientPixel(w, 100, 80), COLORREF(0xFF0000));
  EXPECT_EQ(driver_.ClientPixel(w, 10, 10), COLORREF(0x00FFFF));
}

TEST_F(DrennicScreenTest, AboutBoxByDispatchNumber) {
  ComPtr<IDispatch> d = Create();
  driver_.AnswerMessageBox(IDOK);
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(ole::CallMethod(d.Get(), DISPID_AboutBox, {}, &r), S_OK);
  ASSERT_EQ(driver_.MessageBoxes().size(), 1u);
  EXPECT_EQ(driver_.MessageBoxes()[0].caption, "About Quillet OLE Control");
}
}  // namespace
