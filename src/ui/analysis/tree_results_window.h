// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of a dendrogram: a tab that draws the tree (its leaves
// coloured by population, with a legend; support values of at least 50
// beside their nodes; a tooltip on every node), with Zoom In, Zoom Out and
// Fit All; and a tab of the text velmora-tree prints. A line above the
// drawing says how the tree is drawn: a UPGMA tree at its heights, a
// neighbour-joining tree rooted on its outgroup or, without one, at the
// midpoint for display. Copy puts the Newick text on the clipboard, Save
// Tree writes it as velmora-tree --newick does, Save Figure draws the whole
// tree at the size asked for.
#pragma once

#include <memory>

#include "ui/analysis/results_window.h"
#include "ui/charts/display_tree.h"
#include "ui/charts/tree_drawing.h"

class QLabel;
class QListWidget;
class QTabWidget;

namespace velmora::ui {

class TreeView;

class TreeResultsWindow : public ResultsWindow {
  Q_OBJECT

 public:
  // `results` of a run; `programDirectory` holds the help file; `parent` owns the window.
  TreeResultsWindow(TreeResults results, const QString& programDirectory, QWidget* parent = nullptr);
  ~TreeResultsWindow() override;

  // Returns the tree as drawn.
  const DisplayTree& displayTree() const { return *m_display; }
  const TreeDrawing& drawing() const { return *m_drawing; }
  // Returns the tooltip of `node` of the tree as drawn: its support and the leaves below.
  QString nodeText(int32_t node) const;
  // Returns the words of the figure's title, and of the line on how the tree is drawn.
  QString figureTitle() const;
  QString drawingNote() const;
  // Returns the line a saved figure of a tree rooted at its midpoint carries under its title.
  static QString midpointNote();

 protected:
  // Returns the Newick text, as velmora-tree --newick writes it.
  std::string csvText() const override;
  // Returns the whole tree.
  QList<Figure> figures() const override;
  // Returns the Newick text.
  QString clipboardText() const override;

 private:
  // Returns the name of population `number`: "3 Athena", or "Population 3" without a name.
  QString populationText(int32_t number) const;

  TreeResults m_results;
  std::unique_ptr<DisplayTree> m_display;
  std::unique_ptr<TreeDrawing> m_drawing;
  QTabWidget* m_tabs = nullptr;
  TreeView* m_view = nullptr;
};

}  // namespace velmora::ui
