// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of a PCoA: a scatter of two chosen axes (1 and 2 at
// first) with a point for each fingerprint in each population that carries
// it, in the colour and shape of its population or, in a three-level run, of
// its region ("Colour by"; the legend follows), its area growing with the
// number of its individuals there, and a tooltip naming the fingerprint, its
// populations and, when the window knows its run's individuals file, up to
// ten of its individuals there; a bar chart of the eigenvalues; and the
// tables as velmora-pcoa prints them. The axis titles give the percent of the
// total variation each axis explains. Copy and Save Table give the table of
// the fingerprints or, with the individuals file, of the individuals
// (velmora-pcoa --individuals --csv).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ui/analysis/results_window.h"

class QChart;
class QChartView;
class QComboBox;

namespace velmora::ui {

class PcoaResultsWindow : public ResultsWindow {
  Q_OBJECT

 public:
  // `results` of a run; `programDirectory` holds the help file; `parent` owns the window.
  PcoaResultsWindow(PcoaResults results, const QString& programDirectory, QWidget* parent = nullptr);
  ~PcoaResultsWindow() override;

  // The most individuals a point's tooltip names.
  static constexpr int namedIndividuals = 10;

  // Returns the tooltip of the point of fingerprint row `row` (from 0) in
  // population `population` (its number), as the scatter shows it.
  QString pointText(std::size_t row, int32_t population) const;

 protected:
  // Returns velmora-pcoa --csv's tables.
  std::string csvText() const override;
  // Returns the scatter of the axes shown, then the eigenvalues.
  QList<Figure> figures() const override;

 private:
  // Shows the scatter of the axes the two lists name, coloured as chosen.
  void showAxes();
  // Returns the title of the scatter and of the eigenvalues, plain text.
  QString scatterTitle() const;
  QString eigenvalueTitle() const;
  // Returns a new scatter of axes `x` and `y` (from 0), coloured by region
  // when `byRegion`, titled `title` (rich text); with `tooltips`, its points
  // tell what they are when the pointer rests on them.
  QChart* scatterChart(int x, int y, bool byRegion, bool tooltips, const QString& title) const;
  // Returns a new bar chart of the eigenvalues titled `title`; with `tooltips` as above.
  QChart* eigenvalueChart(bool tooltips, const QString& title) const;
  // Returns whether the scatter is coloured by region.
  bool colouredByRegion() const;

  PcoaResults m_results;
  std::map<int32_t, int32_t> m_regionOf;  // population number -> region number
  // Per (fingerprint number, population number): the rows of the individuals file.
  std::map<std::pair<int32_t, int32_t>, std::vector<std::size_t>> m_carriers;
  QComboBox* m_xAxisList = nullptr;
  QComboBox* m_yAxisList = nullptr;
  QComboBox* m_colourByList = nullptr;
  QComboBox* m_tableList = nullptr;
  QChartView* m_scatterView = nullptr;
};

}  // namespace velmora::ui
