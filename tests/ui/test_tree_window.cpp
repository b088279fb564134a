// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis > Tree... through the real main window: the dialog takes the
// document's data set (unsaved changes asked about as Start asks them, an
// Untitled text saved first), refuses its fields in velmora-tree's words,
// stops at Cancel; the window's text, Save Tree and Copy equal velmora-tree
// and its --newick for the same data and options; the drawing shows every
// leaf once in the tree's order, support values of at least 50 only, a
// tooltip on every node, a neighbour-joining tree at its midpoint or its
// outgroup with the support on its splits; Save Figure draws the whole tree
// at the asked size; every control is reached from the keyboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "analysis_test_support.h"
#include "main_window_fixture.h"
#include "ui/analysis/tree_results_window.h"
#include "ui/charts/display_tree.h"
#include "ui/charts/tree_view.h"
#include "ui/help/help_viewer.h"
#include "ui/main/data_set_editor.h"
#include "ui/main/main_window.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/platform/settings_store.h"
#include "widget_lookup.h"

using velmora::testing::accessibleNameOf;
using velmora::testing::afterKey;
using velmora::testing::child;
using velmora::testing::fileBytes;
using velmora::testing::messageTexts;
using velmora::testing::ProgramRun;
using velmora::testing::runProgram;
using velmora::testing::sideLines;
using velmora::trees::Tree;
using velmora::ui::AnalysisDialog;
using velmora::ui::DisplayTree;
using velmora::ui::FileDialog;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;
using velmora::ui::ResultsWindow;
using velmora::ui::TreeDrawing;
using velmora::ui::TreeResultsWindow;
using velmora::ui::TreeView;

namespace {

// Holds the tree analysis against two references: the velmora-tree program run on the same file,
// and tree arithmetic done here over parent links and leaf sets. Options joins both sides, as
// fill() puts it into the dialog and arguments() turns the same values into program options. A
// typical case opens a copy of a data file, calls run(), then hands the window to
// expectTheCommandLine() or reads its DisplayTree and the record of what was painted. splitOf()
// names a branch by the leaves on one side, so that trees rooted at different places can be
// compared.
const QString sourceDir = QStringLiteral(VELMORA_SOURCE_DIR);
const QString program = QStringLiteral("velmora-tree");
const QString structured = sourceDir + "/tests/data/trees/structured.dat";

// What the dialog is given, and the same as velmora-tree's options.
struct Options {
  int levels = 2;
  QString leaves = "individuals";
  QString measure = "jaccard";
  QString method = "upgma";
  QString outgroup;
  QString negative = "keep";
  QString replicates = "0";
  QString seed = "1";
  QString populationDistance = "nei1978";
  QString ploidy = "diploid";

  // Passes on only what applies to the chosen leaves, distance and method. The defaults give
  // "--levels 2 --of individuals --method upgma --bootstrap 0 --seed 1 --measure jaccard"; ploidy,
  // outgroup and negative are left out, although fill() still sets their fields in the dialog.
  QStringList arguments() const {
    const bool populations = leaves == "populations";
    QStringList list = {"--levels", QString::number(levels), "--of", leaves,
                        "--method", method, "--bootstrap", replicates, "--seed", seed};
    // Of the population distances, phi-pt is the one given a measure between individuals; the
    // others are given a ploidy instead.
    if (!populations || populationDistance == "phi-pt") list << "--measure" << measure;
    if (populations) list << "--population-distance" << populationDistance;
    if (populations && populationDistance != "phi-pt") list << "--ploidy" << ploidy;
    // This line and the next exclude each other through the method, so --negative is given at most
    // once. Populations under UPGMA get it except with nei1972; neighbour joining gets it for any
    // kind of leaves.
    if (populations && method != "nj" && populationDistance != "nei1972") list << "--negative" << negative;
    if (method == "nj") list << "--negative" << negative;
    if (method == "nj" && !outgroup.isEmpty()) list << "--outgroup" << outgroup;
    return list;
  }
};

// Returns the leaf labels of a Newick line in the order written (quoted ones unquoted).
QStringList newickLeaves(const QString& newick) {
  // A scan that tells labels apart by what stands before them. In "(a:1,(b:2,c:3)90:4);" a, b and
  // c follow "(" or "," and are leaves; 90 follows ")" and is a support value, and the numbers
  // after ":" are lengths, so the result is a, b, c.
  QStringList leaves;
  qsizetype k = 0;
  // Starts as if a bracket had been read, so that a text which begins with a label still yields
  // that label.
  QChar before = '(';
  while (k < newick.size()) {
    const QChar c = newick[k];
    if (c == '\'') {
      QString label;
      for (++k; k < newick.size(); ++k) {
        // Inside quotes a doubled quote stands for one: 'a''b' is read as a'b. The next character
        // has to be looked at before the quote is taken as the closing one.
        if (newick[k] == '\'' && k + 1 < newick.size() && newick[k + 1] == '\'') {
          label += '\'';
          ++k;
        } else if (newick[k] == '\'') {
          break;
        } else {
          label += newick[k];
        }
      }
      leaves << label;
      ++k;
      // A mark that is neither "(" nor ",", so that what follows the label, such as its length, is
      // not taken for another leaf.
      before = 'x';
      continue;
    }
    if ((before == '(' || before == ',') && c != '(' && c != ',' && c != ')') {
      QString label;
      while (k < newick.size() && QStringLiteral("():,;").indexOf(newick[k]) < 0) label += newick[k++];
      leaves << label;
      before = 'x';
      continue;
    }
    before = c;
    ++k;
  }
  return leaves;
}

// Returns the leaves of `tree` (as built) on the side of the branch above `node` that holds leaf 0 not.
std::set<int32_t> splitOf(const Tree& tree, int32_t node) {
  // A branch divides the leaves in two, and which half lies below it depends on the root. Taking
  // the half without leaf 0 gives one name for both views: with four leaves, a node above {0, 1}
  // and a node above {2, 3} both yield {2, 3}.
  const std::vector<int32_t> below = velmora::trees::leavesBelow(tree, node);
  std::set<int32_t> side(below.begin(), below.end());
  if (side.count(0) == 0) return side;
  std::set<int32_t> other;
  for (int32_t leaf = 0; leaf < tree.leafCount; ++leaf)
    if (side.count(leaf) == 0) other.insert(leaf);
  return other;
}

// The same of a node of the tree as drawn.
std::set<int32_t> splitOf(const DisplayTree& tree, int32_t node) {
  // Leaves have the same numbers in the drawn tree as in the built one, so the sets of the two
  // overloads can be compared directly.
  const std::vector<int32_t> below = tree.leavesBelow(node);
  std::set<int32_t> side(below.begin(), below.end());
  if (side.count(0) == 0) return side;
  std::set<int32_t> other;
  for (int32_t leaf = 0; leaf < tree.leafCount(); ++leaf)
    if (side.count(leaf) == 0) other.insert(leaf);
  return other;
}

// Returns the path lengths between every pair of leaves of the tree as drawn.
std::vector<double> patristic(const DisplayTree& tree) {
  const int32_t n = tree.leafCount();
  // One row per leaf: the length from a to b stands at a * n + b. Both directions are worked out
  // separately, and the diagonal is 0.
  std::vector<double> lengths(static_cast<std::size_t>(n * n), 0.0);
  for (int32_t a = 0; a < n; ++a) {
    std::map<int32_t, double> up;  // ancestor -> distance from a
    double walked = 0;
    // Climbs from a to the root and notes the distance at every node passed, a itself at 0. The
    // root's own branch length is added after its entry is stored, so it does not count in any
    // path.
    for (int32_t at = a; at >= 0; at = tree.node(at).parent) {
      up[at] = walked;
      walked += tree.node(at).branchLength;
    }
    for (int32_t b = 0; b < n; ++b) {
      double from = 0;
      int32_t at = b;
      // Climbs from b until it meets a node on a's way to the root, which is their lowest common
      // ancestor. The root is in the map for every a, so the climb ends. With a 2 and b 3 below
      // that ancestor, the path is 3 + 2 = 5.
      while (up.count(at) == 0) {
        from += tree.node(at).branchLength;
        at = tree.node(at).parent;
      }
      lengths[static_cast<std::size_t>(a * n + b)] = from + up[at];
    }
  }
  return lengths;
}

// Returns the lengths of the same paths in the tree as built.
std::vector<double> patristic(const Tree& tree) {
  // The same climb over the built tree's node vector. Keeping the two in step matters: the
  // midpoint case compares their results entry by entry.
  const int32_t n = tree.leafCount;
  std::vector<double> lengths(static_cast<std::size_t>(n * n), 0.0);
  for (int32_t a = 0; a < n; ++a) {
    std::map<int32_t, double> up;
    double walked = 0;
    for (int32_t at = a; at >= 0; at = tree.nodes[static_cast<std::size_t>(at)].parent) {
      up[at] = walked;
      walked += tree.nodes[static_cast<std::size_t>(at)].branchLength;
    }
    for (int32_t b = 0; b < n; ++b) {
      double from = 0;
      int32_t at = b;
      while (up.count(at) == 0) {
        from += tree.nodes[static_cast<std::size_t>(at)].branchLength;
        at = tree.nodes[static_cast<std::size_t>(at)].parent;
      }
      lengths[static_cast<std::size_t>(a * n + b)] = from + up[at];
    }
  }
  return lengths;
}

// Returns a tree of four leaves as neighbour joining writes one: the basal
// trichotomy (0, 1, node 4) with node 4 holding leaves 2 and 3.
Tree fourLeaves(double a, double b, double inner, double c, double d, int32_t support) {
  // Leaves are 0 to 3, the inner node 4 and the root 5, so the expected node numbers in the
  // midpoint rows refer to this layout. The inner branch is the one above node 4.
  Tree tree;
  tree.leafCount = 4;
  tree.rooted = false;
  tree.nodes.resize(6);
  // Sets both directions of the link, since patristic() climbs through parents and the root's
  // sides are read from the children.
  auto link = [&](int32_t node, int32_t parent, double length) {
    tree.nodes[static_cast<std::size_t>(node)].parent = parent;
    tree.nodes[static_cast<std::size_t>(node)].branchLength = length;
    tree.nodes[static_cast<std::size_t>(parent)].children.push_back(node);
  };
  link(0, 5, a);
  link(1, 5, b);
  link(4, 5, inner);
  link(2, 4, c);
  link(3, 4, d);
  // The one node given a support; the midpoint case counts how often this value turns up in the
  // drawn tree.
  tree.nodes[4].support = support;
  tree.root = 5;
  // Comes last because it needs the finished links and the root.
  velmora::trees::orderChildren(tree);
  return tree;
}

}  // namespace

