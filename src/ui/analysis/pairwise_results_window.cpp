// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/pairwise_results_window.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>

#include "ui/help/help_viewer.h"
#include "ui/charts/pairwise_matrix_view.h"

namespace velmora::ui {

// Shows the pairwise matrix in a scroll area above its text report, and serves the table and the
// saved figure from the same stored report. The base reads results.common before the move into
// m_results, so the body uses only the member.
PairwiseResultsWindow::PairwiseResultsWindow(PairwiseResults results, const QString& programDirectory,
                                             QWidget* parent)
    : ResultsWindow(QStringLiteral("Pairwise Phi_PT"), results.common, pairwiseWindowKeyword, programDirectory,
                    parent),
      m_results(std::move(results)) {
  setObjectName(QStringLiteral("pairwiseResultsWindow"));
  auto* splitter = new QSplitter(Qt::Vertical, this);
  auto* scroll = new QScrollArea(splitter);
  // Lets the matrix grow with the window; scroll bars appear once it cannot shrink further.
  scroll->setWidgetResizable(true);
  scroll->setWidget(new PairwiseMatrixView(m_results.report, scroll));
  splitter->addWidget(scroll);
  splitter->addWidget(newReportView(amova::formatPairwiseReport(m_results.report)));
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  setContent(splitter);
}

std::string PairwiseResultsWindow::csvText() const { return amova::formatPairwiseCsv(m_results.report); }

QList<Figure> PairwiseResultsWindow::figures() const {
  // Drawn while the window stands, so the report may be taken by reference.
  const amova::PairwiseReport* report = &m_results.report;
  const int count = static_cast<int>(report->result.populations.size());
  // Grows by 90 pixels per population within fixed bounds: up to 10 populations give 1200, 20 give
  // 2100 (a figure of 2400 by 2100), and from 64 on it stays at 6000.
  const int side = std::clamp(300 + 90 * count, 1200, 6000);
  return {{QStringLiteral("Pairwise Phi_PT matrix"), QStringLiteral("pairwiseMatrix"), QSize(side + 300, side),
           PairwiseMatrixView::defaultTitle(*report),
           [report](QPainter& painter, const QSizeF& size, const QString& title) {
             PairwiseMatrixView::paint(painter, size, *report, title);
           }}};
}

}  // namespace velmora::ui
