// The results window of a PCoA: a scatter of two chosen axes (1 and 2 at
// first) with a point for each fingerprint in each population that carries
// it, coloured by population (legend), its area growing with the number of
// its individuals there, and a tooltip naming the fingerprint and its
// populations; a bar chart of the eigenvalues; and the tables as velmora-pcoa
// prints them. The axis titles give the percent of the total variation each
// axis explains.
#pragma once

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

  // Returns the tooltip of the point of fingerprint row `row` (from 0) in
  // population `population` (its number), as the scatter shows it.
  QString pointText(std::size_t row, int32_t population) const;

 protected:
  // Returns velmora-pcoa --csv's tables.
  std::string csvText() const override;
  // Returns the scatter of the axes shown, then the eigenvalues.
  QList<Figure> figures() const override;

 private:
  // Shows the scatter of the axes the two lists name.
  void showAxes();
  // Returns a new scatter of axes `x` and `y` (from 0); with `tooltips`, its
  // points tell what they are when the pointer rests on them.
  QChart* scatterChart(int x, int y, bool tooltips) const;
  // Returns a new bar chart of the eigenvalues; with `tooltips` as above.
  QChart* eigenvalueChart(bool tooltips) const;

  PcoaResults m_results;
  QComboBox* m_xAxisList = nullptr;
  QComboBox* m_yAxisList = nullptr;
  QChartView* m_scatterView = nullptr;
};

}  // namespace velmora::ui