// Needed for Options and Tree to be used as data columns, which QtTest stores as QVariant values.
Q_DECLARE_METATYPE(Options)
Q_DECLARE_METATYPE(Tree)

class TestTreeWindow : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void theMidpointOfAnUnrootedTree_data();
  void theMidpointOfAnUnrootedTree();
  void theDialogShowsTheDocumentsDataSet();
  void theDialogRemembersItsFields();
  void fieldErrors_data();
  void fieldErrors();
  void unsavedChangesAreAskedAbout_data();
  void unsavedChangesAreAskedAbout();
  void anUntitledTextIsSavedFirst();
  void windowEqualsTheCommandLine_data();
  void windowEqualsTheCommandLine();
  void everyLeafIsDrawnOnceInTheTreesOrder_data();
  void everyLeafIsDrawnOnceInTheTreesOrder();
  void supportOfAtLeast50IsDrawnBesideItsNode();
  void everyNodeHasATooltip();
  void neighbourJoiningAtItsMidpointOrOutgroup_data();
  void neighbourJoiningAtItsMidpointOrOutgroup();
  void theViewZoomsAndScrolls();
  void savedFiguresHoldTheWholeTree_data();
  void savedFiguresHoldTheWholeTree();
  void cancelStopsARun();
  void theDialogIsReachedFromTheKeyboard();
  void theWindowIsReachedFromTheKeyboard();
  void helpOpensTheTreeTopic();

 private:
  AnalysisDialog* openDialog();
  static void fill(AnalysisDialog* dialog, const Options& options);
  // Presses OK and returns the results window the run opens, or nullptr.
  TreeResultsWindow* runDialog(AnalysisDialog* dialog);
  TreeResultsWindow* run(const Options& options);
  // Checks the window's text, Save Tree and Copy against velmora-tree with `arguments` (the data file last).
  void expectTheCommandLine(TreeResultsWindow* window, const QStringList& arguments);
};

void TestTreeWindow::initTestCase() {
  answerThePlatform();
}

void TestTreeWindow::init() {
  // The window is opened anew for each data row. If that fails, QVERIFY ends init() and QtTest
  // does not run the case.
  startTest();
  QVERIFY(openMainWindow());
}

void TestTreeWindow::cleanup() {
  closeEverything();
}

AnalysisDialog* TestTreeWindow::openDialog() {
  return velmora::testing::openAnalysisDialog(m_window.get(), "treeAction", "treeDialog");
}

void TestTreeWindow::fill(AnalysisDialog* dialog, const Options& options) {
  // The levels are chosen by position: 2 is the first entry, anything else the second, which the
  // rows use for 3.
  child<QComboBox>(dialog, "levelsList")->setCurrentIndex(options.levels == 2 ? 0 : 1);
  // The entries are found by their item data, which holds the same words as the program's options,
  // and not by the text shown. A list disabled by the current method still takes its value, as
  // setting the index from code does not need an enabled widget.
  for (const auto& [name, value] : {std::pair{"leavesList", options.leaves}, std::pair{"measureList", options.measure},
                                    std::pair{"methodList", options.method},
                                    std::pair{"populationDistanceList", options.populationDistance},
                                    std::pair{"ploidyList", options.ploidy},
                                    std::pair{"negativeList", options.negative}}) {
    auto* list = child<QComboBox>(dialog, name);
    const int index = list->findData(value);
    // Aborts the whole test program: a value the list lacks would otherwise leave the old choice
    // in place and compare two different analyses.
    if (index < 0) qFatal("%s has no %s", name, qPrintable(value));
    list->setCurrentIndex(index);
  }
  child<QLineEdit>(dialog, "outgroupField")->setText(options.outgroup);
  child<QLineEdit>(dialog, "replicatesField")->setText(options.replicates);
  child<QLineEdit>(dialog, "seedField")->setText(options.seed);
}

TreeResultsWindow* TestTreeWindow::runDialog(AnalysisDialog* dialog) {
  // Gives nullptr both when no window opened and when one of another type did, so a single null
  // check covers either.
  return qobject_cast<TreeResultsWindow*>(velmora::testing::pressOk(dialog));
}

TreeResultsWindow* TestTreeWindow::run(const Options& options) {
  AnalysisDialog* dialog = openDialog();
  fill(dialog, options);
  return runDialog(dialog);
}

// Runs the program first and compares three results with it: the report with its standard output,
// the saved file and the clipboard with its --newick file. It also requires that no message is on
// record, so a caller that provoked one has to clear it beforehand.
void TestTreeWindow::expectTheCommandLine(TreeResultsWindow* window, const QStringList& arguments) {
  const QString newick = m_directory->filePath("command-line.nwk");
  const ProgramRun text = runProgram(program, QStringList{"--newick", newick} + arguments);
  QCOMPARE(text.status, 0);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(), text.out);

  const QString saved = m_directory->filePath("saved");  // ".nwk" is added
  // The path is queued before the click, because the button asks for it at once. It is given
  // without an ending to show that ".nwk" is added.
  FileDialog::queuePath(saved);
  child<QPushButton>(window, "saveTreeButton")->click();
  QCOMPARE(fileBytes(saved + ".nwk"), fileBytes(newick));
  // Two empty files would be equal as well; this shows that a complete Newick text was compared.
  QVERIFY(fileBytes(newick).endsWith(";\n"));
  // Emptied first so that a text left from an earlier copy cannot make the comparison pass.
  QApplication::clipboard()->clear();
  child<QPushButton>(window, "copyButton")->click();
  QCOMPARE(QApplication::clipboard()->text().toUtf8(), fileBytes(newick));
  QCOMPARE(messageTexts(), QStringList());
}

