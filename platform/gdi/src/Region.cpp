// Regions as y-x banded rectangle lists, their boolean operations, and the scan conversion of
// polygons, ellipses and rounded rectangles into rows of spans (shared with the primitives).
#include <gdi/Region.h>

#include <algorithm>
#include <cmath>

#include "Internal.h"

namespace gdi {

namespace {

using Spans = std::vector<Region::Span>;

// Spans of a op b, both sorted and disjoint.
void CombineSpans(const Region::Span* a, int na, const Region::Span* b, int nb, int mode, Spans& out) {
  out.clear();
  int ia = 0, ib = 0;
  bool inA = false, inB = false;
  auto result = [&](bool x, bool y) {
    switch (mode) {
      case RGN_AND: return x && y;
      case RGN_OR: return x || y;
      case RGN_XOR: return x != y;
      case RGN_DIFF: return x && !y;
      default: return x;
    }
  };
  // Walk the edges of both lists in order; between edges the state is constant.
  bool inside = false;
  int start = 0;
  while (ia < na * 2 || ib < nb * 2) {
    int xa = ia < na * 2 ? ((ia & 1) ? a[ia >> 1].x1 : a[ia >> 1].x0) : 0x7FFFFFFF;
    int xb = ib < nb * 2 ? ((ib & 1) ? b[ib >> 1].x1 : b[ib >> 1].x0) : 0x7FFFFFFF;
    int x = std::min(xa, xb);
    if (xa == x) { inA = !inA; ++ia; }
    if (xb == x) { inB = !inB; ++ib; }
    // Apply every edge at the same x before looking at the state.
    while (true) {
      int xa2 = ia < na * 2 ? ((ia & 1) ? a[ia >> 1].x1 : a[ia >> 1].x0) : 0x7FFFFFFF;
      int xb2 = ib < nb * 2 ? ((ib & 1) ? b[ib >> 1].x1 : b[ib >> 1].x0) : 0x7FFFFFFF;
      if (xa2 == x) { inA = !inA; ++ia; continue; }
      if (xb2 == x) { inB = !inB; ++ib; continue; }
      break;
    }
    bool now = result(inA, inB);
    if (now && !inside) {
      start = x;
      inside = true;
    } else if (!now && inside) {
      if (x > start) out.push_back({start, x});
      inside = false;
    }
  }
}

struct BandCursor {
  const std::vector<RECT>& rects;
  std::size_t i = 0;
  // The spans of the band covering [y0, ...), if any.
  int Spans(int y, Region::Span* buffer, std::size_t capacity, Spans& heap, const Region::Span** out) {
    while (i < rects.size() && rects[i].bottom <= y) ++i;
    if (i >= rects.size() || rects[i].top > y) {
      *out = nullptr;
      return 0;
    }
    std::size_t j = i;
    heap.clear();
    while (j < rects.size() && rects[j].top == rects[i].top) {
      heap.push_back({rects[j].left, rects[j].right});
      ++j;
    }
    (void)buffer;
    (void)capacity;
    *out = heap.data();
    return int(heap.size());
  }
};

void AppendBand(std::vector<RECT>& rects, std::size_t& lastBandStart, int top, int bottom, const Spans& spans) {
  if (spans.empty()) return;
  // Merge with the previous band when it touches and has the same spans.
  if (lastBandStart < rects.size() && rects[lastBandStart].bottom == top &&
      rects.size() - lastBandStart == spans.size()) {
    bool same = true;
    for (std::size_t k = 0; k < spans.size(); ++k)
      if (rects[lastBandStart + k].left != spans[k].x0 || rects[lastBandStart + k].right != spans[k].x1) {
        same = false;
        break;
      }
    if (same) {
      for (std::size_t k = lastBandStart; k < rects.size(); ++k) rects[k].bottom = bottom;
      return;
    }
  }
  lastBandStart = rects.size();
  for (const Region::Span& s : spans) rects.push_back(RECT{s.x0, top, s.x1, bottom});
}

}  // namespace

Region::Region(const RECT& rect) { SetRect(rect); }

int Region::Complexity() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Region::Clear() {
  rects_.clear();
  bounds_ = RECT{};
}

void Region::SetRect(const RECT& rect) {
  rects_.clear();
  if (rect.right > rect.left && rect.bottom > rect.top) rects_.push_back(rect);
  Recompute();
}

void Region::Recompute() {
  if (rects_.empty()) {
    bounds_ = RECT{};
    return;
  }
  bounds_ = RECT{rects_[0].left, rects_.front().top, rects_[0].right, rects_.back().bottom};
  for (const RECT& r : rects_) {
    bounds_.left = std::min(bounds_.left, r.left);
    bounds_.right = std::max(bounds_.right, r.right);
  }
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) OffsetRect(&r, dx, dy);
  if (!rects_.empty()) OffsetRect(&bounds_, dx, dy);
}

