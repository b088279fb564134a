// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/pairwise_matrix_view.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>

#include "runfiles/population_names.h"
#include "ui/charts/analysis_charts.h"

namespace velmora::ui {

// The pairs of a report by the places of their populations.
struct PairwiseMatrixData {
  std::vector<int32_t> numbers;                      // the populations, in order
  // The pointers lead into the report's own list of pairs, so the report must stay alive and its
  // pairs unmoved as long as this data is used.
  std::vector<const amova::PairOutcome*> cells;      // row * P + column, both halves; null: no pair
  std::vector<double> adjusted;                      // the p-values as the text's matrix shows them, alike
  double largest = 0.0;                              // the largest Phi_PT, 0 when none is above 0

  // Turns population numbers into places, then enters each pair in both halves. With populations
  // 3, 5, 9 the pair (3, 9) has places 0 and 2 and fills cells 0 * 3 + 2 = 2 and 2 * 3 + 0 = 6.
  explicit PairwiseMatrixData(const amova::PairwiseReport& report) : numbers(report.result.populations) {
    const std::size_t count = numbers.size();
    cells.assign(count * count, nullptr);
    adjusted.assign(count * count, NAN);
    // Read by the same index as the report's pairs, so the two must run in parallel.
    const std::vector<double> pValues = amova::adjustedPValues(report);
    std::map<int32_t, std::size_t> place;
    for (std::size_t i = 0; i < count; ++i) place[numbers[i]] = i;
    for (std::size_t k = 0; k < report.result.pairs.size(); ++k) {
      const amova::PairOutcome& pair = report.result.pairs[k];
      const auto first = place.find(pair.first);
      const auto second = place.find(pair.second);
      // A pair naming a population outside the list has no cell, and does not count towards the
      // largest value either.
      if (first == place.end() || second == place.end()) continue;
      for (std::size_t at : {first->second * count + second->second, second->second * count + first->second}) {
        cells[at] = &pair;
        adjusted[at] = pValues[k];
      }
      // An undefined (NaN) Phi_PT fails this comparison, so it cannot become the top of the colour
      // scale.
      if (pair.phiPT > largest) largest = pair.phiPT;
    }
  }
  std::size_t count() const { return numbers.size(); }
  const amova::PairOutcome* at(std::size_t row, std::size_t column) const { return cells[row * count() + column]; }
  double adjustedAt(std::size_t row, std::size_t column) const { return adjusted[row * count() + column]; }
};

namespace {

// The smallest layout of a matrix drawn for a file, as a window would show it.
constexpr double layoutWidth = 900.0;
constexpr double layoutHeight = 700.0;
constexpr double margin = 12.0;
// Kept free to the right of the grid for the gap, the shade bar and its tick labels; layoutOf()
// takes it off the width before sizing the cells.
constexpr double legendWidth = 120.0;
const QColor darkest(8, 48, 107);
const QColor diagonalColour(208, 208, 208);
const QColor upperColour(247, 247, 247);
const QColor lineColour(190, 190, 190);


// Where everything goes, in the coordinates of the layout.
struct MatrixLayout {
  double scale = 1.0;  // from layout to device
  QFont font;
  QRectF title;
  QRectF grid;
  double cell = 0.0;
  double rowLabelWidth = 0.0;
  QRectF legendBar;
};

// Returns the label of a row: the population's number and name.
QString rowLabel(int32_t number, const amova::PopulationNames& names) {
  const auto found = names.find(number);
  if (found == names.end()) return QString::number(number);
  return QStringLiteral("%1 %2").arg(number).arg(QString::fromStdString(found->second));
}

// Returns the layout of `data` over `size`; `forFile` lays it out at a
// window's size at least, to be scaled up.
MatrixLayout layoutOf(const PairwiseMatrixData& data, const amova::PopulationNames& names, const QSizeF& size, bool forFile,
                      const QFont& baseFont) {
  MatrixLayout layout;
  // The smaller ratio wins, so the picture fits both ways: 1600 by 1200 gives min(1.778, 1.714) =
  // 1.714 and a layout of about 933 by 700. A file below 900 by 700 keeps scale 1 and its own
  // size.
  layout.scale = forFile ? std::max(1.0, std::min(size.width() / layoutWidth, size.height() / layoutHeight)) : 1.0;
  const QSizeF logical = size / layout.scale;
  layout.font = baseFont;
  const QFontMetricsF metrics(layout.font);
  const double line = metrics.height();
  layout.title = QRectF(margin, margin, logical.width() - 2 * margin, line * 1.6);
  double widest = 0.0;
  for (int32_t number : data.numbers) widest = std::max(widest, metrics.horizontalAdvance(rowLabel(number, names)));
  // Long names get at most 30% of the width, so they cannot squeeze out the matrix; paintMatrix()
  // shortens them with an ellipsis.
  layout.rowLabelWidth = std::min(widest + 10.0, logical.width() * 0.3);
  // Leaves one line between title and grid for the column numbers.
  const double top = layout.title.bottom() + line + 6.0;
  const double left = margin + layout.rowLabelWidth;
  // At least 1, so that a report without populations does not divide by zero below.
  const double count = std::max<double>(1.0, static_cast<double>(data.count()));
  // Cells are square, so the tighter direction decides. With 10 populations on 900 by 700, left at
  // 112 and top at 60, the width allows 65.6 and the height 62.8, so cells are 62.8. The floor of
  // 1 keeps them positive in a tiny window, as later steps divide by the cell size.
  layout.cell = std::max(1.0, std::min((logical.width() - left - margin - legendWidth) / count,
                                       (logical.height() - top - margin) / count));
  layout.grid = QRectF(left, top, layout.cell * count, layout.cell * count);
  // A small matrix still gets a bar of three text lines, so its tick labels have room; a tall one
  // stops at 260.
  const double barHeight = std::min(std::max(layout.grid.height(), 3 * line), 260.0);
  layout.legendBar = QRectF(layout.grid.right() + 24.0, top + line * 1.5, 18.0, barHeight);
  return layout;
}

// Returns the shade of a cell of `phi` when `largest` is the largest Phi_PT.
QColor shadeOf(double phi, double largest) {
  // Written as negated comparisons so that NaN comes out white too, and so that the division below
  // has a positive divisor.
  if (!(phi > 0.0) || !(largest > 0.0)) return Qt::white;
  // Linear from white to darkest: with phi 0.1 and largest 0.4, t is 0.25 and the colour (193,
  // 204, 218) before any rounding of the exact 193.25, 203.25 and 218.
  const double t = std::clamp(phi / largest, 0.0, 1.0);
  auto mix = [t](int white, int dark) { return static_cast<int>(std::lround(white + (dark - white) * t)); };
  return QColor(mix(255, darkest.red()), mix(255, darkest.green()), mix(255, darkest.blue()));
}

// Returns `value` as a cell shows it.
QString cellNumber(double value) {
  if (std::isnan(value)) return QStringLiteral("NA");
  return QString::number(value, 'f', 3);
}

// Returns p-value `value` of `test` as a cell shows it: the decimals that 1 / (permutations + 1) needs.
QString cellPValue(const amova::PermutationOutcome& test, double value) {
  // Without permutations there is no test to report. Otherwise 500 permutations need
  // ceil(log10(501)) = 3 decimals, so 0.0139 reads "0.014"; the clamp keeps between 1 and 8
  // decimals.
  if (test.permutations == 0 || std::isnan(value)) return QStringLiteral("NA");
  const int decimals =
      std::clamp(static_cast<int>(std::ceil(std::log10(static_cast<double>(test.permutations) + 1.0))), 1, 8);
  return QString::number(value, 'f', decimals);
}

// Returns what the cells above the diagonal hold: "p-values", or "Holm-adjusted p-values".
QString upperCaption(const amova::PairwiseReport& report) {
  if (report.adjustment == amova::PValueAdjustment::none) return QStringLiteral("p-values");
  return QStringLiteral("%1-adjusted p-values").arg(QString::fromUtf8(amova::adjustmentTitle(report.adjustment)));
}

// Draws the rich text `html` in `font` into `box`, centred on its height.
void drawRichText(QPainter& painter, const QRectF& box, const QString& html, const QFont& font) {
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(font);
  document.setHtml(html);
  // The width decides where lines wrap, so it must be set before the document's height is read for
  // centring.
  document.setTextWidth(box.width());
  painter.save();
  // The document draws from its own origin, so the painter is moved to the box. Text taller than
  // the box sticks out equally above and below.
  painter.translate(box.left(), box.top() + (box.height() - document.size().height()) / 2);
  document.drawContents(&painter);
  painter.restore();
}

const QString phiPT = QStringLiteral("Φ<sub>PT</sub>");

// Draws the matrix of `report` (its pairs `data`) laid out as `layout`,
// titled `title` (plain text; empty: none).
void paintMatrix(QPainter& painter, const amova::PairwiseReport& report, const PairwiseMatrixData& data,
                 const MatrixLayout& layout, const QString& title) {
  painter.save();
  // From here on coordinates are in layout units; the restore() at the end gives the caller its
  // own transform, font and pen back.
  painter.scale(layout.scale, layout.scale);
  // Cell edges often fall between pixels; smoothing them would leave faint seams between
  // neighbouring fills.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(layout.font);
  painter.setPen(Qt::black);
  QFont titleFont = layout.font;
  titleFont.setBold(true);
  drawRichText(painter, layout.title, figureTitleHtml(title), titleFont);
  painter.setFont(layout.font);
  const QFontMetricsF metrics(layout.font);

  const std::size_t count = data.count();
  QFont cellFont = layout.font;
  // A fifth of the cell, at least 4 points and at most the layout's font: with a 9 point font, a
  // cell of 30 gets 6 points and a cell of 10 gets 4.
  cellFont.setPointSizeF(std::clamp(layout.cell * 0.2, 4.0, layout.font.pointSizeF()));
  const QFontMetricsF cellMetrics(cellFont);
  // Decided once for the whole matrix, with a negative Phi_PT as the sample, so that numbers
  // appear by the cell size and not by each value's width.
  const bool cellTexts = cellMetrics.horizontalAdvance(QStringLiteral("-0.000")) + 2.0 <= layout.cell;
  for (std::size_t row = 0; row < count; ++row) {
    for (std::size_t column = 0; column < count; ++column) {
      const QRectF cell(layout.grid.left() + layout.cell * static_cast<double>(column),
                        layout.grid.top() + layout.cell * static_cast<double>(row), layout.cell, layout.cell);
      const amova::PairOutcome* pair = data.at(row, column);
      // Stays for the diagonal and for places without a pair, which are drawn grey and without
      // text.
      QColor fill = diagonalColour;
      QString text;
      if (row > column && pair != nullptr) {
        fill = shadeOf(pair->phiPT, data.largest);
        text = cellNumber(pair->phiPT);
      } else if (row < column && pair != nullptr) {
        fill = upperColour;
        text = cellPValue(pair->test, data.adjustedAt(row, column));
      }
      painter.fillRect(cell, fill);
      if (cellTexts && !text.isEmpty()) {
        painter.setFont(cellFont);
        // Keeps numbers legible on dark shades: the darkest blue has a lightness of about 0.23 and
        // gets white text, the pale upper cells about 0.97 and get black.
        painter.setPen(fill.lightnessF() < 0.5 ? Qt::white : Qt::black);
        painter.drawText(cell, Qt::AlignCenter, text);
      }
    }
  }
  painter.setFont(layout.font);
  // Width 0 makes a cosmetic pen, one pixel wide at any scale, so the grid lines do not thicken in
  // a large file.
  painter.setPen(QPen(lineColour, 0));
  // Runs up to and including count, as three columns need four lines.
  for (std::size_t k = 0; k <= count; ++k) {
    const double offset = layout.cell * static_cast<double>(k);
    painter.drawLine(QPointF(layout.grid.left() + offset, layout.grid.top()),
                     QPointF(layout.grid.left() + offset, layout.grid.bottom()));
    painter.drawLine(QPointF(layout.grid.left(), layout.grid.top() + offset),
                     QPointF(layout.grid.right(), layout.grid.top() + offset));
  }

  // The populations: numbers and names before the rows, numbers above the
  // columns; where cells are too small for every label, every few.
  painter.setPen(Qt::black);
  // Measures the last population's number as the widest, which relies on the populations being in
  // ascending order.
  const double widestNumber =
      metrics.horizontalAdvance(QString::number(data.numbers.empty() ? 0 : data.numbers.back())) + 4.0;
  // A number 22 wide over cells of 8 gives ceil(2.75) = 3, so columns 0, 3, 6 and so on are
  // numbered and neighbours do not overlap.
  const std::size_t columnStep = static_cast<std::size_t>(std::max(1.0, std::ceil(widestNumber / layout.cell)));
  const std::size_t rowStep = static_cast<std::size_t>(std::max(1.0, std::ceil(metrics.height() / layout.cell)));
  for (std::size_t k = 0; k < count; ++k) {
    const double offset = layout.cell * static_cast<double>(k);
    if (k % rowStep == 0) {
      const QRectF label(QPointF(margin, layout.grid.top() + offset),
                         QSizeF(layout.rowLabelWidth - 6.0, layout.cell * static_cast<double>(rowStep)));
      // Drawn text is clipped to its rectangle, so this one reaches a text height beyond the cell
      // both ways; the label stays centred on its row even when the row is lower than the text.
      painter.drawText(QRectF(label.left(), label.top(), label.width(), layout.cell).adjusted(0, -metrics.height(), 0, metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter,
                       metrics.elidedText(rowLabel(data.numbers[k], report.populationNames), Qt::ElideRight,
                                          label.width()));
    }
    if (k % columnStep == 0) {
      // Centred on the column's middle in a box as wide as the widest number, which may be wider
      // than the cell.
      const double middle = layout.grid.left() + offset + layout.cell / 2.0;
      painter.drawText(QRectF(middle - widestNumber / 2.0, layout.grid.top() - metrics.height() - 4.0, widestNumber,
                              metrics.height()),
                       Qt::AlignCenter, QString::number(data.numbers[k]));
    }
  }

  // The legend: the shades from 0 at the bottom to the largest value at the top.
  const QRectF& bar = layout.legendBar;
  drawRichText(painter, QRectF(bar.left() - 4.0, bar.top() - metrics.height() * 1.6, legendWidth, metrics.height() * 1.4),
               phiPT, layout.font);
  // Runs from the bottom up between the same two colours as shadeOf(), so a height on the bar
  // matches the shade of a cell of that value. Change both together.
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  gradient.setColorAt(0.0, Qt::white);
  // With no value above 0 the bar is all white, as are the cells.
  gradient.setColorAt(1.0, data.largest > 0.0 ? darkest : QColor(Qt::white));
  painter.fillRect(bar, gradient);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawRect(bar);
  // Four steps make five labels: for a largest value of 0.4 they are "≤ 0", 0.100, 0.200, 0.300
  // and 0.400. The lowest says "≤ 0" because negative values are white too.
  const int ticks = data.largest > 0.0 ? 4 : 1;
  for (int t = 0; t <= ticks; ++t) {
    const double y = bar.bottom() - bar.height() * t / std::max(1, ticks);
    const double value = ticks > 0 ? data.largest * t / ticks : 0.0;
    painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4.0, y));
    painter.drawText(QRectF(bar.right() + 7.0, y - metrics.height() / 2, legendWidth - bar.width() - 30.0,
                            metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, t == 0 ? QStringLiteral("≤ 0") : QString::number(value, 'f', 3));
  }
  painter.restore();
}

}  // namespace

// Keeps a reference to the report and pairs pointing into it; the cells are found once here and
// not refreshed, so the report must not change under the view.
PairwiseMatrixView::PairwiseMatrixView(const amova::PairwiseReport& report, QWidget* parent)
    : QWidget(parent), m_report(report), m_data(std::make_unique<const PairwiseMatrixData>(report)) {
  setObjectName(QStringLiteral("pairwiseMatrix"));
  setMouseTracking(true);
  setAutoFillBackground(false);
  // Ten populations ask for at least 480 by 360; the caps of 900 and 700 keep a large matrix from
  // forcing a window beyond the screen's usual room.
  const int count = std::max<int>(2, static_cast<int>(report.result.populations.size()));
  setMinimumSize(std::min(240 + 24 * count, 900), std::min(120 + 24 * count, 700));
}

// Defined here, where PairwiseMatrixData is complete: the header only declares it, and the
// unique_ptr needs the full type to delete it.
PairwiseMatrixView::~PairwiseMatrixView() = default;

QString PairwiseMatrixView::defaultTitle(const amova::PairwiseReport& report) {
  return QStringLiteral("\u03a6_PT below the diagonal, %1 above (%2 permutations per pair, seed %3)")
      .arg(upperCaption(report))
      .arg(report.permutations)
      .arg(report.seed);
}

// Works without a view, so it finds the pairs anew for this one drawing. The fixed 9 point font
// makes a saved figure independent of the widget's font.
void PairwiseMatrixView::paint(QPainter& painter, const QSizeF& size, const amova::PairwiseReport& report,
                               const QString& title) {
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  const PairwiseMatrixData data(report);
  QFont font;
  font.setPointSizeF(9.0);
  paintMatrix(painter, report, data, layoutOf(data, report.populationNames, size, true, font), title);
}

// Both halves hold the same pair, so (2, 0) and (0, 2) give the same text. The unadjusted p is
// always named, and the adjusted one follows when the report has an adjustment.
QString PairwiseMatrixView::cellText(int row, int column) const {
  const PairwiseMatrixData& data = *m_data;
  // Negative places are refused before the cast to an unsigned type, which would turn them into
  // huge ones.
  if (row < 0 || column < 0 || row == column || static_cast<std::size_t>(std::max(row, column)) >= data.count()) return {};
  const amova::PairOutcome* pair = data.at(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
  if (pair == nullptr) return {};
  const QString adjusted =
      m_report.adjustment == amova::PValueAdjustment::none
          ? QString()
          : QStringLiteral(", %1-adjusted p = %2")
                .arg(QString::fromUtf8(amova::adjustmentTitle(m_report.adjustment)),
                     cellPValue(pair->test, data.adjustedAt(static_cast<std::size_t>(row), static_cast<std::size_t>(column))));
  return QStringLiteral("Phi_PT of %1 and %2: %3 (p = %4%5, %6 permutations)")
      .arg(QString::fromStdString(amova::populationLabel(pair->first, m_report.populationNames)),
           QString::fromStdString(amova::populationLabel(pair->second, m_report.populationNames)),
           std::isnan(pair->phiPT) ? QStringLiteral("undefined") : QString::number(pair->phiPT, 'g', 6),
           cellPValue(pair->test, pair->test.pValue), adjusted)
      .arg(pair->test.permutations);
}

// Allows 64 a cell within bounds: 10 populations give 900 by 740, while 2 would give 388 by 228
// and are raised to 400 by 300.
QSize PairwiseMatrixView::sizeHint() const {
  const int count = static_cast<int>(m_report.result.populations.size());
  return {std::clamp(260 + 64 * count, 400, 1400), std::clamp(100 + 64 * count, 300, 1000)};
}

// The layout is computed afresh from the current size and not stored, so resizing needs no
// bookkeeping.
void PairwiseMatrixView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const PairwiseMatrixData& data = *m_data;
  paintMatrix(painter, m_report, data, layoutOf(data, m_report.populationNames, QSizeF(size()), false, font()),
              defaultTitle(m_report));
}

bool PairwiseMatrixView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const PairwiseMatrixData& data = *m_data;
  // Must take the same arguments as in paintEvent(), or the pointer would be matched to other
  // cells than those on the screen.
  const MatrixLayout layout = layoutOf(data, m_report.populationNames, QSizeF(size()), false, font());
  const QPointF at = QPointF(help->pos()) / layout.scale;
  QString text;
  // QRectF counts its right and bottom edges as inside, so a pointer exactly there gives a place
  // equal to the count; cellText() answers that with an empty text.
  if (layout.grid.contains(at)) {
    const int column = static_cast<int>((at.x() - layout.grid.left()) / layout.cell);
    const int row = static_cast<int>((at.y() - layout.grid.top()) / layout.cell);
    text = cellText(row, column);
  }
  // Over the diagonal, the labels or the legend there is nothing to tell, so the tip left by an
  // earlier cell is taken down.
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
}

}  // namespace velmora::ui
