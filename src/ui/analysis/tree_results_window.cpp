// SPDX-License-Identifier: GPL-3.0-or-later
// The dendrogram's window: the drawing, its legend and the text.
#include "ui/analysis/tree_results_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

#include "ui/charts/point_looks.h"
#include "ui/charts/tree_view.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/file_paths.h"

namespace velmora::ui {

namespace {

using trees::LeafKind;
using trees::TreeMethod;

// The most leaves a tooltip names; the others are counted.
constexpr std::size_t namedLeafLimit = 10;

// Returns the look of the population drawn `index`-th (from 0): the
// populations' one palette of colours and shapes, that of the PCoA scatter.
PointLook leafLook(int index) { return pointLook(index); }

// Six significant digits without trailing zeros: 0.1234567 gives 0.123457 and 0.5 stays 0.5, while
// a very small value such as 0.00001 turns to 1e-05.
QString number(double value) { return QString::number(value, 'g', 6); }

}  // namespace

// Builds the window in the order its parts depend on each other: the report gives the display
// tree, that gives the drawing, and the drawing goes into the view. The base class is initialised
// before m_results, so the title and the notes are taken from `results` before it is moved from;
// the body must use m_results alone.
TreeResultsWindow::TreeResultsWindow(TreeResults results, const QString& programDirectory, QWidget* parent)
    : ResultsWindow(titleFor(QStringLiteral("Tree"), results.dataFilePath), results.notes, treeWindowKeyword, programDirectory, parent),
      m_results(std::move(results)) {
  setObjectName(QStringLiteral("treeResultsWindow"));
  const trees::TreeReport& report = m_results.job.report;
  const bool upgma = report.method == TreeMethod::upgma;
  m_display = std::make_unique<DisplayTree>(report.tree, upgma);

  // A colour per population with leaves, in the order of their numbers.
  std::set<int32_t> populations;
  // The set names a population once however many leaves it has, and yields them in ascending
  // order. A leaf may belong to several populations, as when one fingerprint occurs in two of
  // them.
  for (const trees::TreeLeaf& leaf : report.leaves) populations.insert(leaf.populations.begin(), leaf.populations.end());
  std::map<int32_t, PointLook> lookOf;
  QList<TreeDrawing::LegendEntry> legend;
  for (const int32_t population : populations) {
    // The look goes by the position among the populations present, not by the number: populations
    // 2, 5 and 9 get looks 0, 1 and 2. The map's size is that position only as long as it is read
    // before the new entry is added.
    const PointLook look = leafLook(static_cast<int>(lookOf.size()));
    lookOf[population] = look;
    legend.append({populationText(population), look});
  }
  std::vector<TreeDrawing::Leaf> leaves;
  leaves.reserve(report.leaves.size());
  for (const trees::TreeLeaf& leaf : report.leaves) {
    TreeDrawing::Leaf drawn{QString::fromStdString(leaf.label), {}};
    // Each population of the leaf was given its look above, so the lookup does not add empty
    // entries. The drawn leaves keep the report's order, which nodeText() relies on too when it
    // uses a node's index to find the leaf.
    for (const int32_t population : leaf.populations) drawn.looks.append(lookOf[population]);
    leaves.push_back(std::move(drawn));
  }
  const QString distance = QString::fromStdString(report.distanceName);
  // In a UPGMA tree, clusters that merge at an average distance of 0.4 stand at height 0.2, so the
  // axis has to say that it shows half the distance.
  const QString caption = upgma ? QStringLiteral("Height: half the average distance at which the clusters merge (%1)")
                                      .arg(distance)
                                : QStringLiteral("Branch length (%1)").arg(distance);
  // The leaves are moved into the drawing as they are not needed again, but the legend is copied,
  // because the list beside the drawing is filled from it below.
  m_drawing = std::make_unique<TreeDrawing>(*m_display, std::move(leaves), legend,
                                            upgma ? TreeDrawing::Scale::height : TreeDrawing::Scale::length, caption);

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("pages"));
  auto* page = new QWidget(m_tabs);
  page->setObjectName(QStringLiteral("treePage"));
  auto* column = new QVBoxLayout(page);
  auto* note = new QLabel(drawingNote(), page);
  note->setObjectName(QStringLiteral("drawingNote"));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  column->addWidget(note);