// The rows place the midpoint at a node, on a leaf's branch and on the inner branch, because each
// is rooted differently: at a node no branch is cut, while on a branch a new root splits it. In
// the last row the point 5 from leaf 0 lies 2 + 3, so 3 into the inner branch of 6.
void TestTreeWindow::theMidpointOfAnUnrootedTree_data() {
  QTest::addColumn<Tree>("tree");
  QTest::addColumn<double>("half");  // half the longest path
  QTest::addColumn<QList<int>>("rootSides");  // the leaves on the first side of the root
  QTest::addColumn<int>("supportedSide");    // the root's child that carries the inner branch's support (-1: none)
  // Longest path 0 to 3: 5 + 1 + 4 = 10; the midpoint 5 from leaf 0, at the trichotomy (node 5).
  QTest::newRow("at the trichotomy") << fourLeaves(5, 1, 1, 1, 4, 80) << 5.0 << QList<int>{0} << -1;
  // Longest path 0 to 3: 1 + 1 + 8 = 10; the midpoint on the branch to leaf 3, 3 above it. The
  // inner branch is turned around: its support goes to the trichotomy (node 5), now below it.
  QTest::newRow("on a leaf's branch") << fourLeaves(1, 0.5, 1, 1, 8, 90) << 5.0 << QList<int>{0, 1, 2} << 5;
  // Longest path 0 to 2: 2 + 6 + 2 = 10; the midpoint on the inner branch, whose support goes to one side only.
  QTest::newRow("on the inner branch") << fourLeaves(2, 1, 6, 2, 1, 70) << 5.0 << QList<int>{0, 1} << 4;
}

void TestTreeWindow::theMidpointOfAnUnrootedTree() {
  QFETCH(Tree, tree);
  QFETCH(double, half);
  QFETCH(QList<int>, rootSides);
  QFETCH(int, supportedSide);
  const DisplayTree shown(tree, false);
  QVERIFY(shown.midpointRooted());
  const DisplayTree::Node& root = shown.node(shown.root());
  // Every path from the root to a leaf at most half the longest, the longest on two sides.
  int sidesAtHalf = 0;
  for (const int32_t side : root.children) {
    // farthestX is compared with half the longest path, with a small tolerance for the sums of
    // lengths.
    QVERIFY(shown.node(side).farthestX <= half + 1e-12);
    sidesAtHalf += std::abs(shown.node(side).farthestX - half) < 1e-12 ? 1 : 0;
  }
  // The longest path runs through the root, so its two ends lie on different sides. At the
  // trichotomy these are leaf 0 with 5 and node 4 with 1 + 4 = 5, while leaf 1 reaches only 1.
  QVERIFY(sidesAtHalf >= 2);
  const std::vector<int32_t> first = shown.leavesBelow(root.children.front());
  QCOMPARE(QList<int>(first.begin(), first.end()), rootSides);
  // The path lengths stay those of the tree as built.
  const std::vector<double> built = patristic(tree), drawn = patristic(shown);
  // Moving the root may cut and turn branches but must not change the distance between any two
  // leaves.
  for (std::size_t k = 0; k < built.size(); ++k) QVERIFY(std::abs(built[k] - drawn[k]) < 1e-12);
  // The support stays with its split, and is shown once.
  int supported = 0;
  for (int32_t node = 0; node < static_cast<int32_t>(shown.nodes().size()); ++node) {
    // A negative support means that the node has none.
    if (shown.node(node).support < 0) continue;
    ++supported;
    QCOMPARE(shown.node(node).support, tree.nodes[4].support);
    // Checks the split and not the node number: when the inner branch is turned around, its
    // support moves to another node that divides the leaves in the same way.
    QCOMPARE(splitOf(shown, node), splitOf(tree, 4));
    if (supportedSide >= 0) QCOMPARE(node, supportedSide);
  }
  // One supported node is expected where a row names it, and also at the trichotomy, where the
  // root keeps three children and the support stays on the inner node. That row has -1 because
  // there the node number is not compared.
  QCOMPARE(supported, supportedSide >= 0 || root.children.size() == 3 ? 1 : 0);
}

void TestTreeWindow::theDialogShowsTheDocumentsDataSet() {
  AnalysisDialog* empty = openDialog();
  QVERIFY(!empty->isModal());
  QCOMPARE(empty->windowTitle(), QString("Tree"));
  // The dialog opens without data too; the refusal comes with OK.
  child<QPushButton>(empty, "okButton")->click();
  QCOMPARE(messageTexts(), QStringList{"Please load or enter a data set"});
  empty->close();

  const QString path = openCopy(structured);
  AnalysisDialog* dialog = openDialog();
  QCOMPARE(child<QLineEdit>(dialog, "dataFileField")->text(), path);
  QCOMPARE(child<QLineEdit>(dialog, "replicatesField")->text(), QString("1000"));
  // The outgroup and the negative lengths belong to neighbour joining.
  auto* method = child<QComboBox>(dialog, "methodList");
  QCOMPARE(method->currentData().toString(), QString("upgma"));
  QVERIFY(!child<QLineEdit>(dialog, "outgroupField")->isEnabled());
  QVERIFY(!child<QComboBox>(dialog, "negativeList")->isEnabled());
  method->setCurrentIndex(method->findData("nj"));
  QVERIFY(child<QLineEdit>(dialog, "outgroupField")->isEnabled());
  QVERIFY(child<QComboBox>(dialog, "negativeList")->isEnabled());
  // The measures are velmora-tree's, in its order.
  QStringList measures;
  auto* list = child<QComboBox>(dialog, "measureList");
  // Reads the item data in list order, so both a missing measure and a changed order are noticed.
  for (int k = 0; k < list->count(); ++k) measures << list->itemData(k).toString();
  QCOMPARE(measures, QStringList({"jaccard", "dice", "simple-matching", "excoffier", "huff"}));
}

void TestTreeWindow::theDialogRemembersItsFields() {
  QTemporaryDir store;
  QVERIFY(store.isValid());
  // Points the store at a file in this case's own directory before the first dialog opens, so that
  // what the second dialog shows can only come from the run made here.
  velmora::ui::SettingsStore::useFile(store.filePath("velmora.ini"));
  openCopy(structured);
  Options used;
  used.measure = "dice";
  used.method = "nj";
  used.outgroup = "r3";
  used.negative = "zero";
  used.replicates = "25";
  used.seed = "9";
  QVERIFY(run(used) != nullptr);
  // The next dialog starts with what made that tree, but the outgroup: a label of one data set.
  AnalysisDialog* dialog = openDialog();
  QCOMPARE(child<QComboBox>(dialog, "measureList")->currentData().toString(), QString("dice"));
  QCOMPARE(child<QComboBox>(dialog, "methodList")->currentData().toString(), QString("nj"));
  QCOMPARE(child<QComboBox>(dialog, "negativeList")->currentData().toString(), QString("zero"));
  QCOMPARE(child<QLineEdit>(dialog, "replicatesField")->text(), QString("25"));
  QCOMPARE(child<QLineEdit>(dialog, "seedField")->text(), QString("9"));
  QCOMPARE(child<QLineEdit>(dialog, "outgroupField")->text(), QString());
  // The field is empty yet enabled: the remembered method is neighbour joining, so the dialog must
  // apply the method's rules to the restored values too.
  QVERIFY(child<QLineEdit>(dialog, "outgroupField")->isEnabled());
  velmora::ui::SettingsStore::useFile(QString());
}

