// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of a Mantel test: the scatter of genetic against
// geographic distance with a point for each pair of populations (or of
// individuals), its tooltip naming the pair and both values, and the
// least-squares line, r and p in its title; beside it the histogram of the
// permuted r with the observed r marked; below both the text velmora-mantel
// prints. Above densityPairLimit() pairs the scatter shows the density of
// the pairs instead (the point by point drawing of millions would take the
// window seconds and show a blot), and says so under its title. Copy and
// Save Table give velmora-mantel --csv's table.
#pragma once

#include <cstddef>

#include "ui/analysis/results_window.h"

class QChart;

namespace velmora::ui {

class MantelResultsWindow : public ResultsWindow {
  Q_OBJECT

 public:
  // `results` of a run; `programDirectory` holds the help file; `parent` owns the window.
  MantelResultsWindow(MantelResults results, const QString& programDirectory, QWidget* parent = nullptr);

  // The most pairs drawn one by one (100 000); a window made with more shows
  // their density. Set lower by the tests.
  static std::size_t densityPairLimit();
  static void setDensityPairLimit(std::size_t limit);
  // The cells of the density across and up.
  static constexpr int densityColumns = 90;
  static constexpr int densityRows = 60;

  // Returns the tooltip of pair `index` (in the order of the pairs table):
  // the two populations or individuals and both values.
  QString pairText(std::size_t index) const;
  // Returns the title of the scatter (r and p) and of the histogram, plain text.
  QString scatterTitle() const;
  QString histogramTitle() const;

 protected:
  // Returns velmora-mantel --csv's table.
  std::string csvText() const override;
  // Returns the scatter, the histogram, and both side by side.
  QList<Figure> figures() const override;

 private:
  // Returns a new scatter titled `title` (rich text); with `tooltips`, its
  // points or cells tell what they are when the pointer rests on them.
  QChart* scatterChart(bool tooltips, const QString& title) const;
  // Returns a new histogram of the permuted r titled `title` (rich text).
  QChart* histogramChart(const QString& title) const;
  // Returns whether the scatter shows the density of the pairs.
  bool showsDensity() const;

  MantelResults m_results;
};

}  // namespace velmora::ui
