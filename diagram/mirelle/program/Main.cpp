// Mirelle, the style-library editor (headless without a display; COLLECTION_SCREENSHOT=file.png
// writes the screen when idle and ends).
#include <mirelle/Mirelle.h>

int main() { return RunMirelle(); }
