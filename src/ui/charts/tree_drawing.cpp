// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/tree_drawing.h"

#include "ui/charts/analysis_charts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// Draws a tree with one row per leaf, with its branch lines, coloured markers, labels and support
// values, and finds the node under a point. A Placement turns tree coordinates into painter
// coordinates; painting and hit testing agree only when given the same placement and font.
// Painting walks the tree once to collect lines, marks and texts and draws them afterwards, so
// that markers lie over lines and texts over markers. A whole figure is laid out from the top:
// title, note and legend take their room first, and the tree and its scale get what is left.
const QColor branchColour(40, 40, 40);
const QColor labelColour(20, 20, 20);
const QColor supportColour(0, 70, 140);
// Subtrees whose rows take fewer pixels than this are drawn as one line.
constexpr double collapsedSpan = 2.0;
// The smallest pixel size of a label that can be read.
constexpr int smallestLabelPixels = 6;
// The gaps beside a marker.
constexpr double tipGap = 2.0;
constexpr double markerGap = 4.0;

// Returns the pixel size of `font` where it is drawn.
double pixelSizeOf(const QFont& font) {
  // A font set in points reports a pixel size of -1, so the size it resolves to is asked of
  // QFontInfo instead.
  return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// Returns `font` at `pixels` pixels.
QFont atPixels(const QFont& font, int pixels) {
  QFont sized = font;
  // Qt refuses pixel sizes of 0 or less, hence the floor of 1.
  sized.setPixelSize(std::max(1, pixels));
  return sized;
}

// Returns the distance from `point` to the segment from `a` to `b`.
double distanceToSegment(const QPointF& point, const QPointF& a, const QPointF& b) {
  const QPointF along = b - a;
  const double length2 = along.x() * along.x() + along.y() * along.y();
  double t = 0.0;
  // Projects the point on the line and clamps to the segment's ends: for (5, 3) and a segment from
  // (0, 0) to (10, 0), t is 50 / 100 = 0.5 and the distance 3. A segment of no length keeps t at 0
  // and gives the distance to `a`, which nodeAt relies on for the root.
  if (length2 > 0) t = std::clamp(QPointF::dotProduct(point - a, along) / length2, 0.0, 1.0);
  const QPointF nearest = a + t * along;
  return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// Returns the font of the support values beside labels in `font`.
std::optional<QFont> supportFontFor(const std::optional<QFont>& font) {
  if (!font) return std::nullopt;
  // Rounded down, so support values need labels of at least 8 pixels: 8 * 0.85 = 6.8 gives 6,
  // while 7 * 0.85 = 5.95 gives 5 and no font.
  const int pixels = static_cast<int>(std::floor(pixelSizeOf(*font) * 0.85));
  if (pixels < smallestLabelPixels) return std::nullopt;
  return atPixels(*font, pixels);
}

}  // namespace

TreeDrawing::TreeDrawing(const DisplayTree& tree, std::vector<Leaf> leaves, QList<LegendEntry> legend, Scale scale,
                         QString scaleCaption)
    : m_tree(tree),
      m_leaves(std::move(leaves)),
      m_legend(std::move(legend)),
      m_scale(scale),
      m_scaleCaption(std::move(scaleCaption)) {
  QFont reference;
  // Widths are taken once at 100 pixels and scaled to the font in use, so that a zoom does not
  // measure every label again. m_labelWidths runs parallel to m_leaves, and both are indexed by
  // the leaf's node number.
  reference.setPixelSize(100);
  const QFontMetricsF metrics(reference);
  m_labelWidths.reserve(m_leaves.size());
  for (const Leaf& leaf : m_leaves) {
    m_labelWidths.push_back(metrics.horizontalAdvance(leaf.label));
    m_widestLabel = std::max(m_widestLabel, m_labelWidths.back());
  }
}

std::optional<QFont> TreeDrawing::labelFont(const QFont& font, double pitch) {
  const double own = pixelSizeOf(font);
  // A line of text is about 1.2 times its pixel size high.
  const int fitting = static_cast<int>(std::floor(pitch / 1.2));
  // The font's own size is the upper limit: a 13 pixel font stays as it is at a pitch of 20 (16
  // would fit) and shrinks to 10 at a pitch of 12. This test comes first, so a font that is itself
  // below the smallest label size is still returned where it fits.
  if (fitting >= own) return font;
  if (fitting < smallestLabelPixels) return std::nullopt;
  return atPixels(font, fitting);
}

double TreeDrawing::markerWidth(double pitch) {
  // As wide at any zoom: where rows are too low for labels the markers make
  // a strip of the populations' colours along the leaves.
  return pitch >= 10.0 ? std::clamp(pitch * 0.6, 6.0, 9.0) : 8.0;
}

// A label 300 wide at 100 pixels takes 300 * 0.12 * 1.04 + 2 = 39.44 in a 12 pixel font. labelBox
// uses the same formula for one leaf, so the two must change together or labels outgrow the room
// kept for them.
double TreeDrawing::widestLabel(const QFont& font) const {
  // Measured at 100 pixels and scaled, with room for the rounding of
  // hinted glyphs: a name is never cut.
  return m_widestLabel * pixelSizeOf(font) / 100.0 * 1.04 + 2.0;
}

double TreeDrawing::labelsWidth(const std::optional<QFont>& font, double pitch) const {
  // The marker's room is kept even without a font, since markers are drawn at every pitch.
  double width = tipGap + markerWidth(pitch);
  if (font) width += markerGap + widestLabel(*font);
  return width;
}

// Room for two lines of text, the tick numbers and the caption below them, as paintScale stacks
// them. The 14 covers the 4 above the axis and a tick of 4 at a line width of 1, with 6 to spare.
double TreeDrawing::scaleHeight(const QFont& font) { return QFontMetricsF(font).height() * 2.0 + 14.0; }

bool TreeDrawing::collapsedAt(int32_t node, double pitch) const {
  const DisplayTree::Node& at = m_tree.node(node);
  // At a pitch of 0.5 a subtree of three rows (1.5 pixels) collapses and one of four (2.0) does
  // not. paint and nodeAt both ask here, so a node hidden in a collapsed line cannot be hit
  // either.
  return !m_tree.isLeaf(node) && (at.lastRow - at.firstRow + 1) * pitch < collapsedSpan;
}

QRectF TreeDrawing::labelBox(const Placement& placement, int32_t leaf, const QFont& font) const {
  const DisplayTree::Node& node = m_tree.node(leaf);
  const QPointF tip = placement.pointOf(node.x, node.y);
  const double height = QFontMetricsF(font).height();
  const double width = m_labelWidths[static_cast<std::size_t>(leaf)] * pixelSizeOf(font) / 100.0 * 1.04 + 2.0;
  // The offsets repeat those of the marker in paint, so the label starts markerGap after the
  // marker's right edge. nodeAt takes this same box as the label's hit area.
  return {tip.x() + tipGap + markerWidth(placement.pitch) + markerGap, tip.y() - height / 2.0, width, height};
}

void TreeDrawing::paint(QPainter& painter, const Placement& placement, const QRectF& exposed,
                        const std::optional<QFont>& font, Drawn* drawn) const {
  if (m_tree.leafCount() == 0) return;
  const double pitch = placement.pitch;
  // placement.top is the centre of row 0, and the pitch must be above 0. The extra row on each
  // side catches markers and texts that reach over their row's edge: with top 10, pitch 20 and an
  // exposed span of 100 to 200, rows 3 to 11 are painted.
  const int32_t rowLow = static_cast<int32_t>(std::floor((exposed.top() - placement.top) / pitch)) - 1;
  const int32_t rowHigh = static_cast<int32_t>(std::ceil((exposed.bottom() - placement.top) / pitch)) + 1;
  const std::optional<QFont> supportFont = supportFontFor(font);
  const double marker = markerWidth(pitch);
  // Below a pitch of 10 a marker fills its row's whole height, so that neighbours join into a
  // strip; it never gets thinner than one pixel.
  const double markerHeight = pitch >= 10.0 ? std::clamp(pitch * 0.6, 6.0, 9.0) : std::max(1.0, pitch);

  QVector<QLineF> lines;
  // The node lines that cross the painted rows, per pixel column: a deep
  // tree has thousands of ancestors above the rows shown, whose lines fall
  // into few columns and are drawn once there.
  struct Upright {
    int column;
    double x, top, bottom;
  };
  std::vector<Upright> uprights;
  // Node lines are cut half a row beyond the painted rows. For rows 3 to 11 with top 10 and pitch
  // 20 that is 60 to 240, so the cut ends stay outside the exposed span.
  const double rowsTop = placement.top + (rowLow - 0.5) * pitch;
  const double rowsBottom = placement.top + (rowHigh + 0.5) * pitch;
  struct Mark {
    QRectF box;
    // Points into m_leaves, which stays unchanged while painting.
    const QList<PointLook>* looks;
  };
  std::vector<Mark> marks;
  std::vector<int32_t> labelled;
  std::vector<Text> supports;
  // A stack of its own instead of recursion, so that a very deep tree cannot exhaust the call
  // stack.
  std::vector<int32_t> pending{m_tree.root()};
  while (!pending.empty()) {
    const int32_t index = pending.back();
    pending.pop_back();
    const DisplayTree::Node& node = m_tree.node(index);
    // A node's row span covers its whole subtree, so one test drops every descendant along with
    // it.
    if (node.lastRow < rowLow || node.firstRow > rowHigh) continue;
    // What stands in the node's own row is drawn only where that row is painted.
    const bool rowShown = node.y >= rowLow && node.y <= rowHigh;
    const QPointF at = placement.pointOf(node.x, node.y);
    if (node.parent >= 0 && rowShown) {
      // The branch runs along the node's own row, from the parent's horizontal position; the root
      // has no parent and gets no branch.
      lines.append(QLineF(placement.pointOf(m_tree.node(node.parent).x, node.y), at));
    }
    if (m_tree.isLeaf(index)) {
      // Leaves come in the rows' order: where many share a pixel, the first one's marker stands for them.
      const QRectF box(at.x() + tipGap, at.y() - markerHeight / 2.0, marker, markerHeight);
      // Only the mark added last is compared, which suffices because leaves arrive in row order.
      // At a pitch of 0.25 about four leaves round to one pixel and share one marker; from a pitch
      // of 1 on, each leaf keeps its own.
      if (marks.empty() || pitch >= 1.0 || std::lround(marks.back().box.top()) != std::lround(box.top()) ||
          std::lround(marks.back().box.left()) != std::lround(box.left())) {
        marks.push_back({box, &m_leaves[static_cast<std::size_t>(index)].looks});
      }
      if (font) labelled.push_back(index);
      continue;
    }
    if (collapsedAt(index, pitch)) {
      if (!rowShown) continue;
      // One line to the farthest leaf, its marker the first leaf's.
      const QPointF end = placement.pointOf(node.farthestX, node.y);
      lines.append(QLineF(at, end));
      // The marker covers all the rows of the subtree, at least one pixel high, so the colour
      // strip has no hole where leaves are not visited.
      const double span = std::max(1.0, (node.lastRow - node.firstRow + 1) * pitch);
      marks.push_back({QRectF(end.x() + tipGap, at.y() - span / 2.0, marker, span),
                       &m_leaves[static_cast<std::size_t>(m_tree.leafAtRow(node.firstRow))].looks});
      // The children are not pushed, which keeps the work near the number of pixels rather than
      // the number of leaves.
      continue;
    }
    // The upright joins the first child's row to the last child's, so children must be stored in
    // row order. One that lies wholly outside the painted rows ends with top above bottom and is
    // dropped by the test below.
    const double top = std::max(rowsTop, placement.pointOf(0, m_tree.node(node.children.front()).y).y());
    const double bottom = std::min(rowsBottom, placement.pointOf(0, m_tree.node(node.children.back()).y).y());
    if (top <= bottom) uprights.push_back({static_cast<int>(std::lround(at.x())), at.x(), top, bottom});
    // Values under 50 and the root's are left out. The box ends 3 left of the node and stands on
    // top of its branch line.
    if (supportFont && rowShown && node.support >= 50 && node.parent >= 0) {
      const QString text = QString::number(node.support);
      const QFontMetricsF metrics(*supportFont);
      const double width = metrics.horizontalAdvance(text) + 1.0;
      const QRectF box(at.x() - 3.0 - width, at.y() - metrics.height() - placement.lineWidth / 2.0, width,
                       metrics.height());
      // A value that would run into another waits for a closer zoom (its tooltip tells it meanwhile).
      const bool free = std::none_of(supports.begin(), supports.end(),
                                     [&](const Text& other) { return other.box.intersects(box); });
      // First come, first kept: a node is visited before its descendants, so where values collide
      // the one nearer the root usually stays.
      if (free) supports.push_back({index, text, box});
    }
    // Pushed in reverse so that the first child is popped first. This gives the row order that the
    // sharing of markers above depends on.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) pending.push_back(*child);
  }
  // Overlapping lines of one column as one; lines apart stay apart.
  std::sort(uprights.begin(), uprights.end(), [](const Upright& a, const Upright& b) {
    return a.column != b.column ? a.column < b.column : a.top < b.top;
  });
  // Needs the sort by column and top. Within one column, lines at 10 to 30, 20 to 50 and 60 to 70
  // become 10 to 50 and 60 to 70; a gap of up to one pixel is closed as well.
  for (std::size_t k = 0; k < uprights.size();) {
    Upright merged = uprights[k];
    for (++k; k < uprights.size() && uprights[k].column == merged.column && uprights[k].top <= merged.bottom + 1.0;
         ++k) {
      merged.bottom = std::max(merged.bottom, uprights[k].bottom);
    }
    lines.append(QLineF(merged.x, merged.top, merged.x, merged.bottom));
  }

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, placement.smooth);
  QPen pen(branchColour, placement.lineWidth);
  // Square caps reach half a line width past the ends, which fills the corners where branches meet
  // node lines.
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  painter.drawLines(lines);
  painter.setPen(Qt::NoPen);
  // A leaf of one population in its shape where the rows are high enough to
  // tell shapes apart; else, and for a fingerprint of several populations, a
  // stripe of each colour.
  const bool shapes = pitch >= 7.0;
  for (const Mark& mark : marks) {
    const QList<PointLook>& looks = *mark.looks;
    if (looks.isEmpty()) {
      // A leaf without looks still gets a marker, in grey, so that its row does not seem missing.
      painter.fillRect(mark.box, Qt::gray);
      continue;
    }
    if (shapes && looks.size() == 1) {
      // Shapes need smooth edges even when the lines are drawn without them, so the hint is
      // switched on here and put back after the path.
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(looks.front().colour.darker(150), std::max(0.75, placement.lineWidth * 0.75)));
      painter.setBrush(looks.front().colour);
      // As large as the marker's box holds.
      const double diameter = std::min(mark.box.width(), mark.box.height()) / (2.0 * pointReach(looks.front().shape));
      painter.drawPath(pointPath(looks.front().shape, mark.box.center(), diameter));
      painter.setPen(Qt::NoPen);
      painter.setRenderHint(QPainter::Antialiasing, placement.smooth);
      continue;
    }
    // The box is shared equally: a marker 8 wide with two looks gets two stripes of 4, in the
    // order of the list.
    const double stripe = mark.box.width() / static_cast<double>(looks.size());
    for (qsizetype k = 0; k < looks.size(); ++k) {
      painter.fillRect(QRectF(mark.box.left() + stripe * static_cast<double>(k), mark.box.top(), stripe,
                              mark.box.height()),
                       looks[k].colour);
    }
  }
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (font) {
    painter.setFont(*font);
    painter.setPen(labelColour);
    for (int32_t leaf : labelled) {
      const QRectF box = labelBox(placement, leaf, *font);
      const QString& text = m_leaves[static_cast<std::size_t>(leaf)].label;
      // The box's width is an estimate scaled from another font size, so clipping is off in case
      // the glyphs run slightly wider.
      painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
      // Results are appended, never cleared, so a caller who reuses `drawn` keeps the earlier
      // entries. Only leaves in the painted rows are reported.
      if (drawn != nullptr) drawn->labels.push_back({leaf, text, box});
    }
  }
  if (supportFont) {
    painter.setFont(*supportFont);
    painter.setPen(supportColour);
    for (const Text& support : supports) {
      painter.drawText(support.box, Qt::AlignRight | Qt::AlignBottom | Qt::TextDontClip, support.text);
    }
    if (drawn != nullptr) drawn->supports.insert(drawn->supports.end(), supports.begin(), supports.end());
  }
  painter.restore();
}