void TestTreeWindow::fieldErrors_data() {
  QTest::addColumn<QString>("replicates");
  QTest::addColumn<QString>("seed");
  QTest::addColumn<bool>("modified");
  QTest::addColumn<QString>("focus");
  QTest::newRow("replicates not a number") << "many" << "1" << false << "replicatesField";
  QTest::newRow("replicates empty") << " " << "1" << false << "replicatesField";
  // One above the limit: 1000000 is accepted, as the case that cancels a run relies on.
  QTest::newRow("replicates too many") << "1000001" << "1" << false << "replicatesField";
  QTest::newRow("replicates negative") << "-1" << "1" << false << "replicatesField";
  QTest::newRow("seed not a number") << "10" << "0x1" << false << "seedField";
  // This is 2 to the power 64, one more than an unsigned 64-bit number can hold.
  QTest::newRow("seed too large") << "10" << "18446744073709551616" << false << "seedField";
  // With unsaved changes present, the refusal still has to be the only message, which proves that
  // the fields are checked before the question about saving.
  QTest::newRow("seed negative, with unsaved changes") << "10" << "-5" << true << "seedField";
}

void TestTreeWindow::fieldErrors() {
  QFETCH(QString, replicates);
  QFETCH(QString, seed);
  QFETCH(bool, modified);
  QFETCH(QString, focus);
  const QString path = openCopy(structured);
  if (modified) QTextCursor(editor()->document()).insertText("1");
  // The expected words are taken from the program itself and not written here, so dialog and
  // program cannot drift apart unnoticed. The values are trimmed, which turns the row with a blank
  // into an empty argument.
  const ProgramRun refused =
      runProgram(program, {"--levels", "2", "--bootstrap", replicates.trimmed(), "--seed", seed.trimmed(), path});
  QCOMPARE(refused.status, 2);

  AnalysisDialog* dialog = openDialog();
  Options options;
  options.replicates = replicates;
  options.seed = seed;
  fill(dialog, options);
  child<QPushButton>(dialog, "okButton")->click();
  QCOMPARE(messageTexts(), QStringList{sideLines(refused, program).constFirst()});
  // Together with the enabled OK button this shows that no run was started, so the user can
  // correct the field and try again.
  QVERIFY(!child<QProgressBar>(dialog, "progressBar")->isVisible());
  QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
  // The focus must stand in the field at fault. Without a focus widget an empty name is compared,
  // which fails with a readable message instead of a crash.
  QCOMPARE(dialog->focusWidget() != nullptr ? dialog->focusWidget()->objectName() : QString(), focus);
  QCOMPARE(editor()->document()->isModified(), modified);
  QCOMPARE(velmora::testing::resultsWindow(m_window.get(), "treeResultsWindow"), nullptr);
}

void TestTreeWindow::unsavedChangesAreAskedAbout_data() {
  QTest::addColumn<MessageBox::Answer>("answer");
  QTest::newRow("Yes: saved, then read") << MessageBox::Answer::yes;
  QTest::newRow("No: the file on disk is read") << MessageBox::Answer::no;
  QTest::newRow("Cancel: nothing runs") << MessageBox::Answer::cancel;
}

void TestTreeWindow::unsavedChangesAreAskedAbout() {
  QFETCH(MessageBox::Answer, answer);
  const QString path = openCopy(structured);
  // Kept to tell afterwards whether the file on disk was rewritten.
  const QByteArray before = fileBytes(path);
  // The first state of the first record turned around: another data set.
  QTextCursor cursor(editor()->document());
  // Two blocks down is the first record, after the two heading lines; two characters on skips its
  // one-digit number and the blank. The third move keeps the anchor and so selects the state. The
  // check on "0" or "1" fails if the file's layout does not fit this.
  cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, 2);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  const QString state = cursor.selectedText();
  QVERIFY(state == "0" || state == "1");
  // The changed state makes the editor's data differ from the file's, so after Yes and after No
  // the run reads different data.
  cursor.insertText(state == "0" ? "1" : "0");

  MessageBox::queueAnswer(answer);
  Options options;
  options.replicates = "20";
  TreeResultsWindow* window = run(options);
  QCOMPARE(messageTexts(), QStringList{QString("The editor holds changes that are not saved. The run reads the data "
                                               "file %1 on disk. Save the changes first?")
                                           .arg(path)});
  if (answer == MessageBox::Answer::cancel) {
    QCOMPARE(window, nullptr);
    // After Cancel neither the file nor the editor's unsaved state may have changed.
    QCOMPARE(fileBytes(path), before);
    QVERIFY(editor()->document()->isModified());
    return;
  }
  QVERIFY(window != nullptr);
  // The bytes are the same exactly when the answer was No; after Yes they must differ, which shows
  // that the change was really saved.
  QCOMPARE(fileBytes(path) == before, answer == MessageBox::Answer::no);
  // The question was expected here, but expectTheCommandLine() accepts no message at all.
  MessageBox::clearTestState();
  // The program reads the file as it now stands, so one comparison serves both answers: the window
  // must show the tree of what is on disk.
  expectTheCommandLine(window, options.arguments() + QStringList{path});
}

void TestTreeWindow::anUntitledTextIsSavedFirst() {
  velmora::testing::trigger(m_window.get(), "newAction");
  QTextCursor(editor()->document()).insertText(QString::fromLatin1(fileBytes(structured)));
  // Meant for the first OK: the dialog asks where to save the text and gets a cancel. Nothing may
  // run then, and no message may appear, since cancelling is not an error.
  FileDialog::queueCancel();
  AnalysisDialog* dialog = openDialog();
  QVERIFY(child<QLineEdit>(dialog, "dataFileField")->text().startsWith("The editor's text, not saved yet"));
  Options options;
  fill(dialog, options);
  QCOMPARE(runDialog(dialog), nullptr);
  QCOMPARE(FileDialog::requests().size(), 1);
  QCOMPARE(FileDialog::requests().constFirst().title, QString("Save the Data Set for the Analysis"));
  QCOMPARE(messageTexts(), QStringList());

  const QString path = m_directory->filePath("typed.dat");
  FileDialog::queuePath(path);
  // The same dialog is used again, which shows that a cancelled save leaves it open and working.
  TreeResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  QVERIFY(!editor()->document()->isModified());
  QCOMPARE(window->windowTitle(), QString("Tree: typed.dat (%1)").arg(QFileInfo(path).absolutePath()));
  expectTheCommandLine(window, options.arguments() + QStringList{path});
}

void TestTreeWindow::windowEqualsTheCommandLine_data() {
  // The rows copy one another's options and change a few, so a change to one carries over: the row
  // rooted on r12 keeps the 100 replicates and the seed 7 of the row before it. A row stores a
  // copy when it is made, so later changes to the variable do not reach it.
  QTest::addColumn<QString>("data");
  QTest::addColumn<Options>("options");
  QTest::addColumn<QString>("missingCode");
  Options upgma;
  QTest::newRow("UPGMA, Jaccard, no bootstrap") << "tests/data/trees/structured.dat" << upgma << "";
  Options nj;
  nj.method = "nj";
  nj.measure = "dice";
  nj.replicates = "100";
  nj.seed = "7";
  QTest::newRow("NJ, Dice, 100 replicates, seed 7") << "tests/data/trees/structured.dat" << nj << "";
  Options rooted = nj;
  rooted.outgroup = "r12";
  rooted.negative = "zero";
  rooted.measure = "huff";
  QTest::newRow("NJ rooted on r12, Huff, negative lengths 0") << "tests/data/trees/structured.dat" << rooted << "";
  Options fingerprints;
  fingerprints.leaves = "fingerprints";
  fingerprints.measure = "simple-matching";
  fingerprints.replicates = "50";
  QTest::newRow("fingerprints, simple matching") << "examples/two_level.dat" << fingerprints << "";
  fingerprints.levels = 3;
  QTest::newRow("fingerprints of three levels, simple matching") << "examples/three_level.dat" << fingerprints << "";
  Options nei;
  nei.leaves = "populations";
  nei.ploidy = "haploid";
  nei.replicates = "40";
  QTest::newRow("populations, Nei 1978, haploid") << "tests/data/trees/populations.dat" << nei << "";
  // Keeps the haploid setting of the Nei row. The dialog still gets it, but arguments() leaves
  // --ploidy out for phi-pt, so the row also shows that the setting has no effect there.
  Options phi = nei;
  phi.populationDistance = "phi-pt";
  phi.measure = "huff";
  phi.method = "nj";
  phi.negative = "zero";
  QTest::newRow("populations, Phi_PT on Huff, NJ") << "tests/data/trees/populations.dat" << phi << "";
  Options missing;
  missing.measure = "excoffier";
  missing.replicates = "30";
  QTest::newRow("missing states, the filter at work") << "tests/data/trees/missing.dat" << missing << "9";
}

