// Shared fixture of the engine tests: a temporary working folder (the engine appends to
// "debug.out" in the current folder), a frame buffer, a palette of a few well-separated
// colours and helpers that build small worlds through the exports.
#ifndef ENGINE3D_TESTS_ENGINEFIXTURE_H
#define ENGINE3D_TESTS_ENGINEFIXTURE_H

#include <engine3d/Vantorlib.h>
#include <gtest/gtest.h>
#include <testing/TempRoot.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

// Colour indices of the test palette.
enum : uint8_t {
  kBlack = 0, kRed = 1, kGreen = 2, kBlue = 3, kYellow = 4, kMagenta = 5, kCyan = 6, kWhite = 7,
  kOrange = 8, kUnpainted = 200
};

std::vector<uint8_t> TestPalette();
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;
std::filesystem::path FreedoomDir();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine on a top-down frame of the given size (test palette, no fog).
  void Start(int width = 320, int height = 200);
  // A solid-colour bitmap in `bitmap`, made texture `texture` (one patch).
  void SolidTexture(int texture, int bitmap, int width, int height, uint8_t colour);
  void SolidFlat(int slot, uint8_t colour, int size = 64);
  // A square room from (x0, y0) to (x1, y1) as sector `slot`, lines counter-clockwise so the
  // room lies on their left; returns the first vertex used.
  int Room(int slot, float x0, float y0, float x1, float y1, float floorH, float ceilH,
           int floorFlat, int ceilFlat, int texture);
  int Pixel(int x, int y) const { return frame_[static_cast<size_t>(y) * width_ + x]; }
  void Fill(uint8_t colour) { std::fill(frame_.begin(), frame_.end(), colour); }
  std::string DebugLog() const { return ReadFile(dir_ / "debug.out"); }

  // The temporary folder: its work folder is the current folder while a test runs.
  std::unique_ptr<testing_support::TempRoot> temp_;
  std::filesystem::path dir_, oldDir_;
  std::vector<uint8_t> frame_;
  std::vector<uint8_t> palette_;
  int width_ = 0, height_ = 0;
  int nextVertex_ = 0;
  bool started_ = false;
};

}  // namespace enginetest

#endif