void TreeDrawing::paintScale(QPainter& painter, const Placement& placement, double top, const QFont& font) const {
  const QFontMetricsF metrics(font);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, placement.smooth);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(QPen(branchColour, placement.lineWidth));
  const double tick = 4.0 * placement.lineWidth;
  const double lineY = top + 4.0;
  if (m_scale == Scale::height) {
    // The heights from the leaves (0, at the right) to the root (at the left).
    const double rootHeight = m_tree.farthestX();
    const double step = roundStep(rootHeight);
    const double leftX = placement.pointOf(0.0, 0.0).x();
    const double rightX = placement.pointOf(rootHeight, 0.0).x();
    painter.drawLine(QLineF(leftX, lineY, rightX, lineY));
    double widest = 0;
    // The small tolerance keeps the last tick when sums of steps drift: three steps of 0.1 add up
    // to slightly more than 0.3. The step must be above 0 for the loop to advance.
    for (double value = 0.0; value <= rootHeight * (1 + 1e-9); value += step) {
      // Heights count from the leaves back to the root, so they are mirrored: with a root height
      // of 0.8, the tick for 0.2 stands at 0.6 from the root.
      const double x = placement.pointOf(rootHeight - value, 0.0).x();
      painter.drawLine(QLineF(x, lineY, x, lineY + tick));
      const QString text = QString::number(value, 'g', 4);
      widest = std::max(widest, metrics.horizontalAdvance(text));
      painter.drawText(QRectF(x - 50.0, lineY + tick, 100.0, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.drawText(QRectF(leftX, lineY + tick + metrics.height(), std::max(rightX - leftX, 1.0), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, m_scaleCaption);
  } else {
    const double range = m_tree.farthestX() - m_tree.leastX();
    // The bar is a round length derived from four fifths of the tree's horizontal extent.
    const double length = roundStep(range * 0.8);
    // Starts at the tree's left edge, which lies left of 0 when leastX is negative.
    const double startX = placement.pointOf(std::min(0.0, m_tree.leastX()), 0.0).x();
    const double endX = startX + length * placement.xScale;
    painter.drawLine(QLineF(startX, lineY, endX, lineY));
    painter.drawLine(QLineF(startX, lineY - tick, startX, lineY + tick));
    painter.drawLine(QLineF(endX, lineY - tick, endX, lineY + tick));
    const QString value = QString::number(length, 'g', 4);
    // The box is at least as wide as the number, so under a very short bar the text starts at the
    // bar's left end instead of spilling over it.
    painter.drawText(QRectF(startX, lineY + tick, std::max(endX - startX, metrics.horizontalAdvance(value)),
                            metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, value);
    // The large width keeps a long caption on one line without cutting it at the box.
    painter.drawText(QRectF(endX + 3.0 * tick, lineY - metrics.height() / 2.0, 10000.0, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_scaleCaption);
  }
  painter.restore();
}

void TreeDrawing::paintFigure(QPainter& painter, const QSizeF& size, const QString& title, const QString& note,
                              Drawn* drawn) const {
  painter.save();
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  // Texts and lines grow with the figure, as the charts' do.
  const double scale = std::max(1.0, std::min(size.width() / 1200.0, size.height() / 900.0));
  // The scale follows the tighter side and never drops below 1: a figure of 2400 by 1800 gets 2,
  // and one of 2400 by 900 stays at 1.
  const double margin = 16.0 * scale;
  QFont base;
  base.setPixelSize(static_cast<int>(std::lround(13.0 * scale)));
  QFont titleFont = atPixels(base, static_cast<int>(std::lround(15.0 * scale)));
  titleFont.setBold(true);
  const QFont noteFont = atPixels(base, static_cast<int>(std::lround(11.5 * scale)));

  double y = margin;
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(labelColour);
  const QRectF textArea(margin, 0.0, size.width() - 2.0 * margin, size.height());
  if (!title.isEmpty()) {
    painter.setFont(titleFont);
    // The wrapped text is measured first, because its height decides where the next block starts;
    // y carries that position down the page.
    const QRectF box = painter.boundingRect(QRectF(textArea.left(), y, textArea.width(), size.height()),
                                            Qt::AlignHCenter | Qt::TextWordWrap, title);
    painter.drawText(box, Qt::AlignHCenter | Qt::TextWordWrap, title);
    y = box.bottom() + 2.0 * scale;
  }
  if (!note.isEmpty()) {
    painter.setFont(noteFont);
    const QRectF box = painter.boundingRect(QRectF(textArea.left(), y, textArea.width(), size.height()),
                                            Qt::AlignHCenter | Qt::TextWordWrap, note);
    painter.drawText(box, Qt::AlignHCenter | Qt::TextWordWrap, note);
    y = box.bottom();
  }
  y += margin / 2.0;

  // The legend at the right, in columns as high as the tree.
  const double scaleRoom = scaleHeight(noteFont);
  const double treeTop = y;
  // What remains after the texts above, the scale below and the bottom margin, kept at 1 or more
  // so that the pitch stays positive in a tiny figure.
  const double treeHeight = std::max(1.0, size.height() - treeTop - scaleRoom - margin);
  const QFontMetricsF legendMetrics(noteFont);
  const double legendRow = legendMetrics.height() * 1.25;
  const double swatch = legendMetrics.height() * 0.7;
  double legendWidth = 0.0;
  int rowsPerColumn = 1;
  if (!m_legend.isEmpty()) {
    double widest = 0.0;
    for (const LegendEntry& entry : m_legend) widest = std::max(widest, legendMetrics.horizontalAdvance(entry.label));
    rowsPerColumn = std::max(1, static_cast<int>(treeHeight / legendRow));
    // Both divisions round up. With 45 entries and room for 20 rows there are 3 columns, and the
    // rows are then evened out to 15 a column instead of 20, 20 and 5.
    const int columns = (static_cast<int>(m_legend.size()) + rowsPerColumn - 1) / rowsPerColumn;
    rowsPerColumn = (static_cast<int>(m_legend.size()) + columns - 1) / columns;
    legendWidth = columns * (swatch + 6.0 * scale + widest + 12.0 * scale);
    painter.setFont(noteFont);
    const double left = size.width() - margin - legendWidth;
    for (qsizetype k = 0; k < m_legend.size(); ++k) {
      const double x = left + static_cast<double>(k / rowsPerColumn) * (legendWidth / columns);
      const double rowY = treeTop + static_cast<double>(k % rowsPerColumn) * legendRow;
      const PointLook& look = m_legend[k].look;
      // Saved per entry so that the swatch's pen, brush and smoothing do not carry over to the
      // label.
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(look.colour.darker(150), std::max(0.75, scale * 0.75)));
      painter.setBrush(look.colour);
      painter.drawPath(pointPath(look.shape, QPointF(x + swatch / 2.0, rowY + legendRow / 2.0), swatch));
      painter.restore();
      painter.setPen(labelColour);
      painter.drawText(QRectF(x + swatch + 6.0 * scale, rowY, 10000.0, legendRow), Qt::AlignLeft | Qt::AlignVCenter,
                       m_legend[k].label);
    }
    // The gap between tree and legend, added only now because the legend's own position was worked
    // out from its bare width.
    legendWidth += margin;
  }

  // The tree over what is left, the labels as large as the rows and the width allow.
  const int rows = std::max(1, m_tree.leafCount());
  Placement placement;
  placement.pitch = treeHeight / rows;
  // Half a row down, because placement.top is the centre of the first row and not its edge.
  placement.top = treeTop + placement.pitch / 2.0;
  placement.lineWidth = std::max(1.0, scale);
  placement.smooth = true;
  const double available = std::max(1.0, size.width() - 2.0 * margin - legendWidth);
  std::optional<QFont> font = labelFont(base, placement.pitch);
  // Labels and markers may take at most 60 percent of the width. With 500 available, a pitch of 20
  // and a widest label of 400 at 13 pixels, the room is 300 - 11 - 4 - 2 = 283, and 13 * 283 / 400
  // rounds down to 9 pixels. Under the smallest readable size the labels are dropped altogether.
  if (font && labelsWidth(font, placement.pitch) > available * 0.6) {
    // Long names: a smaller font rather than a tree squeezed to nothing or a name cut.
    const double room = available * 0.6 - labelsWidth(std::nullopt, placement.pitch) - markerGap - 2.0;
    const int pixels = static_cast<int>(std::floor(pixelSizeOf(*font) * room / std::max(1.0, widestLabel(*font))));
    font = pixels >= smallestLabelPixels ? std::optional<QFont>(atPixels(*font, pixels)) : std::nullopt;
  }
  // Worked out after the font is settled, since dropping or shrinking the labels gives their width
  // back to the tree.
  const double treeWidth = std::max(1.0, available - labelsWidth(font, placement.pitch));
  const double range = m_tree.farthestX() - m_tree.leastX();
  // A tree without horizontal extent would divide by zero, so it takes a scale of 1.
  placement.xScale = range > 0 ? treeWidth / range : 1.0;
  // Moves the tree right when it reaches below 0, so that its leftmost point falls on the margin:
  // with leastX -0.2 and a scale of 500, left is the margin plus 100.
  placement.left = margin - std::min(0.0, m_tree.leastX()) * placement.xScale;
  paint(painter, placement, QRectF(QPointF(0, 0), size), font, drawn);
  paintScale(painter, placement, treeTop + treeHeight + 4.0 * scale, noteFont);
  painter.restore();
}

// Walks the tree as paint does, with the same pruning and the same collapsed subtrees, and
// measures the distance to each line it would draw. Returns -1 when nothing lies within `reach`.
int32_t TreeDrawing::nodeAt(const Placement& placement, const QPointF& point, const std::optional<QFont>& font,
                            double reach) const {
  if (m_tree.leafCount() == 0) return -1;
  const double pitch = placement.pitch;
  const double row = (point.y() - placement.top) / pitch;
  // The row window is widened by `reach`, so that lines in neighbouring rows can still win.
  const int32_t rowLow = static_cast<int32_t>(std::floor(row - reach / pitch)) - 1;
  const int32_t rowHigh = static_cast<int32_t>(std::ceil(row + reach / pitch)) + 1;
  int32_t best = -1;
  double bestDistance = reach;
  auto consider = [&](int32_t index, double distance) {
    // A distance equal to `reach` still counts. Nodes are visited before their children, so
    // accepting equal distances is what lets the deeper node take a tie.
    if (distance <= bestDistance) {
      // Nearer wins; at a tie the deeper node, whose own branch it is.
      best = index;
      bestDistance = distance;
    }
  };
  std::vector<int32_t> pending{m_tree.root()};
  while (!pending.empty()) {
    const int32_t index = pending.back();
    pending.pop_back();
    const DisplayTree::Node& node = m_tree.node(index);
    if (node.lastRow < rowLow || node.firstRow > rowHigh) continue;
    const QPointF at = placement.pointOf(node.x, node.y);
    const QPointF from = node.parent >= 0 ? placement.pointOf(m_tree.node(node.parent).x, node.y) : at;
    consider(index, distanceToSegment(point, from, at));
    if (m_tree.isLeaf(index)) {
      // The whole row height beside the tip counts, marker and label included, as a hit at
      // distance 0, which beats any line merely close by.
      QRectF box(at.x(), at.y() - pitch / 2.0, tipGap + markerWidth(pitch), pitch);
      if (font) box = box.united(labelBox(placement, index, *font));
      if (box.contains(point)) consider(index, 0.0);
      continue;
    }
    if (collapsedAt(index, pitch)) {
      // A collapsed subtree answers as its top node, since nothing below it is drawn.
      consider(index, distanceToSegment(point, at, placement.pointOf(node.farthestX, node.y)));
      continue;
    }
    // The upright belongs to the node whose children it joins, so pointing at it finds that node
    // and not a child.
    consider(index, distanceToSegment(point, placement.pointOf(node.x, m_tree.node(node.children.front()).y),
                                      placement.pointOf(node.x, m_tree.node(node.children.back()).y)));
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) pending.push_back(*child);
  }
  return best;
}

}  // namespace velmora::ui