const RECT* Region::BandOf(int y, int* count) const {
  *count = 0;
  if (rects_.empty() || y < bounds_.top || y >= bounds_.bottom) return nullptr;
  auto it = std::upper_bound(rects_.begin(), rects_.end(), y,
                             [](int yy, const RECT& r) { return yy < r.bottom; });
  if (it == rects_.end() || it->top > y) return nullptr;
  auto end = it;
  while (end != rects_.end() && end->top == it->top) ++end;
  *count = int(end - it);
  return &*it;
}

bool Region::Contains(int x, int y) const {
  int n;
  const RECT* band = BandOf(y, &n);
  for (int i = 0; i < n; ++i)
    if (x >= band[i].left && x < band[i].right) return true;
  return false;
}

bool Region::Intersects(const RECT& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top || rects_.empty()) return false;
  if (rect.left >= bounds_.right || rect.right <= bounds_.left || rect.top >= bounds_.bottom ||
      rect.bottom <= bounds_.top)
    return false;
  // From the first band reaching below rect's top.
  const auto from = std::partition_point(rects_.begin(), rects_.end(), [&](const RECT& r) { return r.bottom <= rect.top; });
  for (auto it = from; it != rects_.end(); ++it) {
    const RECT& r = *it;
    if (r.top >= rect.bottom) break;
    if (r.bottom > rect.top && r.left < rect.right && r.right > rect.left) return true;
  }
  return false;
}

void Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) {
    if (this != &a) {
      rects_ = a.rects_;
      bounds_ = a.bounds_;
    }
    return;
  }
  // Every y where either region's bands change.
  std::vector<int> ys;
  ys.reserve((a.rects_.size() + b.rects_.size()) * 2);
  for (const RECT& r : a.rects_) { ys.push_back(r.top); ys.push_back(r.bottom); }
  for (const RECT& r : b.rects_) { ys.push_back(r.top); ys.push_back(r.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  std::size_t lastBand = 0;
  BandCursor ca{a.rects_}, cb{b.rects_};
  Spans ha, hb, result;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    const Span *sa, *sb;
    int na = ca.Spans(y0, nullptr, 0, ha, &sa);
    int nb = cb.Spans(y0, nullptr, 0, hb, &sb);
    if (na == 0 && nb == 0) continue;
    CombineSpans(sa, na, sb, nb, mode, result);
    AppendBand(out, lastBand, y0, y1, result);
  }
  rects_ = std::move(out);
  Recompute();
}

void Region::Intersect(const Region& other) { CombineWith(other, RGN_AND); }

bool Region::AppendBelow(const Region& other) {
  if (other.rects_.empty()) return true;
  if (rects_.empty() || other.rects_.front().top < rects_.back().bottom) return false;
  // The last band of this region, which a touching first band of the other one may extend.
  std::size_t lastBand = rects_.size() - 1;
  while (lastBand > 0 && rects_[lastBand - 1].top == rects_.back().top) --lastBand;
  Spans spans;
  for (std::size_t i = 0; i < other.rects_.size();) {
    const int top = other.rects_[i].top, bottom = other.rects_[i].bottom;
    spans.clear();
    for (; i < other.rects_.size() && other.rects_[i].top == top; ++i) spans.push_back({other.rects_[i].left, other.rects_[i].right});
    AppendBand(rects_, lastBand, top, bottom, spans);
  }
  bounds_.left = std::min(bounds_.left, other.bounds_.left);
  bounds_.right = std::max(bounds_.right, other.bounds_.right);
  bounds_.bottom = rects_.back().bottom;
  return true;
}

