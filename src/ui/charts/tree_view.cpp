// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/tree_view.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// Pixels around the content. placement() and updateScrollBars() must agree on them, or the scroll
// ranges no longer match where the rows are drawn.
constexpr double marginLeft = 14.0;
constexpr double marginRight = 14.0;
constexpr double marginTop = 10.0;
constexpr double marginBottom = 8.0;
// The least width of the branches, however long the labels.
constexpr double leastTreeWidth = 160.0;
// One key press or wheel notch multiplies by this, so a step in and a step out cancel (rows of 16
// go to 20 and back to 16) unless a bound cut one of them short.
constexpr double zoomStep = 1.25;
constexpr double largestWidthFactor = 64.0;
// The pointer's reach to a node, in pixels.
constexpr double reach = 5.0;

}  // namespace

// Only a reference to `drawing` is kept. The view's own state is m_pitch, m_widthFactor and the
// two scroll bars' values; placement() derives the tree's position from these on each call, so
// painting and hit testing agree.
TreeView::TreeView(const TreeDrawing& drawing, TextOf textOf, QWidget* parent)
    : QAbstractScrollArea(parent), m_drawing(drawing), m_textOf(std::move(textOf)) {
  setObjectName(QStringLiteral("treeView"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  setMinimumSize(320, 200);
  // Rows as high as the labels' line at first; the first resize may fit a small tree.
  m_pitch = std::ceil(QFontMetricsF(font()).height() * 1.2);
}

double TreeView::footerHeight() const { return TreeDrawing::scaleHeight(font()); }

// The height left for rows, shared among the leaves: 350 pixels for 100 leaves give 3.5. Both
// lower limits of 1 keep the result positive for a tiny viewport or a tree without leaves.
double TreeView::fittingPitch() const {
  const double room = viewport()->height() - footerHeight() - marginTop - marginBottom;
  return std::max(room, 1.0) / std::max(1, m_drawing.tree().leafCount());
}

double TreeView::largestPitch() const {
  // Large print, or the whole tree in the view when that is larger still.
  return std::max(std::ceil(QFontMetricsF(font()).height() * 3.0), std::min(fittingPitch(), 120.0));
}

// The labels' width depends on m_pitch, so m_pitch must be set before this is called. Only the
// branches are multiplied: a viewport of 800 with labels of 172 leaves 600, and a factor of 2
// makes that 1200.
double TreeView::treeWidth() const {
  const double labels = m_drawing.labelsWidth(TreeDrawing::labelFont(font(), m_pitch), m_pitch);
  const double fitting = std::max(leastTreeWidth, viewport()->width() - marginLeft - marginRight - labels);
  return fitting * m_widthFactor;
}

TreeDrawing::Placement TreeView::placement() const {
  TreeDrawing::Placement placement;
  const DisplayTree& tree = m_drawing.tree();
  const double range = tree.farthestX() - tree.leastX();
  placement.pitch = m_pitch;
  // A tree whose nodes all share one x has no range to divide by.
  placement.xScale = range > 0 ? treeWidth() / range : 1.0;
  // `left` is where x = 0 falls, so a negative least x moves it right: with a least x of -2 at 50
  // pixels a unit it is 114 unscrolled, and the leftmost node lands on the margin at 14.
  placement.left = marginLeft - horizontalScrollBar()->value() - std::min(0.0, tree.leastX()) * placement.xScale;
  placement.top = marginTop + m_pitch / 2.0 - verticalScrollBar()->value();
  return placement;
}

void TreeView::updateScrollBars() {
  const double labels = m_drawing.labelsWidth(TreeDrawing::labelFont(font(), m_pitch), m_pitch);
  const double contentWidth = marginLeft + treeWidth() + labels + marginRight;
  const double contentHeight = marginTop + m_drawing.tree().leafCount() * m_pitch + marginBottom;
  const double shownHeight = viewport()->height() - footerHeight();
  // Rounded up so that the last fraction of a pixel can be reached; content smaller than the view
  // gives an empty range.
  horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(contentWidth - viewport()->width()))));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(contentHeight - shownHeight))));
  verticalScrollBar()->setPageStep(std::max(1, static_cast<int>(shownHeight)));
  verticalScrollBar()->setSingleStep(std::max(20, static_cast<int>(m_pitch)));
}

// Reads the row and x under the anchor with the old zoom, applies the new one, then scrolls them
// back. With rows of 20, unscrolled, y = 120 is row 5; at 40 that row's middle is at 230 in the
// content, so the bar goes to 110.
void TreeView::setZoom(double pitch, double widthFactor, std::optional<QPointF> anchor) {
  const QPointF at = anchor.value_or(QPointF(viewport()->width() / 2.0, (viewport()->height() - footerHeight()) / 2.0));
  const TreeDrawing::Placement before = placement();
  const double row = (at.y() - before.top) / before.pitch;
  const double x = (at.x() - before.left) / before.xScale;
  // fittingPitch() may exceed largestPitch() for a tree of few leaves; std::clamp needs its lower
  // bound no higher than its upper.
  m_pitch = std::clamp(pitch, std::min(fittingPitch(), largestPitch()), largestPitch());
  m_widthFactor = std::clamp(widthFactor, 1.0, largestWidthFactor);
  m_zoomChosen = true;
  // Must come before the setValue() calls, since a scroll bar limits its value to its current
  // range. Near the content's edges the anchor can therefore shift.
  updateScrollBars();
  // The same row and x under the anchor as before.
  const TreeDrawing::Placement after = placement();
  const double rowTop = marginTop + m_pitch / 2.0 + row * m_pitch;
  verticalScrollBar()->setValue(static_cast<int>(std::lround(rowTop - at.y())));
  // Adding the bar's value cancels the one placement() subtracted, which leaves a position in the
  // content.
  const double xLeft = after.left + horizontalScrollBar()->value() + x * after.xScale;
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(xLeft - at.x())));
  // Needed even if neither bar moved, as the rows may have changed height.
  viewport()->update();
  emit zoomChanged();
}