void TestTreeWindow::windowEqualsTheCommandLine() {
  QFETCH(QString, data);
  QFETCH(Options, options);
  QFETCH(QString, missingCode);
  const QString path = openCopy(sourceDir + "/" + data);
  QStringList arguments = options.arguments();
  if (!missingCode.isEmpty()) {
    // The missing-data settings are no part of the tree dialog, so they are set directly in the
    // shared settings; the program gets the same code and limit as options.
    m_settings.missingData.code = missingCode.toInt();
    m_settings.missingData.maxMissingPerMarker = 25;
    m_settings.missingData.maxMissingPerMarkerChosen = true;
    arguments << "--missing-code" << missingCode << "--max-missing" << "25";
  }
  // This first run only finds out whether the program accepts the data. The comparison itself is
  // made by a second run in expectTheCommandLine().
  const ProgramRun check = runProgram(program, arguments + QStringList{path});
  if (check.status != 0) {
    // A data set the command line refuses, the dialog refuses in the same words.
    TreeResultsWindow* none = run(options);
    QCOMPARE(none, nullptr);
    // Waited for, because a refusal that depends on the data may come only after the run has
    // started. Just the first line of the message is compared, as more may follow it.
    QTRY_COMPARE(messageTexts().size(), 1);
    QCOMPARE(messageTexts().constFirst().section('\n', 0, 0), sideLines(check, program).constFirst());
    return;
  }
  TreeResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  QCOMPARE(window->windowTitle(), QString("Tree: %1 (%2)").arg(QFileInfo(path).fileName(), m_directory->path()));
  expectTheCommandLine(window, arguments + QStringList{path});
}

void TestTreeWindow::everyLeafIsDrawnOnceInTheTreesOrder_data() {
  QTest::addColumn<Options>("options");
  QTest::addColumn<bool>("newickOrder");  // drawn as built, so in the order of the Newick text
  Options upgma;
  QTest::newRow("UPGMA") << upgma << true;
  Options rooted;
  rooted.method = "nj";
  rooted.outgroup = "r30";
  QTest::newRow("NJ rooted on its outgroup") << rooted << true;
  Options unrooted;
  unrooted.method = "nj";
  // Rooting at the midpoint may turn branches around, so the drawing need not follow the Newick
  // text. This row compares the labels as a sorted list and not in order.
  QTest::newRow("NJ at its midpoint") << unrooted << false;
}

void TestTreeWindow::everyLeafIsDrawnOnceInTheTreesOrder() {
  QFETCH(Options, options);
  QFETCH(bool, newickOrder);
  openCopy(structured);
  TreeResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  const DisplayTree& tree = window->displayTree();
  QStringList rows;
  for (int32_t row = 0; row < tree.leafCount(); ++row) {
    // Two steps: leafAtRow() gives the number of the leaf in a row, and that number, not the row,
    // is the index into the drawing's leaves.
    rows << window->drawing().leaves()[static_cast<std::size_t>(tree.leafAtRow(row))].label;
  }
  // The whole tree in a figure: every leaf once, top to bottom in the rows' order.
  QImage image(1200, 1400, QImage::Format_RGB32);
  TreeDrawing::Drawn drawn;
  {
    QPainter painter(&image);
    window->drawing().paintFigure(painter, image.size(), "title", "note", &drawn);
  }
  QStringList labels;
  // Above any label in the image, so that the first one passes; from then on each label has to
  // stand strictly lower than the one before.
  double lastY = -1;
  for (const TreeDrawing::Text& label : drawn.labels) {
    labels << label.text;
    QVERIFY(label.box.center().y() > lastY);
    lastY = label.box.center().y();
  }
  QCOMPARE(labels, rows);
  // A set drops duplicates, so its size equals the number of leaves only if no label was drawn
  // twice.
  QCOMPARE(static_cast<int>(QSet<QString>(labels.begin(), labels.end()).size()), tree.leafCount());
  // The copied text is the order the tree was written in, which the drawn order is compared with.
  QApplication::clipboard()->clear();
  child<QPushButton>(window, "copyButton")->click();
  const QStringList inNewick = newickLeaves(QApplication::clipboard()->text());
  if (newickOrder) {
    QCOMPARE(labels, inNewick);
  } else {
    QStringList sorted = labels, sortedNewick = inNewick;
    sorted.sort();
    sortedNewick.sort();
    QCOMPARE(sorted, sortedNewick);
  }
  // Each inner node's leaves stand in consecutive rows, the node between its first and last child.
  for (int32_t node = tree.leafCount(); node < static_cast<int32_t>(tree.nodes().size()); ++node) {
    const DisplayTree::Node& inner = tree.node(node);
    // If the leaves below a node fill the rows 4 to 6, there must be 6 - 4 + 1 = 3 of them. A
    // foreign leaf between them would make the range larger than the count.
    QCOMPARE(static_cast<int32_t>(tree.leavesBelow(node).size()), inner.lastRow - inner.firstRow + 1);
    QVERIFY(inner.y >= tree.node(inner.children.front()).y && inner.y <= tree.node(inner.children.back()).y);
    // The second half of the condition lifts the left-to-right check for the row drawn at its
    // midpoint.
    for (const int32_t below : inner.children) QVERIFY(tree.node(below).x >= inner.x - 1e-12 || !newickOrder);
  }
}

void TestTreeWindow::supportOfAtLeast50IsDrawnBesideItsNode() {
  openCopy(structured);
  Options options;
  options.method = "nj";
  options.replicates = "100";
  TreeResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  const DisplayTree& tree = window->displayTree();
  std::map<int32_t, int32_t> wanted;  // node -> support of at least 50
  int below50 = 0;
  for (int32_t node = 0; node < static_cast<int32_t>(tree.nodes().size()); ++node) {
    const int32_t support = tree.node(node).support;
    if (support >= 50) wanted[node] = support;
    // Nodes without support have a negative value and are not counted as weak.
    below50 += support >= 0 && support < 50 ? 1 : 0;
  }
  // Both kinds must occur, strong and weak: without weak values the case could not show that they
  // are left out.
  QVERIFY(!wanted.empty());
  QVERIFY2(below50 > 0, "the data set should give some weak support");
  // Large enough for every value to have its room.
  QImage image(4000, 4000, QImage::Format_RGB32);
  TreeDrawing::Drawn drawn;
  {
    QPainter painter(&image);
    window->drawing().paintFigure(painter, image.size(), QString(), QString(), &drawn);
  }
  std::map<int32_t, int32_t> shown;
  for (const TreeDrawing::Text& support : drawn.supports) shown[support.node] = support.text.toInt();
  // Comparing whole maps finds a missing value, a wrong one and a value below 50 that was drawn
  // all the same.
  QCOMPARE(shown, wanted);
  // The same rule on the screen, each value ending left of its node, just above its branch.
  auto* view = child<TreeView>(window, "treeView");
  // Zoomed far in to give the values room. The view then paints just a part of the tree, so the
  // values are checked one by one against the wanted ones and not as a whole; at() throws for a
  // node that should have none.
  view->setZoom(view->largestPitch(), 4.0);
  view->repaint();
  QVERIFY(!view->lastDrawn().supports.empty());
  for (const TreeDrawing::Text& support : view->lastDrawn().supports) {
    QCOMPARE(support.text.toInt(), wanted.at(support.node));
    // The node's place on the screen is worked out from its tree coordinates with the placement
    // the view used. The text has to end at or before it, with its lower edge from 4 pixels above
    // to 1 below the node's height.
    const QPoint node = view->placement().pointOf(tree.node(support.node).x, tree.node(support.node).y).toPoint();
    QVERIFY(support.box.right() <= node.x());
    QVERIFY(support.box.bottom() <= node.y() + 1);
    QVERIFY(support.box.bottom() >= node.y() - 4);
  }
}

