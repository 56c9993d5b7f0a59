// Kelvrast: the test bench of the splash screen, the project information and the ellipsis
// label (headless without a display; COLLECTION_SCREENSHOT=file.png writes the screen when
// idle and ends).
#include <kelvrast/SplashScreen.h>

int main() {
  TSplashScreen::RegisterFormClasses();
  Application->Initialize();
  ShowSplash(&WSplashScreen, false, TColor(0x00FF00));
  Application->CreateForm(&WKelvrast);
  Application->Run();
  return 0;
}
