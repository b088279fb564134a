// SPDX-License-Identifier: GPL-3.0-or-later
// The dendrogram of a results window: it scrolls, zooms and tells what each
// node is, for trees of a few leaves to tens of thousands.
//
// Zoom In and Zoom Out (the + and - keys, Ctrl and the mouse wheel) change
// the rows' height, from the whole tree in the window (Fit, the 0 key) to
// rows of large print; Ctrl+Right and Ctrl+Left (Ctrl+Shift and the wheel)
// widen and narrow the tree, never below the window's width. The scale (the
// height axis of a UPGMA tree, the scale bar of a neighbour-joining tree)
// stays at the bottom of the view while the rows scroll. Each paint draws
// only the part shown (tree_drawing.h). The pointer resting on a node, a
// branch or a label shows what `textOf` says of that node. The arrows and
// Page Up and Down scroll; Tab goes on to the next control.
#pragma once

#include <QAbstractScrollArea>
#include <functional>

#include "ui/charts/tree_drawing.h"

namespace velmora::ui {

class TreeView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using TextOf = std::function<QString(int32_t node)>;

  // Shows `drawing` (which must outlive the view); `textOf` gives a node's tooltip.
  TreeView(const TreeDrawing& drawing, TextOf textOf, QWidget* parent = nullptr);

  // The rows' height, from the whole tree in the view up to large print.
  double pitch() const { return m_pitch; }
  double fittingPitch() const;
  double largestPitch() const;
  // How many times the window's width the tree is drawn (1 at first).
  double widthFactor() const { return m_widthFactor; }
  // Sets the rows' height and the width factor (each within its bounds),
  // keeping what is at `anchor` (viewport coordinates; none: the middle) in place.
  void setZoom(double pitch, double widthFactor, std::optional<QPointF> anchor = std::nullopt);
  void zoomIn();
  void zoomOut();
  void fitAll();

  // Where the tree lies on the viewport as it is scrolled and zoomed.
  TreeDrawing::Placement placement() const;
  // Returns the node at `point` of the viewport, or -1.
  int32_t nodeAt(const QPoint& point) const;
  // Returns the tooltip at `point` of the viewport, "" where no node is.
  QString toolTipAt(const QPoint& point) const;
  // Scrolls so that `node` is shown; returns its place in the viewport.
  QPoint showNode(int32_t node);
  // What the last paint drew.
  const TreeDrawing::Drawn& lastDrawn() const { return m_drawn; }

 signals:
  void zoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The height the scale takes at the bottom of the viewport.
  double footerHeight() const;
  // The width of the tree's branches, labels aside.
  double treeWidth() const;
  // Sets the scroll bars' ranges to the tree as zoomed.
  void updateScrollBars();

  const TreeDrawing& m_drawing;
  TextOf m_textOf;
  double m_pitch = 16.0;
  double m_widthFactor = 1.0;
  bool m_zoomChosen = false;  // set by the user (or a test): a resize keeps it
  TreeDrawing::Drawn m_drawn;
};

}  // namespace velmora::ui