void TestTreeWindow::everyNodeHasATooltip() {
  openCopy(structured);
  Options options;
  options.replicates = "100";
  TreeResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  auto* view = child<TreeView>(window, "treeView");
  // Waits until the window is laid out; before that, positions in the viewport mean nothing.
  QTRY_VERIFY(view->viewport()->height() > 100);
  const DisplayTree& tree = window->displayTree();
  for (int32_t node = 0; node < static_cast<int32_t>(tree.nodes().size()); ++node) {
    // showNode() brings the node into view and returns its point in the viewport. nodeAt() must
    // find the same node from that point, so the two check each other.
    const QPoint at = view->showNode(node);
    QCOMPARE(view->nodeAt(at), node);
    const QString text = view->toolTipAt(at);
    QCOMPARE(text, window->nodeText(node));
    const std::vector<int32_t> below = tree.leavesBelow(node);
    if (tree.isLeaf(node)) {
      QVERIFY2(text.startsWith(window->drawing().leaves()[static_cast<std::size_t>(node)].label + ": record "),
               qPrintable(text));
      continue;
    }
    // Its support and the leaves below it.
    if (node == tree.root()) {
      QVERIFY(text.startsWith("The root (no support)"));
    } else if (tree.node(node).support >= 0) {
      QVERIFY2(text.startsWith(QString("Support %1 % of 100 replicates").arg(tree.node(node).support)),
               qPrintable(text));
    }
    QVERIFY2(text.contains(QString("\n%1 leaves below: ").arg(below.size())), qPrintable(text));
    const QString first = window->drawing().leaves()[static_cast<std::size_t>(below.front())].label;
    // The separator tells the two cases apart: a comma must follow the first label if more leaves
    // come after it.
    QVERIFY2(text.contains("below: " + first + (below.size() > 1 ? ", " : "")), qPrintable(text));
    // Up to ten leaves are named in full; beyond that the text ends with " more". The root with
    // its 30 leaves has that ending, a node with exactly 10 does not.
    QCOMPARE(text.endsWith(" more"), below.size() > 10);
  }
  // The pointer resting there shows it.
  const int32_t root = tree.root();
  const QPoint at = view->showNode(root);
  // Sent by hand to spare the wait of a resting pointer. It goes to the viewport, the widget that
  // receives pointer events in a scroll area.
  QHelpEvent rest(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &rest);
  QTRY_COMPARE(QToolTip::text(), window->nodeText(root));
  // The tooltip belongs to the whole application and would otherwise still stand when the next
  // case begins.
  QToolTip::hideText();
}

void TestTreeWindow::neighbourJoiningAtItsMidpointOrOutgroup_data() {
  QTest::addColumn<QString>("outgroup");
  QTest::newRow("unrooted: at the midpoint") << "";
  QTest::newRow("rooted on r5") << "r5";
}

void TestTreeWindow::neighbourJoiningAtItsMidpointOrOutgroup() {
  QFETCH(QString, outgroup);
  const QString path = openCopy(structured);
  Options options;
  options.method = "nj";
  options.outgroup = outgroup;
  options.replicates = "50";
  TreeResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  const DisplayTree& tree = window->displayTree();
  const QString note = child<QLabel>(window, "drawingNote")->text();
  // The tree as built, read back from the command line's Newick text through the job's own tree.
  const QString newick = m_directory->filePath("tree.nwk");
  QCOMPARE(runProgram(program, QStringList{"--newick", newick} + options.arguments() + QStringList{path}).status, 0);
  QApplication::clipboard()->clear();
  child<QPushButton>(window, "copyButton")->click();
  // The window's text equals the program's, so the file can stand for both in the walk further
  // down.
  QCOMPARE(QApplication::clipboard()->text().toUtf8(), fileBytes(newick));

  const DisplayTree::Node& root = tree.node(tree.root());
  if (outgroup.isEmpty()) {
    QVERIFY(tree.midpointRooted());
    QVERIFY2(note.contains("unrooted: drawn rooted at the midpoint of its longest path, for display only"),
             qPrintable(note));
    QVERIFY(window->nodeText(tree.root()).startsWith("The root, put at the midpoint for display"));
    // The root halves the longest path: its two farthest leaves on two sides, at the same distance.
    std::vector<double> sides;
    for (const int32_t side : root.children) sides.push_back(tree.node(side).farthestX);
    // Sorted from largest to smallest through the reverse iterators, so the first two entries are
    // the sides that must be equally far. The tolerance grows with the distance itself.
    std::sort(sides.rbegin(), sides.rend());
    QVERIFY(sides.size() >= 2);
    QVERIFY(std::abs(sides[0] - sides[1]) <= 1e-9 * sides[0]);
  } else {
    QVERIFY(!tree.midpointRooted());
    QVERIFY2(note.contains("rooted on the branch to " + outgroup), qPrintable(note));
    QCOMPARE(static_cast<int>(root.children.size()), 2);
    QStringList sides;
    for (const int32_t side : root.children) {
      sides << (tree.isLeaf(side) ? window->drawing().leaves()[static_cast<std::size_t>(side)].label : "inner");
    }
    // The outgroup stands alone on its side of the root and comes second; the other child holds
    // the rest of the tree.
    QCOMPARE(sides, QStringList({"inner", outgroup}));
  }
  // The support of each branch is that of the same split in the command line's text.
  std::map<std::set<int32_t>, int32_t> supportOf;
  for (int32_t node = 0; node < static_cast<int32_t>(tree.nodes().size()); ++node) {
    if (tree.node(node).support >= 0) {
      // emplace() reports false for a split already present. This matters at a root with two
      // children: both stand for the same split, so drawing the support on each of them would be
      // caught here.
      QVERIFY(supportOf.emplace(splitOf(tree, node), tree.node(node).support).second);  // shown once per split
    }
  }
  QVERIFY(!supportOf.empty());
  // Counted again from the Newick text: its support labels by the leaves after them.
  const QString text = QString::fromUtf8(fileBytes(newick));
  int counted = 0;
  std::map<QString, int32_t> leafOf;
  for (int32_t leaf = 0; leaf < tree.leafCount(); ++leaf)
    leafOf[window->drawing().leaves()[static_cast<std::size_t>(leaf)].label] = leaf;
  // A walk of the text: each ")" closes a clade whose support follows it.
  std::vector<std::set<int32_t>> stack;
  qsizetype k = 0;
  while (k < text.size()) {
    const QChar c = text[k];
    if (c == '(') {
      stack.emplace_back();
      ++k;
    } else if (c == ')') {
      std::set<int32_t> clade = stack.back();
      stack.pop_back();
      // A closed clade's leaves belong to the enclosing one as well, so they are handed up before
      // anything else is read.
      if (!stack.empty()) stack.back().insert(clade.begin(), clade.end());
      ++k;
      QString label;
      while (k < text.size() && text[k].isDigit()) label += text[k++];
      // An empty stack means that the outermost bracket was just closed. That is the root, which
      // has no branch and so no split to compare.
      if (!label.isEmpty() && !stack.empty()) {
        std::set<int32_t> split = clade;
        // The same choice of side as in splitOf(), so that the set can be looked up among those of
        // the drawn tree.
        if (split.count(0) != 0) {
          std::set<int32_t> other;
          for (int32_t leaf = 0; leaf < tree.leafCount(); ++leaf)
            if (split.count(leaf) == 0) other.insert(leaf);
          split = other;
        }
        // at() throws if the drawing has no support on this split, so a value present only in the
        // text cannot pass.
        QCOMPARE(supportOf.at(split), label.toInt());
        ++counted;
      }
    } else if (QStringLiteral(",:;\n.-+e").contains(c) || c.isDigit()) {
      // Passes over separators and branch lengths one character at a time. This works because
      // labels such as r5 begin with none of these characters.
      ++k;
    } else {
      QString label;
      while (k < text.size() && QStringLiteral("():,;").indexOf(text[k]) < 0) label += text[k++];
      if (!stack.empty()) stack.back().insert(leafOf.at(label));
    }
  }
  // Equal numbers close the gap in the other direction: no support is drawn that the text does not
  // have.
  QCOMPARE(counted, static_cast<int>(supportOf.size()));
}

