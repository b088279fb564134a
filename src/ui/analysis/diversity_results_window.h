// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of the diversity analysis: a tab per table of
// velmora-diversity (bands, diversity, loci, differentiation, distances,
// clones) holding the table its --csv TABLE prints, a tab of bar charts of
// Nei's gene diversity h with its standard error and of the percentage of
// polymorphic loci per population, and a tab of the text velmora-diversity
// prints. Copy and Save Table take the table shown (the chart's: the
// diversity table); on the text, Copy takes the text and there is no table
// to save. Ctrl+Tab and the tabs' Alt keys change the tab; Tab leaves a
// table for the buttons.
#pragma once

#include <string>

#include "ui/analysis/results_window.h"

class QChart;
class QTabWidget;

namespace velmora::ui {

class DiversityResultsWindow : public ResultsWindow {
  Q_OBJECT

 public:
  // `results` of a run; `programDirectory` holds the help file; `parent` owns the window.
  DiversityResultsWindow(DiversityResults results, const QString& programDirectory, QWidget* parent = nullptr);

 protected:
  // Returns the table shown as velmora-diversity --csv TABLE prints it.
  std::string csvText() const override;
  // Returns both charts one above the other, then each alone.
  QList<Figure> figures() const override;
  // Returns the table shown, tab-separated, or on the text tab the text.
  QString clipboardText() const override;

 private:
  // One bar of the charts: a group with individuals.
  struct ChartGroup {
    QString label;  // on the axis
    QString name;   // in a tooltip: "population 3 (Athena)"
    double h;
    double hError;
    double percentPolymorphic;
    int loci;  // scored in the group
  };

  // Returns the index in diversityTableKinds of the table shown (the
  // diversity table under the charts), or -1 on the text.
  int tableShown() const;
  // Returns a new chart of h with its SE bars; with `tooltips`, a bar tells
  // its figures when the pointer rests on it.
  QChart* diversityChart(bool tooltips, const QString* figureTitle = nullptr) const;
  // Returns a new chart of the percentage of polymorphic loci, as above.
  QChart* polymorphismChart(bool tooltips, const QString* figureTitle = nullptr) const;
  // Returns a bar chart titled `title` of `values` (per chart group) on an
  // axis titled `axisTitle` reaching at least `top`.
  QChart* barChart(const QString& title, const QString& axisTitle, const std::vector<double>& values, double top,
                   const QColor& colour, bool tooltips, bool percent) const;

  DiversityResults m_results;
  std::vector<ChartGroup> m_chartGroups;
  QTabWidget* m_tabs = nullptr;
  int m_chartTab = -1;
  int m_reportTab = -1;
};

}  // namespace velmora::ui
