// SPDX-License-Identifier: GPL-3.0-or-later
// The looks of the PCoA scatter's groups (populations or regions): a colour
// and a shape each, distinct for the first distinctLookCount groups.
//
// The colours are Paul Tol's muted qualitative scheme (nine colours made to
// stay apart under the common colour-vision deficiencies); the shapes are
// seven. Group k takes colour k mod 9 and shape k mod 7: since 9 and 7 have
// no common divisor, the first 63 groups all differ in the pair, and any
// seven groups in a row differ in shape, which carries the difference when
// the figure is printed in grey. Every shape covers the area of the circle of
// the point's diameter, so that sizes compare across shapes.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <array>

namespace velmora::ui {

enum class PointShape { circle, triangle, square, diamond, invertedTriangle, cross, star };

struct PointLook {
  QColor colour;
  PointShape shape = PointShape::circle;
};

// Tol's muted colours, in his order: rose, indigo, sand, green, cyan, wine,
// teal, olive, purple.
inline constexpr std::array<QRgb, 9> mutedColours = {0xCC6677, 0x332288, 0xDDCC77, 0x117733, 0x88CCEE,
                                                     0x882255, 0x44AA99, 0x999933, 0xAA4499};
inline constexpr int shapeCount = 7;
// The groups whose (colour, shape) pairs all differ.
inline constexpr int distinctLookCount = static_cast<int>(mutedColours.size()) * shapeCount;

// Returns the look of the group drawn `index`-th (from 0); beyond
// distinctLookCount the looks come round again.
PointLook pointLook(int index);

// Returns the outline of `shape` centred on `centre` with the area of a
// circle of `diameter`.
QPainterPath pointPath(PointShape shape, const QPointF& centre, double diameter);

// Returns how far the outline of `shape` reaches from its centre, for a
// `diameter` of 1.
double pointReach(PointShape shape);

}  // namespace velmora::ui
