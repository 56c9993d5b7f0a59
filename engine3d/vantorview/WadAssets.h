// What the engine leaves to its host when it imports a game level: the palette, the two
// flats, the wall textures, the sky, a picture for things and the viewer's start. vantorview,
// the engine's tests and its benchmark share this small helper.
#ifndef ENGINE3D_VANTORVIEW_WADASSETS_H
#define ENGINE3D_VANTORVIEW_WADASSETS_H

#include <cstdint>
#include <string>

namespace vantorview {

struct LevelSetup {
  uint8_t palette[768] = {};  // 6-bit components, as the engine takes them
  float startX = 0, startY = 0;
  int startAngle = 0;
  int skySectors = 0;
  std::string floorFlat, ceilingFlat, wallTexture, openingTexture;
};

// Imports `level` from the level file, then installs palette, flats 22 and 23, textures 5, 7
// and 255 (sky), a picture for actor type 3, marks sectors whose ceiling is the sky, and
// places actor 0 (the viewer) on the first player start. False with a message on failure.
bool LoadLevel(const char* wadPath, const char* level, LevelSetup& setup, std::string& error);

// Saves an 8-bit frame with a 6-bit palette as an RGB PNG, whole or not at all. False with
// the reason in *error (when given) on failure.
bool WritePng(const char* path, int width, int height, const uint8_t* frame,
              const uint8_t* palette6, std::string* error = nullptr);

}  // namespace vantorview

#endif
