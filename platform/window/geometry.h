// SPDX-License-Identifier: Apache-2.0
// Points, sizes and rectangles in pixels or dialog units, as the window layer measures them.
#pragma once

#include <algorithm>

struct TPoint {
  int x = 0;
  int y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int px, int py) : x(px), y(py) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  constexpr TSize() = default;
  constexpr TSize(int w, int h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom are exclusive, as the platform's rectangles are.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  // Builds from a corner and a size: TPoint(2,3) with TSize(4,5) gives right 6 and bottom 8.
  constexpr TRect(TPoint origin, TSize size)
      : left(origin.x), top(origin.y), right(origin.x + size.cx), bottom(origin.y + size.cy) {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {left, top}; }
  // A zero or negative width or height counts as empty, so TRect(5,0,5,10) is empty.
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  // Half-open test: TRect(0,0,10,5) contains (9,4) but not (10,4).
  constexpr bool Contains(TPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  // Moves each side outward by dx and dy, so the width grows by 2*dx; negative values shrink the
  // rectangle.
  constexpr TRect InflatedBy(int dx, int dy) const {
    return {left - dx, top - dy, right + dx, bottom + dy};
  }
  // Keeps the width and height and puts the top-left corner at (x, y).
  constexpr TRect MovedTo(int x, int y) const { return {x, y, x + Width(), y + Height()}; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
