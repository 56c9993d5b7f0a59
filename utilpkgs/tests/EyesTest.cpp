// The eyes control on a form: pupil centres against a python evaluation of the ellipse
// formula, drawing from the timer without repainting, and the size rules.
#include <glarrow/Eyes.h>

#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/ExtCtrls.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "TestSupport.h"

namespace {

class EyesTest : public testing_support::FormTest {
protected:
  TEyes* MakeEyes(int w, int h) {
    form_ = NewForm(500, 400);
    form_->Show();
    eyes_ = Add<TEyes>(form_, 20, 30, w, h);
    D().RunUntilIdle();
    return eyes_;
  }
  // Moves the pointer (screen coordinates) and lets one timer tick pass.
  void MouseAt(int x, int y) {
    D().MoveTo(x, y);
    D().Advance(100);
  }
  // The pupil centres a python model of the formula gives for each mouse point: left and
  // right eye in turn.
  std::vector<TPoint> PythonPupils(const std::vector<TPoint>& mice) {
    const TPoint o = eyes_->GetClientOrigin();
    std::ostringstream args;
    args << o.x << ' ' << o.y << ' ' << eyes_->GetWidth() << ' ' << eyes_->GetHeight();
    for (const TPoint& m : mice) args << ' ' << m.x << ' ' << m.y;
    const std::string script = R"PY(
import math, sys
ox, oy, w, h = map(int, sys.argv[1:5])
pts = list(map(int, sys.argv[5:]))
radius = 1 if (w <= 10 or h <= 10) else (w + h) // 20
margin = math.trunc(radius * 1.175)
ew = int(w / 2) - 1
er = int(w / 2) + 1
cy = oy + h * 0.5
a = max(0.0, ew * 0.5 - margin)
b = max(0.0, h * 0.5 - margin)
sign = lambda v: (v > 0) - (v < 0)
for i, eye in ((i, e) for i in range(0, len(pts), 2) for e in (0, 1)):
    cx = ox + (int(w / 4) if eye == 0 else er + int(w / 4))
    mx, my = pts[i], pts[i + 1]
    dx, dy = mx - cx, my - cy
    if dx == 0 or dy == 0:
        x = cx + sign(dx) * a if abs(dx) >= a else mx
        y = cy + sign(dy) * b if abs(dy) >= b else my
    else:
        t = math.atan(dy / dx) + (math.pi if dx < 0 else 0)
        d = math.sqrt((a * math.sin(t)) ** 2 + (b * math.cos(t)) ** 2)
        r = a * b / d if d else 0
        if math.sqrt(dx * dx + dy * dy) > r:
            x, y = cx + r * math.cos(t), cy + r * math.sin(t)
        else:
            x, y = mx, my
    print(math.trunc(x), math.trunc(y))
)PY";
    utiltest::WriteFile(Root() + "/eyes.py", script);
    int status = 0;
    std::istringstream out(utiltest::RunCommand("python3 -S " + Root() + "/eyes.py " + args.str(), &status));
    EXPECT_EQ(status, 0) << "python3 is needed (apt-get install python3)";
    std::vector<TPoint> result;
    int x = 0, y = 0;
    while (out >> x >> y) result.push_back(TPoint{x, y});
    return result;
  }
  TForm* form_ = nullptr;
  TEyes* eyes_ = nullptr;
};