namespace {

// Where the band that holds rects[i] starts.
std::size_t BandStart(const std::vector<RECT>& rects, std::size_t i) {
  while (i > 0 && rects[i - 1].top == rects[i].top) --i;
  return i;
}

// Where the band that starts at rects[i] ends.
std::size_t BandEnd(const std::vector<RECT>& rects, std::size_t i) {
  std::size_t j = i;
  while (j < rects.size() && rects[j].top == rects[i].top) ++j;
  return j;
}

// Whether the bands [a, a + n) and [b, b + m) have the same spans.
bool SameSpans(const RECT* a, std::size_t n, const RECT* b, std::size_t m) {
  if (n != m) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (a[k].left != b[k].left || a[k].right != b[k].right) return false;
  return true;
}

struct Extent {
  int left = 0x7FFFFFFF, right = -0x7FFFFFFF - 1;
};

Extent ExtentOf(const RECT* rects, std::size_t n) {
  Extent e;
  for (std::size_t k = 0; k < n; ++k) {
    e.left = std::min(e.left, int(rects[k].left));
    e.right = std::max(e.right, int(rects[k].right));
  }
  return e;
}

}  // namespace

// Only the bands of this region that the other's rows reach are combined again; the bands
// above and below stay as they are, so a region built rectangle by rectangle costs what each
// rectangle touches, not the whole region at every step.
void Region::CombineWith(const Region& other, int mode) {
  if (mode == RGN_COPY) return;
  if (&other == this) {
    Combine(Region(*this), other, mode);
    return;
  }
  if (mode == RGN_OR && AppendBelow(other)) return;
  if (other.rects_.empty()) {
    if (mode == RGN_AND) Clear();
    return;
  }
  if (rects_.empty()) {
    if (mode == RGN_OR || mode == RGN_XOR) *this = other;
    return;
  }
  const int top = other.rects_.front().top, bottom = other.rects_.back().bottom;
  // The bands [lo, hi) that the other's rows reach, whole.
  const auto first = std::partition_point(rects_.begin(), rects_.end(), [&](const RECT& r) { return r.bottom <= top; });
  const auto last = std::partition_point(first, rects_.end(), [&](const RECT& r) { return r.top < bottom; });
  std::size_t lo = std::size_t(first - rects_.begin()), hi = std::size_t(last - rects_.begin());
  Region part, combined;
  part.rects_.assign(first, last);
  combined.Combine(part, other, mode);
  if (mode == RGN_AND) {  // nothing outside the other's rows is left
    *this = std::move(combined);
    return;
  }
  std::vector<RECT>& mid = combined.rects_;
  const Extent before = ExtentOf(rects_.data() + lo, hi - lo), after = ExtentOf(mid.data(), mid.size());
  // The band above may now continue into the first band combined.
  if (lo > 0 && !mid.empty()) {
    const std::size_t above = BandStart(rects_, lo - 1), firstEnd = BandEnd(mid, 0);
    if (rects_[above].bottom == mid[0].top && SameSpans(&rects_[above], lo - above, mid.data(), firstEnd)) {
      for (std::size_t k = above; k < lo; ++k) rects_[k].bottom = mid[0].bottom;
      mid.erase(mid.begin(), mid.begin() + std::ptrdiff_t(firstEnd));
    }
  }
  // The band below may continue the last band combined (or the band above, when nothing of
  // the combined rows is left).
  if (hi < rects_.size()) {
    const std::size_t belowEnd = BandEnd(rects_, hi);
    RECT* last = nullptr;
    std::size_t lastCount = 0;
    if (!mid.empty()) {
      const std::size_t start = BandStart(mid, mid.size() - 1);
      last = &mid[start];
      lastCount = mid.size() - start;
    } else if (lo > 0) {
      const std::size_t start = BandStart(rects_, lo - 1);
      last = &rects_[start];
      lastCount = lo - start;
    }
    if (last && last->bottom == rects_[hi].top && SameSpans(last, lastCount, &rects_[hi], belowEnd - hi)) {
      const int newBottom = rects_[hi].bottom;
      for (std::size_t k = 0; k < lastCount; ++k) last[k].bottom = newBottom;
      hi = belowEnd;
    }
  }
  // Put the combined bands in place of the old ones.
  const std::size_t replaced = hi - lo;
  const std::size_t common = std::min(replaced, mid.size());
  std::copy(mid.begin(), mid.begin() + std::ptrdiff_t(common), rects_.begin() + std::ptrdiff_t(lo));
  if (mid.size() > replaced)
    rects_.insert(rects_.begin() + std::ptrdiff_t(lo + common), mid.begin() + std::ptrdiff_t(common), mid.end());
  else
    rects_.erase(rects_.begin() + std::ptrdiff_t(lo + common), rects_.begin() + std::ptrdiff_t(hi));
  if (rects_.empty()) {
    bounds_ = RECT{};
    return;
  }
  // The box: the left and right edges are looked for again only when the combined bands
  // held the outermost one and no longer reach it.
  const bool leftLost = after.left > bounds_.left && before.left <= bounds_.left;
  const bool rightLost = after.right < bounds_.right && before.right >= bounds_.right;
  if (leftLost || rightLost) {
    Recompute();
    return;
  }
  bounds_.left = std::min(int(bounds_.left), after.left);
  bounds_.right = std::max(int(bounds_.right), after.right);
  bounds_.top = rects_.front().top;
  bounds_.bottom = rects_.back().bottom;
}

