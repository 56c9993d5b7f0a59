// What the tests of the IDE host on the display share: their fixture (the display there, each
// step's picture kept), the IDE's terminal prompt, pointer moves in screen coordinates, the
// places of its windows, and the probe of a window's title bar (the main window's at 0, 0 by
// default).
#pragma once
#include <win/System.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "XDisplay.h"

namespace display_test {

inline constexpr const char* kIdePrompt = "idehost> ";  // printed after each command on a terminal

inline std::uint32_t RgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Pixels of the active caption colour within a rectangle (by default along the IDE window's
// title bar).
inline int ActiveCaptionPixels(const Image& screen, int left = 4, int top = 4, int right = 560, int bottom = 20) {
  return CountColour(screen, RgbOf(GetSysColor(COLOR_ACTIVECAPTION)), left, top, right, bottom);
}

inline std::string At(int x, int y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y); }

// The IDE window's menu bar titles: File, Edit, View, Component, Help, and their row.
inline constexpr int kFileMenuX = 23, kEditMenuX = 59, kViewMenuX = 99, kComponentMenuX = 162, kMenuY = 31;
// Screen places of the IDE's windows at a fresh start: the designer's form client area from
// 254, 136; the inspector below the main window, its rows from y 192, 21 apart, with the value
// column, a drop-down's arrow and an ellipsis button.
inline constexpr int kFormX = 254, kFormY = 136;
inline constexpr int kFirstRowY = 192, kRowHeight = 21, kValueX = 150, kDropArrowX = 209, kEllipsisX = 210;
inline int RowY(int row) { return kFirstRowY + row * kRowHeight; }

class IdeHostDisplayTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error(); }
  // The screen of a step once the program took what came before and holds still, kept in the
  // test-output folder under the test's and the step's name.
  static Image Step(Program& program, const std::string& name) {
    Image screen = program.CaptureSteady(name);
    KeepPicture(screen, name);
    return screen;
  }
};

}  // namespace display_test
