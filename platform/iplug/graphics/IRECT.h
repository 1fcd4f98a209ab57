#pragma once

#include <algorithm>

// A rectangle of editor pixels: left and top inclusive, right and bottom
// exclusive. Empty when it has no pixel.
struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b)
    : L(l)
    , T(t)
    , R(r)
    , B(b)
  {
  }

  int W() const { return R - L; }
  int H() const { return B - T; }
  bool Empty() const { return R <= L || B <= T; }

  // Whether pixel (x, y) lies inside.
  bool Contains(int x, int y) const { return x >= L && x < R && y >= T && y < B; }

  // The pixels in both rectangles (empty when they don't overlap).
  IRECT Intersect(const IRECT& o) const
  {
    IRECT r(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
    return r.Empty() ? IRECT() : r;
  }

  // The smallest rectangle holding both; an empty one adds nothing.
  IRECT Union(const IRECT& o) const
  {
    if (Empty())
      return o;
    if (o.Empty())
      return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }

  bool Intersects(const IRECT& o) const { return !Intersect(o).Empty(); }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};