  // The view gets a function and not finished texts, so a node's text is put together from the
  // report and the display tree when the view asks for it.
  m_view = new TreeView(
      *m_drawing, [this](int32_t node) { return nodeText(node); }, page);
  m_view->setAccessibleName(QStringLiteral("Dendrogram"));
  // A screen reader cannot read the drawing itself, so the description repeats its title and note,
  // names the keys and points to the tab that has the tree as text.
  m_view->setAccessibleDescription(
      QStringLiteral("%1. %2 Plus and minus zoom, 0 fits the whole tree; the Report tab holds the tree as text.")
          .arg(figureTitle(), drawingNote()));
  auto* controls = new QHBoxLayout;
  // The buttons are connected straight to the view, which is why the view is created before them
  // although it is placed below them.
  auto addButton = [&](const char* name, const QString& text, const QString& tip, auto slot) {
    auto* button = new QPushButton(text, page);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setToolTip(tip);
    connect(button, &QPushButton::clicked, m_view, slot);
    controls->addWidget(button);
  };
  addButton("zoomInButton", QStringLiteral("Zoom &In"), QStringLiteral("Higher rows (+; Ctrl and the wheel)"),
            &TreeView::zoomIn);
  addButton("zoomOutButton", QStringLiteral("Zoom &Out"), QStringLiteral("Lower rows (-; Ctrl and the wheel)"),
            &TreeView::zoomOut);
  addButton("fitButton", QStringLiteral("Fit &All"), QStringLiteral("The whole tree in the window (0)"),
            &TreeView::fitAll);
  auto* hint = new QLabel(QStringLiteral("Ctrl+Right and Ctrl+Left (or Ctrl+Shift and the wheel) widen and narrow the "
                                         "tree; rest the pointer on a node for its support and leaves."),
                          page);
  hint->setObjectName(QStringLiteral("zoomHint"));
  hint->setWordWrap(true);
  hint->setEnabled(false);
  controls->addWidget(hint, 1);
  column->addLayout(controls);

  auto* split = new QSplitter(Qt::Horizontal, page);
  split->setChildrenCollapsible(false);
  split->addWidget(m_view);
  auto* legendBox = new QWidget(split);
  auto* legendColumn = new QVBoxLayout(legendBox);
  legendColumn->setContentsMargins(0, 0, 0, 0);
  auto* legendList = new QListWidget(legendBox);
  legendList->setObjectName(QStringLiteral("legendList"));
  legendList->setSelectionMode(QAbstractItemView::NoSelection);
  legendList->setAccessibleName(QStringLiteral("Legend: the colours of the populations"));
  // The marker is a little smaller than a line of text: a font height of 20 gives a square of 16
  // pixels.
  const int swatch = fontMetrics().height() - 4;
  int widest = 0;
  for (const TreeDrawing::LegendEntry& entry : legend) {
    QPixmap marker(swatch, swatch);
    marker.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap is made into an icon; a pixmap should
      // not be copied while a painter is still active on it.
      QPainter painter(&marker);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(entry.look.colour.darker(150), 1.0));
      painter.setBrush(entry.look.colour);
      // Dividing by the shape's reach gives shapes that reach further a smaller size. With a
      // swatch of 16 the centre is (8, 8), and the size is 14 / 2 = 7 for a reach of 1 but 14 /
      // 2.8 = 5 for a reach of 1.4. The 2 pixels taken off leave room for the outline.
      painter.drawPath(pointPath(entry.look.shape, QPointF(swatch / 2.0, swatch / 2.0),
                                 (swatch - 2) / (2.0 * pointReach(entry.look.shape))));
    }
    legendList->addItem(new QListWidgetItem(QIcon(marker), entry.label));
    widest = std::max(widest, fontMetrics().horizontalAdvance(entry.label));
  }
  legendList->setIconSize(QSize(swatch, swatch));
  auto* legendLabel = new QLabel(QStringLiteral("Le&gend:"), legendBox);
  legendLabel->setBuddy(legendList);
  legendColumn->addWidget(legendLabel);
  legendColumn->addWidget(legendList, 1);
  // Short names let the legend shrink to what they need, and long ones cannot claim more than 120:
  // a widest name of 30 with a swatch of 16 gives 86, one of 200 gives 120.
  legendBox->setMinimumWidth(std::min(120, widest + swatch + 40));
  split->addWidget(legendBox);
  // Extra width goes to the drawing when the window grows, and the legend keeps its own.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  // The legend starts as wide as its longest name within limits: 100 + 16 + 48 = 164 is taken as
  // it is, while a name of 300 would give 364 and is cut to 260.
  split->setSizes({900, std::clamp(widest + swatch + 48, 120, 260)});
  column->addWidget(split, 1);
  // In the order they stand: the zoom above the drawing, the legend beside it.
  QWidget::setTabOrder(findChild<QPushButton*>(QStringLiteral("fitButton")), m_view);
  QWidget::setTabOrder(m_view, legendList);
  m_tabs->addTab(page, QStringLiteral("Den&drogram"));

  QPlainTextEdit* text = newReportView(m_results.job.text);
  text->setAccessibleName(QStringLiteral("The report as velmora-tree prints it"));
  m_tabs->addTab(text, QStringLiteral("&Report"));
  // Index 1 is the report only because its tab is added second, after the drawing's.
  m_tabs->setTabToolTip(1, QStringLiteral("The text velmora-tree prints: the leaves, the method, the cophenetic "
                                          "correlation and the Newick line"));

  setSavedFile({QStringLiteral("saveTreeButton"), QStringLiteral("Save &Tree..."),
                QStringLiteral("Saves the tree as one Newick line, as velmora-tree --newick writes it"),
                QStringLiteral("Newick Files (*.nwk;*.tre;*.newick)|*.nwk;*.tre;*.newick|All Files (*.*)|*.*"),
                QStringLiteral("nwk"), QStringLiteral("The tree could not be saved.")});
  // The empty second text leaves the save button with the tooltip that setSavedFile() has just
  // given it.
  setButtonToolTips(QStringLiteral("Copies the tree as one Newick line, for a tree program"), QString(),
                    QStringLiteral("Saves the whole tree as a PNG image or an SVG drawing"));
  setContent(m_tabs);
  // The view takes the focus so that its zoom keys work as soon as the window opens.
  m_view->setFocus();
}

