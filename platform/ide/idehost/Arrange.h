// What Align and Size do to the places of the selected components: rectangles in, the new
// rectangles out (in the same order). The first rectangle is the one the others align to.
#pragma once
#include <win/Types.h>

#include <vector>

namespace idehost {

enum class HorzAlign { NoChange, Lefts, Centres, Rights, SpaceEqually };
enum class VertAlign { NoChange, Tops, Middles, Bottoms, SpaceEqually };
std::vector<TRect> AlignRects(const std::vector<TRect>& rects, HorzAlign horz, VertAlign vert);

enum class SizeRule { NoChange, ShrinkToSmallest, GrowToLargest, Value };
struct SizeChoice {
  SizeRule width = SizeRule::NoChange;
  int widthValue = 0;
  SizeRule height = SizeRule::NoChange;
  int heightValue = 0;
};
std::vector<TRect> SizeRects(const std::vector<TRect>& rects, const SizeChoice& choice);

}  // namespace idehost