TEST_F(EyesTest, PupilsFollowTheMouseAsThePythonModelSays) {
  struct SizeCase {
    int w, h;
  };
  // Round eyes, wide eyes, and flat eyes whose margin exceeds half the height.
  for (SizeCase s : {SizeCase{200, 100}, SizeCase{100, 100}, SizeCase{400, 20}, SizeCase{30, 8}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    MakeEyes(s.w, s.h);
    const TPoint o = eyes_->GetClientOrigin();
    std::vector<TPoint> mice;
    // A ring around the control, points inside each eye and points level with the centres.
    const double cx = o.x + s.w / 2.0, cy = o.y + s.h / 2.0;
    for (int k = 0; k < 16; ++k) {
      const double t = k * 3.14159265358979 / 8;
      mice.push_back(TPoint{std::max(0, int(cx + 200 * std::cos(t))), std::max(0, int(cy + 180 * std::sin(t)))});  // on the screen
    }
    for (int eye = 0; eye < 2; ++eye) {
      const int ex = o.x + eyes_->EyeCenter(eye);
      mice.push_back(TPoint{ex + 2, int(cy) + 1});
      mice.push_back(TPoint{ex - 1, int(cy) - 1});
      mice.push_back(TPoint{ex + 400, int(cy)});  // exactly level (when the height is even)
      mice.push_back(TPoint{ex, int(cy) + 300});  // exactly below
    }
    const std::vector<TPoint> expected = PythonPupils(mice);
    ASSERT_EQ(expected.size(), 2 * mice.size());
    for (size_t i = 0; i < mice.size(); ++i) {
      MouseAt(mice[i].x, mice[i].y);
      for (int eye = 0; eye < 2; ++eye) {
        const TPoint got = eyes_->DrawnPupil(eye);
        EXPECT_EQ(got.x, expected[2 * i + eye].x) << "eye " << eye << " mouse " << mice[i].x << "," << mice[i].y;
        EXPECT_EQ(got.y, expected[2 * i + eye].y) << "eye " << eye << " mouse " << mice[i].x << "," << mice[i].y;
      }
    }
    // The flat eyes still look towards the mouse: to the right of the control, right of centre.
    MouseAt(o.x + s.w + 200, o.y - 100);
    EXPECT_GE(eyes_->DrawnPupil(1).x, o.x + eyes_->EyeCenter(1));
    EXPECT_LE(eyes_->DrawnPupil(1).y, int(cy));
    form_->Free();
    D().RunUntilIdle();
  }
}

TEST_F(EyesTest, LevelWithTheCentreThePupilMovesOnlySidewaysAndStopsAtTheMargin) {
  MakeEyes(200, 100);
  const TPoint o = eyes_->GetClientOrigin();
  MouseAt(o.x + 900, o.y + 50);
  const int a = int(eyes_->EyeWidth() * 0.5 - eyes_->PupilMargin());
  EXPECT_EQ(eyes_->DrawnPupil(0).x, o.x + eyes_->EyeCenter(0) + a);
  EXPECT_EQ(eyes_->DrawnPupil(0).y, o.y + 50);
}

TEST_F(EyesTest, ATickWithTheMouseStillDrawsNothingAMoveRedrawsOnlyThePupils) {
  MakeEyes(200, 100);
  const TPoint o = eyes_->GetClientOrigin();
  MouseAt(o.x + 250, o.y + 400);
  const TPoint before = eyes_->DrawnPupil(0);
  // The pupil is drawn in the pupil colour on the form's client area.
  const TPoint c0 = form_->ScreenToClient(before);
  EXPECT_EQ(D().ClientPixel(form_->GetHandle(), c0.x, c0.y), COLORREF(0));

  D().Log(form_->GetHandle(), true);
  D().ClearLog();
  D().Advance(300);  // mouse still: nothing happens
  EXPECT_EQ(eyes_->DrawnPupil(0).x, before.x);
  EXPECT_EQ(D().MessageTrace(nullptr, {"WM_PAINT", "WM_ERASEBKGND"}), "");

  MouseAt(o.x - 300, o.y - 300);
  const TPoint after = eyes_->DrawnPupil(0);
  EXPECT_NE(after.x, before.x);
  EXPECT_EQ(D().MessageTrace(nullptr, {"WM_PAINT", "WM_ERASEBKGND"}), "");  // drawn from the timer
  // The old pupil was erased in the eye colour, the new one drawn.
  EXPECT_EQ(D().ClientPixel(form_->GetHandle(), c0.x, c0.y), COLORREF(0xFFFFFF));
  const TPoint c1 = form_->ScreenToClient(after);
  EXPECT_EQ(D().ClientPixel(form_->GetHandle(), c1.x, c1.y), COLORREF(0));
  // Nothing drawn outside the control (the parent's context is clipped to it).
  EXPECT_NE(D().ClientPixel(form_->GetHandle(), 10, 10), COLORREF(0));
  D().SaveWindowPng(form_->GetHandle(), testing_support::TestOutputPath("eyes.png"));

  eyes_->SetActive(false);
  MouseAt(o.x + 500, o.y + 500);
  EXPECT_EQ(eyes_->DrawnPupil(0).x, -1);  // forgotten by the repaint, and not drawn again
}

// On a form under design (every component there is designing) the pupils follow the mouse too.
TEST_F(EyesTest, OnAFormUnderDesignThePupilsAreDrawn) {
  form_ = NewForm(500, 400);
  form_->Show();
  form_->SetDesigning(true, true);
  eyes_ = Add<TEyes>(form_, 20, 30, 200, 100);
  eyes_->SetDesigning(true, true);
  D().RunUntilIdle();
  const TPoint o = eyes_->GetClientOrigin();
  MouseAt(o.x + 250, o.y + 400);
  const TPoint pupil = eyes_->DrawnPupil(0);
  ASSERT_NE(pupil.x, -1) << "no pupils drawn at design time";
  const TPoint c = form_->ScreenToClient(pupil);
  EXPECT_EQ(D().ClientPixel(form_->GetHandle(), c.x, c.y), COLORREF(0));
}

TEST_F(EyesTest, SizeRules) {
  MakeEyes(120, 200);
  EXPECT_EQ(eyes_->GetWidth(), 120);
  EXPECT_EQ(eyes_->GetHeight(), 120);
  eyes_->SetBounds(0, 0, 300, 10);
  EXPECT_EQ(eyes_->PupilRadius(), 1);
  eyes_->SetBounds(0, 0, 200, 100);
  EXPECT_EQ(eyes_->PupilRadius(), 15);
  EXPECT_EQ(eyes_->PupilMargin(), 17);
  TEyes fresh(nullptr);
  EXPECT_EQ(fresh.GetWidth(), 100);
  EXPECT_EQ(fresh.GetHeight(), 100);
  EXPECT_TRUE(fresh.GetActive());
  EXPECT_EQ(fresh.GetTimer()->GetInterval(), 100u);
  EXPECT_TRUE(fresh.GetTimer()->GetEnabled());
}

}  // namespace
