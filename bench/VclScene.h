// A shown form on the headless desktop with a test driver, for the benchmarks of the control
// layer: controls are made on it, and the driver runs the loop until it is idle (painted).
#pragma once
#include <vcl/Forms.h>
#include <win/TestDriver.h>

struct VclScene {
  win::TestDriver driver;
  TForm* form;
  explicit VclScene(int width = 400, int height = 500) {
    Application->Initialize();
    form = new TForm(Application);
    form->SetBounds(40, 40, width, height);
    form->Show();
    driver.RunUntilIdle();
  }
  ~VclScene() { delete form; }
  VclScene(const VclScene&) = delete;
  VclScene& operator=(const VclScene&) = delete;
};