void TestTreeWindow::theViewZoomsAndScrolls() {
  openCopy(structured);
  TreeResultsWindow* window = run(Options());
  QVERIFY(window != nullptr);
  // A fixed size, in which the 30 rows fit without scrolling.
  window->resize(900, 600);
  auto* view = child<TreeView>(window, "treeView");
  QTRY_VERIFY(view->viewport()->height() > 100);
  view->fitAll();
  // The whole tree in the view: every leaf drawn, no scrolling.
  view->repaint();
  QCOMPARE(view->verticalScrollBar()->maximum(), 0);
  const double fitted = view->pitch();
  child<QPushButton>(window, "zoomInButton")->click();
  QVERIFY(view->pitch() > fitted);
  QVERIFY(view->verticalScrollBar()->maximum() > 0);
  child<QPushButton>(window, "zoomOutButton")->click();
  // One step out must undo one step in; the tolerance allows for rounding in the two steps.
  QVERIFY(std::abs(view->pitch() - fitted) < 1e-9);
  // Far more steps than are needed, to show that zooming in stops at the largest pitch.
  for (int k = 0; k < 40; ++k) view->zoomIn();
  QCOMPARE(view->pitch(), view->largestPitch());
  // Only the rows shown are drawn.
  view->repaint();
  const int shownRows = static_cast<int>(view->lastDrawn().labels.size());
  // Some of the 30 leaves, but not all: at this zoom the view is to paint only the rows it shows.
  QVERIFY(shownRows > 0 && shownRows < 30);
  QTest::keyClick(view, Qt::Key_End);
  view->repaint();
  // Rows count from 0, so 29 is the last of 30. After End it has to be the last label painted.
  QCOMPARE(view->lastDrawn().labels.back().node, window->displayTree().leafAtRow(29));
  QTest::keyClick(view, Qt::Key_0);
  QCOMPARE(view->pitch(), fitted);
  // "+" with the Shift many keyboards need for it is still the rows' zoom; Ctrl+Right widens.
  QTest::keyClick(view, Qt::Key_Plus, Qt::ShiftModifier);
  QVERIFY(view->pitch() > fitted);
  // Checks that the two zooms are separate: "+" changes the height of the rows and leaves the
  // width factor at 1.
  QCOMPARE(view->widthFactor(), 1.0);
  QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
  QVERIFY(view->widthFactor() > 1.0);
  QVERIFY(view->horizontalScrollBar()->maximum() > 0);
}

void TestTreeWindow::savedFiguresHoldTheWholeTree_data() {
  QTest::addColumn<int>("format");  // 0 PNG, 1 SVG
  QTest::addColumn<QSize>("size");
  // An empty QSize is invalid, which the case takes as the sign to leave the proposed size in the
  // dialog.
  QTest::newRow("PNG, the proposed size") << 0 << QSize();
  QTest::newRow("PNG, small and wide") << 0 << QSize(900, 500);
  QTest::newRow("SVG, tall") << 1 << QSize(1000, 2400);
}

void TestTreeWindow::savedFiguresHoldTheWholeTree() {
  QFETCH(int, format);
  QFETCH(QSize, size);
  openCopy(structured);
  Options options;
  options.replicates = "20";
  TreeResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  // Scrolled and zoomed: the figure holds the whole tree all the same.
  auto* view = child<TreeView>(window, "treeView");
  view->setZoom(view->largestPitch(), 3.0);
  QSize proposed;
  // Queued before the button is clicked, because the export dialog is modal and the click does not
  // return until it is closed. If another window is active the function leaves, proposed stays
  // invalid, and the comparison after the click fails.
  QTimer::singleShot(0, this, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != "figureExportDialog") return;
    // Read before the fields are changed, since it is the dialog's own proposal that is checked
    // later.
    proposed = QSize(child<QSpinBox>(modal, "widthBox")->value(), child<QSpinBox>(modal, "heightBox")->value());
    if (size.isValid()) {
      child<QSpinBox>(modal, "widthBox")->setValue(size.width());
      child<QSpinBox>(modal, "heightBox")->setValue(size.height());
    }
    child<QComboBox>(modal, "formatList")->setCurrentIndex(format);
    child<QPushButton>(modal, "okButton")->click();
  });
  const QString path = m_directory->filePath(format == 0 ? "tree.png" : "tree.svg");
  FileDialog::queuePath(path);
  child<QPushButton>(window, "saveFigureButton")->click();
  // 30 rows of 18 and 240 more make 780, which is below the least height of 900, so 1600 by 900 is
  // expected.
  QCOMPARE(proposed, QSize(1600, 30 * 18 + 240 < 900 ? 900 : 30 * 18 + 240));
  const QSize asked = size.isValid() ? size : proposed;
  QImage image;
  if (format == 0) {
    image = QImage(path);
  } else {
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), asked);
    // The SVG is painted onto a white image of the asked size, so that the colour check below
    // works on pixels for both formats.
    image = QImage(asked, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
  }
  QCOMPARE(image.size(), asked);
  // Every leaf's marker in its population's colour, in rows from the top of the tree to its bottom.
  TreeDrawing::Drawn drawn;
  // The saved file tells nothing about where its labels are. Painting the same figure again at the
  // same size yields their boxes; the title is passed along to keep the layout the same.
  QImage again(asked, QImage::Format_RGB32);
  {
    QPainter painter(&again);
    window->drawing().paintFigure(painter, QSizeF(asked), window->figureTitle(), QString(), &drawn);
  }
  QCOMPARE(static_cast<int>(drawn.labels.size()), 30);
  for (const TreeDrawing::Text& label : drawn.labels) {
    const QColor colour = window->drawing().leaves()[static_cast<std::size_t>(label.node)].looks.constFirst().colour;
    bool found = false;
    const int y = static_cast<int>(label.box.center().y());
    // Looks along the label's middle height in the 14 pixels left of it, where the marker stands,
    // and stops at the image's edge.
    for (int x = std::max(0, static_cast<int>(label.box.left()) - 14); x < static_cast<int>(label.box.left()); ++x) {
      const QColor seen = image.pixelColor(x, y);
      // Each colour channel may be off by less than 40, which allows for smoothed edges and for
      // the rendering of the SVG.
      found = found || (std::abs(seen.red() - colour.red()) < 40 && std::abs(seen.green() - colour.green()) < 40 &&
                        std::abs(seen.blue() - colour.blue()) < 40);
    }
    QVERIFY2(found, qPrintable(label.text));
  }
}

