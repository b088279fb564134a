// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of an AMOVA: the table and the Phi-statistics with
// their p-values as velmora-amova prints them, and under them, for each test,
// a histogram of the permuted values with the observed value marked.
#pragma once

#include "ui/analysis/results_window.h"

namespace velmora::ui {

class AmovaResultsWindow : public ResultsWindow {
  Q_OBJECT

 public:
  // `results` of a run; `programDirectory` holds the help file; `parent` owns the window.
  AmovaResultsWindow(AmovaResults results, const QString& programDirectory, QWidget* parent = nullptr);

 protected:
  // Returns velmora-amova --csv's tables.
  std::string csvText() const override;
  // Returns the histograms side by side, then each alone.
  QList<Figure> figures() const override;

 private:
  AmovaResults m_results;
};

}  // namespace velmora::ui
