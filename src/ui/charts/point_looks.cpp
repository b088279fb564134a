// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/point_looks.h"

#include <cmath>
#include <numbers>

namespace velmora::ui {

namespace {

constexpr double pi = std::numbers::pi;

// The outer radius of each shape whose area is that of a circle of radius 1.
// Triangle: side a with (√3/4)a² = π, reaching a/√3. Square and diamond: side
// √π, reaching half of it, or half the diagonal. Cross: arms of half-length L
// and half-width L/3, area 20L²/9. Star: five points, the inner radius half
// the outer, area 5·R·(R/2)·sin 36°.
const double triangleReach = std::sqrt(4.0 * pi / std::sqrt(3.0)) / std::sqrt(3.0);
const double squareHalf = std::sqrt(pi) / 2.0;
const double crossReach = std::sqrt(9.0 * pi / 20.0);
const double starReach = std::sqrt(pi / (2.5 * std::sin(pi / 5.0)));

// Returns the regular outline of `corners` corners around `centre`, the
// first at `start` radians (0: up), alternating between `outer` and `inner`
// when `inner` is not 0.
QPainterPath ring(const QPointF& centre, int corners, double start, double outer, double inner = 0.0) {
  QPainterPath path;
  const int points = inner > 0.0 ? corners * 2 : corners;
  for (int k = 0; k < points; ++k) {
    const double angle = start + 2.0 * pi * k / points;
    const double radius = inner > 0.0 && k % 2 == 1 ? inner : outer;
    const QPointF corner(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
    if (k == 0) {
      path.moveTo(corner);
    } else {
      path.lineTo(corner);
    }
  }
  path.closeSubpath();
  return path;
}

}  // namespace

PointLook pointLook(int index) {
  const int k = std::max(0, index);
  const int colours = static_cast<int>(mutedColours.size());
  return {QColor(mutedColours[static_cast<std::size_t>(k % colours)]), static_cast<PointShape>(k % shapeCount)};
}

double pointReach(PointShape shape) {
  switch (shape) {
    case PointShape::circle: return 0.5;
    case PointShape::triangle:
    case PointShape::invertedTriangle: return triangleReach / 2.0;
    case PointShape::square: return squareHalf * std::sqrt(2.0) / 2.0;
    case PointShape::diamond: return squareHalf * std::sqrt(2.0) / 2.0;
    case PointShape::cross: return crossReach * std::sqrt(10.0) / 3.0 / 2.0;
    case PointShape::star: return starReach / 2.0;
  }
  return 0.5;
}

QPainterPath pointPath(PointShape shape, const QPointF& centre, double diameter) {
  const double r = diameter / 2.0;
  QPainterPath path;
  switch (shape) {
    case PointShape::circle:
      path.addEllipse(centre, r, r);
      return path;
    case PointShape::triangle: return ring(centre, 3, 0.0, triangleReach * r);
    case PointShape::invertedTriangle: return ring(centre, 3, pi, triangleReach * r);
    case PointShape::square: {
      const double half = squareHalf * r;
      path.addRect(QRectF(centre.x() - half, centre.y() - half, 2.0 * half, 2.0 * half));
      return path;
    }
    case PointShape::diamond: return ring(centre, 4, 0.0, squareHalf * std::sqrt(2.0) * r);
    case PointShape::cross: {
      // One outline of twelve corners, clockwise from the top arm's left.
      const double arm = crossReach * r;
      const double half = arm / 3.0;
      const double x = centre.x(), y = centre.y();
      path.moveTo(x - half, y - arm);
      path.lineTo(x + half, y - arm);
      path.lineTo(x + half, y - half);
      path.lineTo(x + arm, y - half);
      path.lineTo(x + arm, y + half);
      path.lineTo(x + half, y + half);
      path.lineTo(x + half, y + arm);
      path.lineTo(x - half, y + arm);
      path.lineTo(x - half, y + half);
      path.lineTo(x - arm, y + half);
      path.lineTo(x - arm, y - half);
      path.lineTo(x - half, y - half);
      path.closeSubpath();
      return path;
    }
    case PointShape::star: return ring(centre, 5, 0.0, starReach * r, starReach * r / 2.0);
  }
  path.addEllipse(centre, r, r);
  return path;
}

}  // namespace velmora::ui
