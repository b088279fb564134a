// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix of pairwise Phi_PT as a picture: Phi_PT below the diagonal,
// the p-values above, the cells below shaded by Phi_PT (white at 0 and below,
// the darkest blue at the largest value), and a legend of the shades.
//
// The rows name the populations (number and, from a labels file, name), the
// columns number them. A cell's tooltip names both populations with Phi_PT
// and its p-value. The same drawing (paint()) goes to the screen and to
// Save Figure; drawn for a file, it is laid out at the size of a window and
// scaled up, so that its texts grow with the picture.
#pragma once

#include <QSizeF>
#include <QWidget>
#include <memory>

#include "analysis/amova/pairwise_report.h"

class QPainter;

namespace velmora::ui {

struct PairwiseMatrixData;

class PairwiseMatrixView : public QWidget {
  Q_OBJECT

 public:
  // `report` must outlive the view.
  explicit PairwiseMatrixView(const amova::PairwiseReport& report, QWidget* parent = nullptr);
  ~PairwiseMatrixView() override;

  // Returns the title the window shows above the matrix (plain text, as
  // figureTitleHtml() of analysis_charts.h draws it).
  static QString defaultTitle(const amova::PairwiseReport& report);

  // Draws the matrix of `report` over `size` on `painter`, on white, titled
  // `title` (plain text; empty: none).
  static void paint(QPainter& painter, const QSizeF& size, const amova::PairwiseReport& report, const QString& title);

  // Returns the tooltip of the cell at row `row` and column `column` (from 0,
  // in the order of the populations); empty on the diagonal.
  QString cellText(int row, int column) const;

  // Returns room for cells of a readable size.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Shows the tooltip of the cell under the pointer.
  bool event(QEvent* event) override;

 private:
  const amova::PairwiseReport& m_report;
  std::unique_ptr<const PairwiseMatrixData> m_data;  // the report's cells, found once
};

}  // namespace velmora::ui