void TreeView::zoomIn() { setZoom(m_pitch * zoomStep, m_widthFactor); }

void TreeView::zoomOut() { setZoom(m_pitch / zoomStep, m_widthFactor); }

void TreeView::fitAll() { setZoom(fittingPitch(), 1.0); }

void TreeView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A tree that fits takes the room it is given until the user zooms.
  if (!m_zoomChosen) {
    const double readable = std::ceil(QFontMetricsF(font()).height() * 1.2);
    // With a readable height of 20 and a largest pitch of 48, a fitting pitch of 35 is taken as it
    // is, 3 becomes 20 and the rows scroll, and 90 becomes 40.
    m_pitch = std::clamp(fittingPitch(), readable, std::max(readable, std::min(largestPitch(), readable * 2.0)));
  } else {
    // The bounds move with the viewport's height, so a chosen zoom can still change when the
    // window grows.
    m_pitch = std::clamp(m_pitch, std::min(fittingPitch(), largestPitch()), largestPitch());
  }
  updateScrollBars();
}

// Repaints everything instead of shifting pixels, because the scale at the bottom must not move
// with the rows.
void TreeView::scrollContentsBy(int, int) { viewport()->update(); }

void TreeView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRectF area = viewport()->rect();
  painter.fillRect(area, Qt::white);
  const double footer = footerHeight();
  const QRectF treeArea(0.0, 0.0, area.width(), std::max(0.0, area.height() - footer));
  const TreeDrawing::Placement at = placement();
  m_drawn = {};
  painter.save();
  painter.setClipRect(treeArea);
  // The whole tree area is passed, not the event's region, so that m_drawn describes the full view
  // after a partial repaint too.
  m_drawing.paint(painter, at, treeArea, TreeDrawing::labelFont(font(), m_pitch), &m_drawn);
  painter.restore();
  // The scale stays in view below the rows.
  painter.fillRect(QRectF(0.0, treeArea.bottom(), area.width(), footer), Qt::white);
  painter.setPen(QColor(220, 220, 220));
  painter.drawLine(QLineF(0.0, treeArea.bottom(), area.width(), treeArea.bottom()));
  m_drawing.paintScale(painter, at, treeArea.bottom() + 4.0, font());
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = Qt::white;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void TreeView::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  const double steps = event->angleDelta().y() / 120.0;
  // Fractions of a notch zoom in proportion: a delta of 60 gives a factor of about 1.118, and two
  // of them make one full step.
  const double factor = std::pow(zoomStep, steps);
  if ((event->modifiers() & Qt::ShiftModifier) != 0) {
    setZoom(m_pitch, m_widthFactor * factor, event->position());
  } else {
    setZoom(m_pitch * factor, m_widthFactor, event->position());
  }
  event->accept();
}

void TreeView::keyPressEvent(QKeyEvent* event) {
  // "+" needs Shift on many keyboards: the rows' keys take any modifier, and
  // the width has keys of its own.
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoomIn();
      return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      zoomOut();
      return;
    case Qt::Key_0:
      fitAll();
      return;
    case Qt::Key_Right:
    case Qt::Key_Left:
      if (control) {
        setZoom(m_pitch, event->key() == Qt::Key_Right ? m_widthFactor * zoomStep : m_widthFactor / zoomStep);
        return;
      }
      // Without Ctrl the arrow goes on to the base class, which scrolls.
      break;
    case Qt::Key_Home:
      verticalScrollBar()->setValue(0);
      return;
    case Qt::Key_End:
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      return;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

int32_t TreeView::nodeAt(const QPoint& point) const {
  // Rows continue beneath the scale's strip but are not visible there, so they must not be hit.
  if (point.y() >= viewport()->height() - footerHeight()) return -1;
  return m_drawing.nodeAt(placement(), point, TreeDrawing::labelFont(font(), m_pitch), reach);
}

QString TreeView::toolTipAt(const QPoint& point) const {
  const int32_t node = nodeAt(point);
  // Calling an empty std::function would throw, hence the test of m_textOf.
  return node < 0 || !m_textOf ? QString() : m_textOf(node);
}

QPoint TreeView::showNode(int32_t node) {
  const DisplayTree::Node& shown = m_drawing.tree().node(node);
  const double shownHeight = viewport()->height() - footerHeight();
  TreeDrawing::Placement at = placement();
  QPointF point = at.pointOf(shown.x, shown.y);
  // Each axis scrolls only if the node is out of view on it, and then towards the middle.
  if (point.y() < 0 || point.y() >= shownHeight) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(point.y() - shownHeight / 2.0));
  }
  if (point.x() < 0 || point.x() >= viewport()->width()) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(point.x() - viewport()->width() / 2.0));
  }
  // The bars may have stopped at the end of their range, so the place is computed anew, not
  // assumed to be the middle.
  at = placement();
  point = at.pointOf(shown.x, shown.y);
  return point.toPoint();
}

bool TreeView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace velmora::ui
