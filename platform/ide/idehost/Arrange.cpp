// Align and Size over rectangles.
#include "Arrange.h"

#include <algorithm>
#include <numeric>

namespace idehost {

namespace {

// One axis of a rectangle: its start and its length.
struct Span {
  int start, length;
};

// Spaces the spans equally between the first and the last in order of their starts: the
// gaps between one's end and the next one's start become equal (the outer two stay).
void SpaceEqually(std::vector<Span>& spans) {
  if (spans.size() < 3) return;
  std::vector<std::size_t> order(spans.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
  const Span& first = spans[order.front()];
  const Span& last = spans[order.back()];
  int lengths = 0;
  for (const Span& s : spans) lengths += s.length;
  const int room = last.start + last.length - first.start - lengths;
  const int gaps = int(spans.size()) - 1;
  int at = first.start + first.length;
  for (std::size_t i = 1; i + 1 < order.size(); ++i) {
    // The room shared out as evenly as whole pixels allow.
    const int gap = room * int(i) / gaps - room * int(i - 1) / gaps;
    spans[order[i]].start = at + gap;
    at = spans[order[i]].start + spans[order[i]].length;
  }
}

// Aligns spans to the first: 1 its start, 2 its middle, 3 its end, 4 spaced equally.
void AlignSpans(std::vector<Span>& spans, int rule) {
  if (spans.empty() || rule == 0) return;
  const Span ref = spans.front();
  if (rule == 4) {
    SpaceEqually(spans);
    return;
  }
  for (Span& s : spans) {
    if (rule == 1) s.start = ref.start;
    if (rule == 2) s.start = ref.start + ref.length / 2 - s.length / 2;
    if (rule == 3) s.start = ref.start + ref.length - s.length;
  }
}

void SizeSpans(std::vector<Span>& spans, SizeRule rule, int value) {
  if (spans.empty() || rule == SizeRule::NoChange) return;
  int length = value;
  if (rule == SizeRule::ShrinkToSmallest)
    length = std::min_element(spans.begin(), spans.end(), [](Span a, Span b) { return a.length < b.length; })->length;
  if (rule == SizeRule::GrowToLargest)
    length = std::max_element(spans.begin(), spans.end(), [](Span a, Span b) { return a.length < b.length; })->length;
  if (length < 1) return;
  for (Span& s : spans) s.length = length;
}

std::vector<Span> Horizontal(const std::vector<TRect>& rects) {
  std::vector<Span> spans;
  for (const TRect& r : rects) spans.push_back({int(r.left), int(r.right - r.left)});
  return spans;
}

std::vector<Span> Vertical(const std::vector<TRect>& rects) {
  std::vector<Span> spans;
  for (const TRect& r : rects) spans.push_back({int(r.top), int(r.bottom - r.top)});
  return spans;
}

std::vector<TRect> Combine(const std::vector<Span>& h, const std::vector<Span>& v) {
  std::vector<TRect> out;
  for (std::size_t i = 0; i < h.size(); ++i)
    out.push_back(TRect{h[i].start, v[i].start, h[i].start + h[i].length, v[i].start + v[i].length});
  return out;
}

}  // namespace

std::vector<TRect> AlignRects(const std::vector<TRect>& rects, HorzAlign horz, VertAlign vert) {
  std::vector<Span> h = Horizontal(rects), v = Vertical(rects);
  AlignSpans(h, int(horz));
  AlignSpans(v, int(vert));
  return Combine(h, v);
}

std::vector<TRect> SizeRects(const std::vector<TRect>& rects, const SizeChoice& choice) {
  std::vector<Span> h = Horizontal(rects), v = Vertical(rects);
  SizeSpans(h, choice.width, choice.widthValue);
  SizeSpans(v, choice.height, choice.heightValue);
  return Combine(h, v);
}

}  // namespace idehost
