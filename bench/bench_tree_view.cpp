// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the Tree window's drawing answers with thousands of leaves: a
// random tree of N leaves (joined at random, or a caterpillar, the deepest
// a tree can be) in the window's view at 1100 x 700 on the offscreen
// platform. Prints the milliseconds of laying it out, of a paint of the
// whole tree fitted into the view, of rows of labels at the top and the
// bottom, of each zoom step and scroll step, of finding the node under the
// pointer, and of the whole tree as a figure of 1600 x 10000 pixels.
//
//   QT_QPA_PLATFORM=offscreen velmora-bench-tree-view [N ...]   (default 5000 32767)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <random>
#include <vector>

#include "analysis/trees/tree.h"
#include "ui/charts/point_looks.h"
#include "ui/charts/display_tree.h"
#include "ui/charts/tree_drawing.h"
#include "ui/charts/tree_view.h"

namespace {

using velmora::trees::Tree;

// Returns a tree of `leaves` leaves joined two at a time at random (or,
// `caterpillar`, each to all before it), its heights growing; `rooted`
// false leaves a basal trichotomy as neighbour joining does.
Tree randomTree(int32_t leaves, bool caterpillar, bool rooted, std::mt19937_64& random) {
  Tree tree;
  tree.leafCount = leaves;
  tree.nodes.resize(static_cast<std::size_t>(leaves));
  std::vector<int32_t> open(static_cast<std::size_t>(leaves));
  for (int32_t k = 0; k < leaves; ++k) open[static_cast<std::size_t>(k)] = k;
  std::exponential_distribution<double> step(50.0);
  const std::size_t last = rooted ? 1 : 3;
  while (open.size() > last) {
    const bool third = !rooted && open.size() == 3;
    std::vector<int32_t> joined;
    for (int part = 0; part < (third ? 3 : 2); ++part) {
      const std::size_t at = caterpillar ? 0 : std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random);
      joined.push_back(open[at]);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const int32_t node = static_cast<int32_t>(tree.nodes.size());
    tree.nodes.emplace_back();
    double height = 0;
    for (int32_t child : joined) height = std::max(height, tree.nodes[static_cast<std::size_t>(child)].height);
    height += step(random);
    tree.nodes.back().height = height;
    tree.nodes.back().support = std::uniform_int_distribution<int>(0, 100)(random);
    for (int32_t child : joined) {
      tree.nodes[static_cast<std::size_t>(child)].parent = node;
      tree.nodes[static_cast<std::size_t>(child)].branchLength = height - tree.nodes[static_cast<std::size_t>(child)].height;
      tree.nodes[static_cast<std::size_t>(node)].children.push_back(child);
    }
    open.insert(open.begin(), node);
    if (third) break;
  }
  tree.root = open.front();
  tree.rooted = rooted;
  tree.nodes[static_cast<std::size_t>(tree.root)].support = -1;
  velmora::trees::orderChildren(tree);
  return tree;
}

// Returns the milliseconds of `work` done `times` times, per time.
template <class Work>
double millisecondsOf(int times, Work work) {
  QElapsedTimer timer;
  timer.start();
  for (int k = 0; k < times; ++k) work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6 / times;
}

void measure(int32_t leaves, bool caterpillar, bool upgma) {
  std::mt19937_64 random(7);
  const Tree tree = randomTree(leaves, caterpillar, upgma, random);
  std::vector<velmora::ui::TreeDrawing::Leaf> labels;
  for (int32_t k = 0; k < leaves; ++k) {
    labels.push_back({QStringLiteral("r%1").arg(k + 1), {velmora::ui::pointLook(k % 45)}});
  }
  QElapsedTimer timer;
  timer.start();
  const velmora::ui::DisplayTree display(tree, upgma);
  const velmora::ui::TreeDrawing drawing(display, std::move(labels), {},
                                         upgma ? velmora::ui::TreeDrawing::Scale::height
                                               : velmora::ui::TreeDrawing::Scale::length,
                                         QStringLiteral("Height"));
  const double layout = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  velmora::ui::TreeView view(drawing, [](int32_t) { return QString(); });
  view.resize(1100, 700);
  view.show();
  QApplication::processEvents();
  auto paint = [&] { view.viewport()->repaint(); };

  view.fitAll();
  const double fitted = millisecondsOf(10, paint);
  view.setZoom(view.largestPitch() / 3.0, 1.0);
  view.verticalScrollBar()->setValue(0);
  const double top = millisecondsOf(10, paint);
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  const double bottom = millisecondsOf(10, paint);
  // Zoom steps from the whole tree to large print and back, each repainted.
  int steps = 0;
  const double zoom = millisecondsOf(1, [&] {
    view.fitAll();
    while (view.pitch() < view.largestPitch()) {
      view.zoomIn();
      paint();
      ++steps;
    }
    while (view.pitch() > view.fittingPitch() + 1e-9) {
      view.zoomOut();
      paint();
      ++steps;
    }
  }) / std::max(1, steps);
  view.setZoom(view.largestPitch() / 3.0, 1.0);
  int scrolls = 0;
  const double scroll = millisecondsOf(1, [&] {
    for (int value = 0; value < view.verticalScrollBar()->maximum() && scrolls < 400;
         value += view.verticalScrollBar()->maximum() / 400 + 1, ++scrolls) {
      view.verticalScrollBar()->setValue(value);
      paint();
    }
  }) / std::max(1, scrolls);
  const double pointer = millisecondsOf(1000, [&] { (void)view.nodeAt(QPoint(500, 300)); });
  QImage figure(1600, 10000, QImage::Format_RGB32);
  const double whole = millisecondsOf(1, [&] {
    QPainter painter(&figure);
    drawing.paintFigure(painter, figure.size(), QStringLiteral("title"), QString());
  });
  std::printf("%6d leaves, %-11s %-5s  lay out %7.1f  fit %6.2f  rows top %6.2f  bottom %6.2f  zoom step %6.2f  "
              "scroll step %6.2f  pointer %6.3f  figure %7.1f ms\n",
              leaves, caterpillar ? "caterpillar" : "random", upgma ? "UPGMA" : "NJ", layout, fitted, top, bottom, zoom,
              scroll, pointer, whole);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<int32_t> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
  if (sizes.empty()) sizes = {5000, 32767};
  for (int32_t leaves : sizes) {
    measure(leaves, false, true);
    measure(leaves, false, false);
    measure(leaves, true, true);
  }
  return 0;
}