// A region that lies wholly below this one (as a list's rows invalidated from top to bottom
// do) is added band by band at the end, so growing a region downwards costs what is added,
// not the whole region again.
void Region::Unite(const Region& other) { CombineWith(other, RGN_OR); }
void Region::Subtract(const Region& other) { CombineWith(other, RGN_DIFF); }

void Region::IntersectRect(const RECT& rect) {
  if (rects_.empty()) return;
  // A rectangle that meets none of the region leaves nothing; one that holds its bounds
  // changes nothing.
  if (!Intersects(rect)) {
    Clear();
    return;
  }
  RECT common;
  ::IntersectRect(&common, &bounds_, &rect);
  if (common.left == bounds_.left && common.top == bounds_.top && common.right == bounds_.right &&
      common.bottom == bounds_.bottom)
    return;
  if (rects_.size() == 1) {
    RECT r;
    if (::IntersectRect(&r, &rects_[0], &rect)) SetRect(r);
    else Clear();
    return;
  }
  CombineWith(Region(rect), RGN_AND);
}
void Region::UniteRect(const RECT& rect) { Unite(Region(rect)); }
void Region::SubtractRect(const RECT& rect) {
  if (!Intersects(rect)) return;  // nothing of it to take away
  CombineWith(Region(rect), RGN_DIFF);
}

void Region::SetFromRows(int top, const std::vector<std::vector<Span>>& rows) {
  std::vector<RECT> out;
  std::size_t lastBand = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int y = top + int(i);
    AppendBand(out, lastBand, y, y + 1, rows[i]);
  }
  rects_ = std::move(out);
  Recompute();
}

// ---------------------------------------------------------------------------------------
// Scan conversion. A pixel belongs to a shape when its centre (x + 0.5, y + 0.5) lies inside;
// vertices and box edges are pixel corners, so a box [l, r) x [t, b) covers r - l columns.