void TestTreeWindow::cancelStopsARun() {
  openCopy(structured);
  AnalysisDialog* dialog = openDialog();
  Options options;
  options.replicates = "1000000";  // more than would end within the test: only Cancel ends them
  fill(dialog, options);
  child<QPushButton>(dialog, "okButton")->click();
  auto* stage = child<QLabel>(dialog, "stageLabel");
  // Waits for the bootstrap to begin, so that the cancel meets a run at work and not one about to
  // start.
  QTRY_VERIFY_WITH_TIMEOUT(stage->text().startsWith("Bootstrap"), 30000);
  QVERIFY(child<QProgressBar>(dialog, "progressBar")->isVisible());
  QVERIFY(!child<QComboBox>(dialog, "methodList")->isEnabled());
  child<QPushButton>(dialog, "cancelButton")->click();
  // While a run is going, Cancel ends the run and leaves the dialog open.
  QVERIFY(dialog->isVisible());
  // The run stops at some point after the click and not within it, so the text is waited for.
  QTRY_COMPARE_WITH_TIMEOUT(stage->text(), QString("Cancelled."), 10000);
  QVERIFY(child<QComboBox>(dialog, "methodList")->isEnabled());
  // The fields of neighbour joining stay as the method has them.
  QVERIFY(!child<QLineEdit>(dialog, "outgroupField")->isEnabled());
  QCOMPARE(velmora::testing::resultsWindow(m_window.get(), "treeResultsWindow"), nullptr);
  QCOMPARE(messageTexts(), QStringList());

  // Shows that the dialog can run again after a cancel, and that it is deleted once a run has
  // succeeded.
  QPointer<AnalysisDialog> again = dialog;
  child<QLineEdit>(dialog, "replicatesField")->setText("5");
  QVERIFY(runDialog(dialog) != nullptr);
  QTRY_VERIFY(again.isNull());
}

void TestTreeWindow::theDialogIsReachedFromTheKeyboard() {
  openCopy(structured);
  AnalysisDialog* dialog = openDialog();
  auto* method = child<QComboBox>(dialog, "methodList");
  // Neighbour joining enables the outgroup and negative lengths, which the list of controls below
  // includes; disabled fields are passed over by Tab.
  method->setCurrentIndex(method->findData("nj"));
  // Key presses move the focus only in an active window, so its activation is requested and waited
  // for.
  dialog->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
  const QStringList controls = {"dataFileField", "levelsList",     "missingDataField", "leavesList",
                                "measureList",   "methodList",     "outgroupField",    "negativeList",
                                "replicatesField", "seedField",    "okButton",         "cancelButton",
                                "helpButton"};
  QWidget* first = QApplication::focusWidget();
  QCOMPARE(first->objectName(), QString("levelsList"));
  QStringList reached{first->objectName()};
  // Ends when the focus is back at the first control. The limit on the count stops the loop if Tab
  // gets caught in a circle that leaves out the first one.
  for (QWidget* next = afterKey(Qt::Key_Tab); next != first && reached.size() <= controls.size();
       next = afterKey(Qt::Key_Tab)) {
    reached << next->objectName();
  }
  // Both lists are sorted, so the case demands that every control is reached once but leaves the
  // Tab order open.
  QStringList sorted = reached, wanted = controls;
  sorted.sort();
  wanted.sort();
  QCOMPARE(sorted, wanted);

  int labelled = 0;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    // Labels without "&" have no Alt key and are passed over.
    const qsizetype amp = label->text().indexOf('&');
    if (amp < 0) continue;
    ++labelled;
    QWidget* buddy = label->buddy();
    QVERIFY2(buddy != nullptr, qPrintable(label->text()));
    if (!buddy->isEnabled()) {
      --labelled;  // the fields of populations, with individuals chosen
      continue;
    }
    // The focus is first moved away from the field, since otherwise a key without effect could
    // pass where the field already had it.
    child<QPushButton>(dialog, "okButton")->setFocus();
    // The letter after "&" is the Alt key. Qt's codes for the letter keys are those of the capital
    // letters, hence the conversion to upper case.
    const QChar key = label->text().at(amp + 1).toUpper();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
    QVERIFY2(QApplication::focusWidget() == buddy, qPrintable(label->text()));
    QString name = label->text();
    name.remove('&');
    // The accessible name must be the label's text without the "&" and without its last character.
    name.chop(1);
    QCOMPARE(buddy->accessibleName(), name);
  }
  // The 13 controls less the three buttons.
  QCOMPARE(labelled, 10);
}

void TestTreeWindow::theWindowIsReachedFromTheKeyboard() {
  openCopy(structured);
  TreeResultsWindow* window = run(Options());
  QVERIFY(window != nullptr);
  window->activateWindow();
  window->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
  auto* view = child<TreeView>(window, "treeView");
  auto* tabs = child<QTabWidget>(window, "pages");
  QCOMPARE(QApplication::focusWidget(), view);
  // Tab leaves the drawing (which keeps only its own keys) for the legend
  // and the buttons, and comes round through the tabs and the zoom to it again.
  const QList<QWidget*> cycle = {view,
                                 child<QListWidget>(window, "legendList"),
                                 child<QPushButton>(window, "copyButton"),
                                 child<QPushButton>(window, "saveTreeButton"),
                                 child<QPushButton>(window, "saveFigureButton"),
                                 child<QPushButton>(window, "helpButton"),
                                 child<QPushButton>(window, "closeButton"),
                                 tabs->tabBar(),
                                 child<QPushButton>(window, "zoomInButton"),
                                 child<QPushButton>(window, "zoomOutButton"),
                                 child<QPushButton>(window, "fitButton"),
                                 view};
  // Starts at 1 because the view already has the focus. The view also ends the list, so the last
  // step proves that the round is closed.
  for (qsizetype k = 1; k < cycle.size(); ++k) {
    QWidget* reached = afterKey(Qt::Key_Tab);
    QVERIFY2(reached == cycle[k], qPrintable(QString("step %1: %2").arg(k).arg(reached->objectName())));
  }
  // Its own keys zoom.
  const double pitch = view->pitch();
  QTest::keyClick(view, Qt::Key_Plus);
  QVERIFY(view->pitch() > pitch);
  QTest::keyClick(view, Qt::Key_Minus);
  QVERIFY(std::abs(view->pitch() - pitch) < 1e-9);
  // The Alt keys: the tabs, the zoom, and the buttons (Alt+T asks where to save the tree, Alt+C copies it).
  QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
  QCOMPARE(tabs->currentIndex(), 1);
  QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
  QCOMPARE(tabs->currentIndex(), 0);
  QTest::keyClick(window, Qt::Key_I, Qt::AltModifier);
  // An Alt key works a push button through an animated click, which takes effect a moment later;
  // hence the wait here and after the later button keys, while the tabs change at once.
  QTRY_VERIFY(view->pitch() > pitch);
  QTest::keyClick(window, Qt::Key_G, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), child<QListWidget>(window, "legendList"));
  // Clears earlier requests, so that the one counted below comes from Alt+T.
  FileDialog::clearTestState();
  QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
  QTRY_COMPARE(FileDialog::requests().size(), 1);
  QApplication::clipboard()->clear();
  QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
  QTRY_VERIFY(QApplication::clipboard()->text().endsWith(";\n"));
  // Named for a screen reader.
  for (QWidget* named : {static_cast<QWidget*>(view), static_cast<QWidget*>(child<QListWidget>(window, "legendList")),
                         static_cast<QWidget*>(child<QPlainTextEdit>(window, "reportText"))}) {
    QVERIFY2(!accessibleNameOf(named).isEmpty(), qPrintable(named->objectName()));
  }
  QVERIFY(view->accessibleDescription().startsWith("UPGMA of 30 individuals"));
}

void TestTreeWindow::helpOpensTheTreeTopic() {
  QStringList keywords;
  // The recorder takes down the keyword of each help request. It holds a reference to the local
  // list, so the previous recorder is put back before this function ends.
  const auto previous = velmora::ui::HelpViewer::setRequestRecorder(
      [&](const QString&, const QString& keyword) { keywords << keyword; });
  openCopy(structured);
  AnalysisDialog* dialog = openDialog();
  child<QPushButton>(dialog, "helpButton")->click();
  TreeResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  child<QPushButton>(window, "helpButton")->click();
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  // Two entries, one from the dialog's Help button and one from the window's: both must lead to
  // the same topic.
  QCOMPARE(keywords, QStringList({velmora::ui::treeWindowKeyword, velmora::ui::treeWindowKeyword}));
  QPointer<ResultsWindow> closing = window;
  child<QAction>(window, "closeAction")->trigger();
  // The closed window is deleted through the event queue; sending the deferred deletions by hand
  // does it now, so that the pointer can be checked at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(closing.isNull());
}

QTEST_MAIN(TestTreeWindow)
#include "test_tree_window.moc"