TreeResultsWindow::~TreeResultsWindow() = default;

// A population with a name reads "3 North"; one that is not in the map, or has an empty name
// there, reads "Population 3".
QString TreeResultsWindow::populationText(int32_t number) const {
  const std::map<int32_t, std::string>& names = m_results.job.report.populationNames;
  const auto found = names.find(number);
  if (found == names.end() || found->second.empty()) return QStringLiteral("Population %1").arg(number);
  return QStringLiteral("%1 %2").arg(number).arg(QString::fromStdString(found->second));
}

// Puts method, leaves and distance into one line, such as "UPGMA of 42 individuals, Jaccard
// distance" for a distance named "Jaccard". It serves as the title of the saved figure and opens
// the view's accessible description.
QString TreeResultsWindow::figureTitle() const {
  const trees::TreeReport& report = m_results.job.report;
  const std::size_t count = report.leaves.size();
  const bool fingerprints = report.leafKind == LeafKind::fingerprints;
  const bool populations = report.leafKind == LeafKind::populations;
  const QString leaves = QStringLiteral("%1 %2").arg(count).arg(
      populations    ? (count == 1 ? QStringLiteral("population") : QStringLiteral("populations"))
      : fingerprints ? (count == 1 ? QStringLiteral("fingerprint") : QStringLiteral("fingerprints"))
                     : (count == 1 ? QStringLiteral("individual") : QStringLiteral("individuals")));
  QString distance = QString::fromStdString(report.distanceName);
  // The word is added only to a name that does not already end with it, and a Phi_PT name is left
  // alone.
  if (!distance.endsWith(QLatin1String("distance")) && !distance.contains(QLatin1String("Phi_PT"))) {
    distance += QStringLiteral(" distance");
  }
  // One arg() call fills all three places at once, so a percent sign followed by a digit in the
  // distance's name is not taken for a place to fill.
  return QStringLiteral("%1 of %2, %3")
      .arg(report.method == TreeMethod::upgma ? QStringLiteral("UPGMA") : QStringLiteral("Neighbour joining"), leaves,
           distance);
}

QString TreeResultsWindow::midpointNote() {
  return QStringLiteral("Unrooted: drawn rooted at the midpoint of its longest path; a node's support belongs to the "
                        "branch above it.");
}