Rows ScanPolygon(const POINT* points, const int* counts, int polygons, int fillMode) {
  Rows rows;
  struct Edge { double x0, y0, x1, y1; int dir; };
  std::vector<Edge> edges;
  int total = 0;
  long long minY = 0x7FFFFFFF, maxY = -0x7FFFFFFFLL;
  for (int p = 0; p < polygons; ++p) {
    int n = counts[p];
    if (n < 0) return rows;
    for (int i = 0; i < n; ++i) {
      POINT a = points[total + i], b = points[total + (i + 1) % n];
      minY = std::min<long long>(minY, a.y);
      maxY = std::max<long long>(maxY, a.y);
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
    total += n;
  }
  if (edges.empty() || maxY <= minY) return rows;
  if (maxY - minY > 1 << 20) return rows;  // absurd extents draw nothing
  rows.top = int(minY);
  rows.spans.resize(std::size_t(maxY - minY));
  std::vector<std::pair<double, int>> xs;
  for (long long y = minY; y < maxY; ++y) {
    double cy = double(y) + 0.5;
    xs.clear();
    for (const Edge& e : edges)
      if (cy >= e.y0 && cy < e.y1) xs.push_back({e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end());
    auto& row = rows.spans[std::size_t(y - minY)];
    auto addSpan = [&](double xa, double xb) {
      long long x0 = (long long)std::ceil(xa - 0.5), x1 = (long long)std::ceil(xb - 0.5);
      x0 = std::clamp<long long>(x0, -0x3FFFFFFF, 0x3FFFFFFF);
      x1 = std::clamp<long long>(x1, -0x3FFFFFFF, 0x3FFFFFFF);
      if (x1 <= x0) return;
      if (!row.empty() && row.back().x1 >= x0) row.back().x1 = std::max<int>(row.back().x1, int(x1));
      else row.push_back({int(x0), int(x1)});
    };
    if (fillMode == WINDING) {
      int winding = 0;
      double start = 0;
      for (auto& [x, dir] : xs) {
        int before = winding;
        winding += dir;
        if (before == 0 && winding != 0) start = x;
        else if (before != 0 && winding == 0) addSpan(start, x);
      }
    } else {
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) addSpan(xs[i].first, xs[i + 1].first);
    }
  }
  return rows;
}

Rows ScanRoundRect(const RECT& box, int ellipseWidth, int ellipseHeight) {
  Rows rows;
  RECT b = box;
  if (b.right < b.left) std::swap(b.left, b.right);
  if (b.bottom < b.top) std::swap(b.top, b.bottom);
  int w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0 || h > 1 << 20) return rows;
  double rx = std::min(std::abs(ellipseWidth), w) / 2.0;
  double ry = std::min(std::abs(ellipseHeight), h) / 2.0;
  rows.top = b.top;
  rows.spans.resize(std::size_t(h));
  for (int i = 0; i < h; ++i) {
    double cy = i + 0.5;  // relative to the box top
    double inset = 0;
    if (rx > 0 && ry > 0) {
      double dy = 0;
      if (cy < ry) dy = ry - cy;
      else if (cy > h - ry) dy = cy - (h - ry);
      if (dy > 0) {
        double t = dy / ry;
        if (t >= 1) continue;
        inset = rx - rx * std::sqrt(1 - t * t);
      }
    }
    long long x0 = (long long)std::ceil(b.left + inset - 0.5);
    long long x1 = (long long)std::ceil(b.right - inset - 0.5);
    if (x1 > x0) rows.spans[std::size_t(i)].push_back({int(x0), int(x1)});
  }
  return rows;
}

Rows ScanEllipse(const RECT& box) {
  return ScanRoundRect(box, box.right - box.left, box.bottom - box.top);
}

Region RegionFromRows(const Rows& rows) {
  Region r;
  r.SetFromRows(rows.top, rows.spans);
  return r;
}

Region PolygonRegion(const POINT* points, const int* counts, int polygons, int fillMode) {
  return RegionFromRows(ScanPolygon(points, counts, polygons, fillMode));
}

Region EllipseRegion(const RECT& box) { return RegionFromRows(ScanEllipse(box)); }

Region RoundRectRegion(const RECT& box, int ellipseWidth, int ellipseHeight) {
  return RegionFromRows(ScanRoundRect(box, ellipseWidth, ellipseHeight));
}

}  // namespace gdi
