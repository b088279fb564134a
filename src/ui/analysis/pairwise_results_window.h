// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of pairwise Phi_PT: the matrix (Phi_PT below the
// diagonal, p-values above) with its cells shaded by Phi_PT and a legend,
// and under it the matrix as velmora-amova --pairwise prints it.
#pragma once

#include "ui/analysis/results_window.h"

namespace velmora::ui {

class PairwiseResultsWindow : public ResultsWindow {
  Q_OBJECT

 public:
  // `results` of a run; `programDirectory` holds the help file; `parent` owns the window.
  PairwiseResultsWindow(PairwiseResults results, const QString& programDirectory, QWidget* parent = nullptr);

 protected:
  // Returns velmora-amova --pairwise --csv's table.
  std::string csvText() const override;
  // Returns the shaded matrix.
  QList<Figure> figures() const override;

 private:
  PairwiseResults m_results;
};

}  // namespace velmora::ui