// Joins up to three sentences: the support, how the root came about, and the negative lengths when
// there are any. The label above the drawing and the view's accessible description both use it, so
// it has to read well as plain text.
QString TreeResultsWindow::drawingNote() const {
  const trees::TreeReport& report = m_results.job.report;
  const bool upgma = report.method == TreeMethod::upgma;
  QStringList parts;
  if (report.replicates > 0) {
    // The 50 is only part of the sentence here and has to agree with what the drawing does.
    // nodeText() gives the percentage of a node below 50 as well.
    parts << QStringLiteral("Support: the percentage of %1 bootstrap replicates whose tree has the node's %2, shown "
                            "where at least 50.")
                 .arg(report.replicates)
                 .arg(upgma ? QStringLiteral("clade") : QStringLiteral("split"));
  } else {
    parts << QStringLiteral("No bootstrap support.");
  }
  if (upgma) {
    parts << QStringLiteral("UPGMA: rooted as built, each node at half the average distance of its clusters.");
  } else if (!report.outgroup.empty()) {
    parts << QStringLiteral("Neighbour joining, rooted on the branch to %1.")
                 .arg(QString::fromStdString(report.outgroup));
  } else {
    parts << QStringLiteral("Neighbour joining is unrooted: drawn rooted at the midpoint of its longest path, for "
                            "display only; a node's support belongs to the branch above it.");
  }
  // The count is worded with what was done about it, for example "1 negative branch length set to
  // 0."
  if (report.negativeLengths > 0) {
    parts << QStringLiteral("%1 negative branch %2 %3.")
                 .arg(report.negativeLengths)
                 .arg(report.negativeLengths == 1 ? QStringLiteral("length") : QStringLiteral("lengths"))
                 .arg(report.negative == trees::NegativeLengths::zero ? QStringLiteral("set to 0")
                                                                      : QStringLiteral("kept as computed"));
  }
  return parts.join(QLatin1Char(' '));
}

