// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangular dendrogram drawn onto any painter: the window's view draws
// the part it shows, Save Figure the whole tree at the size asked for.
//
// The root is at the left, the leaves at the right, each in its row with a
// marker in its population's colour and shape (the PCoA scatter's looks)
// and its label. Each inner node is a
// vertical line through its children's branches; a support value of at
// least 50 stands just above the branch into its node, left of the node.
// What is drawn depends on the rows' height, so that a tree of thousands
// of leaves draws fast and stays readable at any zoom: labels in a smaller
// font when the rows are low and none when they are too low to read;
// support values only while they do not run into one another; and a
// subtree whose rows take less than two pixels as one line to its farthest
// leaf. Only the nodes whose rows meet the painted area are visited.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "ui/charts/display_tree.h"
#include "ui/charts/point_looks.h"

class QPainter;

namespace velmora::ui {

class TreeDrawing {
 public:
  struct Leaf {
    QString label;
    QList<PointLook> looks;  // of its populations; a fingerprint may have several
  };
  struct LegendEntry {
    QString label;
    PointLook look;
  };
  // How x is read off the scale below the tree.
  enum class Scale {
    height,  // UPGMA: an axis of the nodes' heights, 0 at the leaves
    length,  // neighbour joining: a bar of a round branch length
  };
  // Where the tree lies on the painter: x = 0 at `left`, `xScale` pixels a
  // unit of x; the middle of row 0 at `top`, `pitch` pixels a row.
  struct Placement {
    double left = 0;
    double xScale = 1;
    double top = 0;
    double pitch = 1;
    double lineWidth = 1;
    bool smooth = false;  // antialiased, for a figure whose lines need not fall on whole pixels

    QPointF pointOf(double x, double y) const { return {left + x * xScale, top + y * pitch}; }
  };
  // A text a paint drew, at its node, in the painter's coordinates.
  struct Text {
    int32_t node;
    QString text;
    QRectF box;
  };
  // What a paint drew: the leaves' labels and the support values, in the order drawn.
  struct Drawn {
    std::vector<Text> labels;
    std::vector<Text> supports;
  };

  // `leaves` per leaf of `tree`; `scaleCaption` names what x measures.
  TreeDrawing(const DisplayTree& tree, std::vector<Leaf> leaves, QList<LegendEntry> legend, Scale scale,
              QString scaleCaption);

  const DisplayTree& tree() const { return m_tree; }
  const std::vector<Leaf>& leaves() const { return m_leaves; }
  const QList<LegendEntry>& legend() const { return m_legend; }
  Scale scale() const { return m_scale; }

  // Returns the font of the labels at rows `pitch` pixels high: `font`
  // where they are high enough, smaller where not; none where too low to read.
  static std::optional<QFont> labelFont(const QFont& font, double pitch);
  // Returns the width the markers and labels take right of the leaves' tips in `font` (none: the markers).
  double labelsWidth(const std::optional<QFont>& font, double pitch) const;
  // Returns the height the scale below the tree takes in `font`.
  static double scaleHeight(const QFont& font);

  // Paints what of the tree lies within `exposed`, the labels in `font`
  // (none: markers only); fills `drawn` when given.
  void paint(QPainter& painter, const Placement& placement, const QRectF& exposed, const std::optional<QFont>& font,
             Drawn* drawn = nullptr) const;
  // Paints the scale with its top at `top`, in `font`.
  void paintScale(QPainter& painter, const Placement& placement, double top, const QFont& font) const;
  // Paints the whole tree into `size`: `title` above it (and `note` below
  // the title in smaller print; either may be empty), the scale below, the
  // legend at the right in as many columns as its entries need.
  void paintFigure(QPainter& painter, const QSizeF& size, const QString& title, const QString& note,
                   Drawn* drawn = nullptr) const;

  // Returns the node whose branch, node line or label is nearest `point`
  // within `reach` pixels (a subtree drawn as one line counts as its
  // node), or -1.
  int32_t nodeAt(const Placement& placement, const QPointF& point, const std::optional<QFont>& font,
                 double reach) const;

 private:
  // The marker's width at rows `pitch` pixels high.
  static double markerWidth(double pitch);
  // Whether `node` is drawn as one line at rows `pitch` pixels high.
  bool collapsedAt(int32_t node, double pitch) const;
  // Returns the box of the label of `leaf` (a leaf node) in `font`.
  QRectF labelBox(const Placement& placement, int32_t leaf, const QFont& font) const;
  // Returns the width of the widest label in `font`.
  double widestLabel(const QFont& font) const;

  const DisplayTree& m_tree;
  std::vector<Leaf> m_leaves;
  QList<LegendEntry> m_legend;
  Scale m_scale;
  QString m_scaleCaption;
  // The labels' widths in a font of 100 pixels, scaled to any other.
  std::vector<double> m_labelWidths;
  double m_widestLabel = 0;
};

}  // namespace velmora::ui