// Returns the lines for one node: a leaf gets its identity and branch length, an inner node its
// support, its height or branch length, and the leaves below it. An index outside the tree gives
// an empty text.
QString TreeResultsWindow::nodeText(int32_t index) const {
  const trees::TreeReport& report = m_results.job.report;
  const DisplayTree& tree = *m_display;
  if (index < 0 || index >= static_cast<int32_t>(tree.nodes().size())) return {};
  const DisplayTree::Node& node = tree.node(index);
  const bool upgma = report.method == TreeMethod::upgma;
  QStringList lines;
  if (tree.isLeaf(index)) {
    // The index of a leaf node is also its position in the report's leaves, so no separate lookup
    // is needed.
    const trees::TreeLeaf& leaf = report.leaves[static_cast<std::size_t>(index)];
    QStringList populations;
    for (const int32_t population : leaf.populations) populations << populationText(population);
    // What counts as a leaf decides the line: a population gives its size, a fingerprint its
    // number, its size and the populations it occurs in, and an individual its record number and
    // population.
    if (report.leafKind == LeafKind::populations) {
      lines << QStringLiteral("%1: %2, %3 %4")
                   .arg(QString::fromStdString(leaf.label), populations.join(QStringLiteral(", ")))
                   .arg(leaf.individuals)
                   .arg(leaf.individuals == 1 ? QStringLiteral("individual") : QStringLiteral("individuals"));
    } else if (report.leafKind == LeafKind::fingerprints) {
      lines << QStringLiteral("%1: fingerprint %2 of %3 %4 in %5")
                   .arg(QString::fromStdString(leaf.label))
                   .arg(leaf.number)
                   .arg(leaf.individuals)
                   .arg(leaf.individuals == 1 ? QStringLiteral("individual") : QStringLiteral("individuals"))
                   .arg(populations.join(QStringLiteral(", ")));
    } else {
      lines << QStringLiteral("%1: record %2, %3")
                   .arg(QString::fromStdString(leaf.label))
                   .arg(leaf.number)
                   .arg(populations.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("Branch length %1").arg(number(node.branchLength));
    return lines.join(QLatin1Char('\n'));
  }

  // The support of the branch above the node, or why there is none.
  const bool atRoot = node.parent < 0;
  int32_t sibling = -1;
  // Rooting at the midpoint splits one branch in two, so both children of the root hang on the
  // same branch of the unrooted tree, and its support may be stored with only one of them. With
  // root children 7 and 9, node 7 looks at node 9. For any other root or node `sibling` stays -1.
  if (!atRoot && tree.midpointRooted() && node.parent == tree.root()) {
    for (const int32_t other : tree.node(node.parent).children)
      if (other != index) sibling = other;
  }
  // The order of the cases matters: the root has no branch above it, and without replicates no
  // node has support, so both are settled before any value is looked at. A negative support stands
  // for none, while 0 is a real result and is shown as 0 %.
  if (atRoot) {
    lines << (tree.midpointRooted() ? QStringLiteral("The root, put at the midpoint for display (no support)")
                                    : QStringLiteral("The root (no support)"));
  } else if (report.replicates == 0) {
    lines << QStringLiteral("No bootstrap support");
  } else if (node.support >= 0) {
    lines << QStringLiteral("Support %1 % of %2 replicates").arg(node.support).arg(report.replicates);
  } else if (sibling >= 0 && tree.node(sibling).support >= 0) {
    // The node's own value was missing, so the text says where this one is drawn; otherwise it
    // would seem to contradict the drawing.
    lines << QStringLiteral("Support %1 % of %2 replicates, of the branch through the root (shown on its other side)")
                 .arg(tree.node(sibling).support)
                 .arg(report.replicates);
  } else if (node.branchLength == 0) {
    lines << QStringLiteral("No support: a branch of length 0");
  } else {
    lines << QStringLiteral("No support");
  }
  if (upgma) {
    // The height is measured back from the farthest x in the tree: with the farthest at 0.5, a
    // node at x 0.3 has the height 0.2.
    lines << QStringLiteral("Height %1").arg(number(tree.farthestX() - node.x));
  } else if (!atRoot) {
    lines << QStringLiteral("Branch length %1").arg(number(node.branchLength));
  }
  const std::vector<int32_t> below = tree.leavesBelow(index);
  QStringList names;
  // The smaller of the two limits keeps the loop inside a short list. For 13 leaves ten are named
  // and " and 3 more" follows; the subtraction is made only when there are more than the limit, as
  // an unsigned difference would wrap around otherwise.
  for (std::size_t k = 0; k < std::min(below.size(), namedLeafLimit); ++k) {
    names << QString::fromStdString(report.leaves[static_cast<std::size_t>(below[k])].label);
  }
  QString list = names.join(QStringLiteral(", "));
  if (below.size() > namedLeafLimit) list += QStringLiteral(" and %1 more").arg(below.size() - namedLeafLimit);
  lines << QStringLiteral("%1 leaves below: %2").arg(below.size()).arg(list);
  return lines.join(QLatin1Char('\n'));
}

// Save Table's content comes from here, so the button that setSavedFile() renamed writes the
// Newick text.
std::string TreeResultsWindow::csvText() const { return m_results.job.report.newick; }

// Overridden because the base puts tab-separated tables on the clipboard, whereas in Newick text
// the commas separate the branches and have to stay.
QString TreeResultsWindow::clipboardText() const { return QString::fromStdString(m_results.job.report.newick); }

QList<Figure> TreeResultsWindow::figures() const {
  // Rows of a label's height for a few hundred leaves; beyond, as many as the largest side allows.
  const int rows = m_display->leafCount();
  // Each leaf gets 18 pixels of height and the rest of the figure 240, with at least 900 in all:
  // 20 leaves come to 600 and get 900, and 100 leaves get 2040.
  const QSize size(1600, std::clamp(rows * 18 + 240, 900, largestFigureSide));
  // A saved figure carries its title alone, but for what it cannot be read
  // without: where an unrooted tree was given its root.
  const QString note = m_display->midpointRooted() ? midpointNote() : QString();
  // Drawn while the window stands, so `this` may be taken.
  return {{QStringLiteral("The whole tree"), QStringLiteral("tree"), size, figureTitle(),
           [this, note](QPainter& painter, const QSizeF& at, const QString& title) {
             // The title is the one passed in by the caller, while the note was fixed when the
             // list of figures was made.
             m_drawing->paintFigure(painter, at, title, note);
           }}};
}

}  // namespace velmora::ui
