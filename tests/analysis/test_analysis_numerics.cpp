// The numerical pieces under the Euclidean check and the PCoA: the parallel
// triangle product, the tiled Cholesky factorization as a test of
// definiteness, and the check's three solver paths on matrices too large for
// R's figures, against the dense eigenvalues.
#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <cmath>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/linalg/centred_matrices.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/linalg/tiled_cholesky.h"
#include "analysis/linalg/triangle_product.h"

namespace velmora::amova {
namespace {

AnalysisControl control(int threads) {
  AnalysisControl c;
  c.threadCount = threads;
  return c;
}

// Returns a triangle of `size` fingerprints: squared Euclidean distances of
// random points in `dimensions` dimensions, or, when `dimensions` is 0,
// random values (not Euclidean).
DistanceTriangle randomTriangle(int32_t size, int dimensions, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 10.0);
  std::vector<std::vector<double>> points(static_cast<std::size_t>(size), std::vector<double>(dimensions));
  for (auto& point : points) {
    for (double& x : point) x = uniform(random);
  }
  DistanceTriangle triangle(size);
  for (int32_t b = 1; b < size; ++b) {
    for (int32_t a = 0; a < b; ++a) {
      double value = 0.0;
      if (dimensions == 0) {
        value = uniform(random);
      } else {
        for (int d = 0; d < dimensions; ++d) value += (points[b][d] - points[a][d]) * (points[b][d] - points[a][d]);
      }
      triangle.row(b)[a] = static_cast<float>(value);
    }
  }
  return triangle;
}

TEST(TriangleProduct, EqualsTheSumsAndIsTheSameOnAnyThreadCount) {
  for (int32_t size : {1, 2, 7, 3000}) {
    SCOPED_TRACE(size);
    const DistanceTriangle triangle = randomTriangle(size, 0, 3);
    std::vector<double> x(static_cast<std::size_t>(size));
    for (int32_t i = 0; i < size; ++i) x[i] = std::sin(0.37 * i) + 0.25;
    std::vector<double> naive(static_cast<std::size_t>(size), 0.0);
    for (int32_t a = 0; a < size; ++a) {
      for (int32_t b = 0; b < size; ++b) naive[a] += static_cast<double>(triangle.at(a, b)) * x[b];
    }
    const AnalysisControl one = control(1);
    std::vector<double> first(static_cast<std::size_t>(size));
    TriangleProduct<float>(triangle.row(0), size, one).apply(x.data(), first.data());
    for (int32_t a = 0; a < size; ++a) EXPECT_NEAR(first[a], naive[a], 1e-12 * std::fabs(naive[a]) + 1e-12);
    for (int threads : {3, 16}) {
      const AnalysisControl many = control(threads);
      std::vector<double> again(static_cast<std::size_t>(size));
      TriangleProduct<float>(triangle.row(0), size, many).apply(x.data(), again.data());
      EXPECT_EQ(again, first) << threads << " threads";
    }
  }
}

TEST(TiledCholesky, DecidesDefinitenessAroundTheSmallestEigenvalue) {
  // Tiles of 192 rows: 500 rows make three tile rows and every kind of tile.
  const DistanceTriangle triangle = randomTriangle(500, 0, 4);
  const Eigen::MatrixXd centred = centredMatrix(triangle, false, 0.0, control(1));
  const Eigen::VectorXd eigenvalues = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(centred).eigenvalues();
  const double smallest = eigenvalues(0);
  const double margin = 1e-8 * eigenvalues(eigenvalues.size() - 1);
  ASSERT_LT(smallest, -1.0);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    Eigen::MatrixXd below = centredMatrix(triangle, false, smallest - margin, control(threads));
    EXPECT_TRUE(choleskySucceeds(below, control(threads)));
    Eigen::MatrixXd above = centredMatrix(triangle, false, smallest + margin, control(threads));
    EXPECT_FALSE(choleskySucceeds(above, control(threads)));
  }
}

struct CheckCase {
  const char* name;
  int dimensions;  // 0: not Euclidean
};

TEST(EuclideanCheck, PathsAgreeWithTheDenseEigenvalues) {
  const std::vector<CheckCase> cases = {{"not Euclidean", 0}, {"Euclidean, rank 3", 3}};
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 400 fingerprints, and limits lowered so that each path takes them: the
    // paths are the same code at every size, and the sanitizer build stays quick.
    const DistanceTriangle triangle = randomTriangle(400, c.dimensions, 5);
    EuclideanSettings dense;
    dense.denseLimit = 2000;
    const EuclideanCheck exact = checkEuclidean(triangle, control(4), dense);
    ASSERT_EQ(exact.method, EigenMethod::dense);
    EXPECT_EQ(exact.verdict, c.dimensions == 0 ? EuclideanVerdict::notEuclidean : EuclideanVerdict::euclidean);

    EuclideanSettings factorization;
    factorization.denseLimit = 100;
    factorization.needSmallest = true;
    const EuclideanCheck factored = checkEuclidean(triangle, control(4), factorization);
    EXPECT_EQ(factored.method, EigenMethod::factorization);
    EXPECT_EQ(factored.verdict, exact.verdict);
    EXPECT_TRUE(factored.exact);
    EXPECT_NEAR(factored.largest, exact.largest, 1e-10 * exact.largest);
    EXPECT_NEAR(factored.smallest, exact.smallest, 1e-9 * exact.largest);

    EuclideanSettings iterative;
    iterative.denseLimit = 100;
    iterative.exactLimit = 200;
    const EuclideanCheck estimated = checkEuclidean(triangle, control(4), iterative);
    EXPECT_EQ(estimated.method, EigenMethod::iterative);
    EXPECT_FALSE(estimated.exact);
    EXPECT_GE(estimated.smallest, exact.smallest - 1e-9 * exact.largest);
    EXPECT_EQ(estimated.verdict, c.dimensions == 0 ? EuclideanVerdict::notEuclidean : EuclideanVerdict::undecided);
    EXPECT_NE(euclideanNote(estimated).find(c.dimensions == 0 ? "at most" : "not decided"), std::string::npos)
        << euclideanNote(estimated);
  }
}

TEST(EuclideanCheck, TheFactorizationReportsItsTiles) {
  // The factorization is the longest silent part of the check without its
  // own progress: each one must count up to all its tiles.
  struct Report {
    std::string stage;
    int64_t done;
    int64_t total;
  };
  for (int dimensions : {0, 3}) {
    SCOPED_TRACE(dimensions);
    const DistanceTriangle triangle = randomTriangle(400, dimensions, 5);
    std::vector<Report> reports;
    AnalysisControl c = control(4);
    c.progress = [&](const std::string& stage, int64_t done, int64_t total) {
      reports.push_back({stage, done, total});
    };
    EuclideanSettings factorization;
    factorization.denseLimit = 100;
    const EuclideanCheck check = checkEuclidean(triangle, c, factorization);
    ASSERT_EQ(check.method, EigenMethod::factorization);
    std::vector<Report> tiles;
    for (const Report& report : reports)
      if (report.stage == "checking the distances" && report.total > 0) tiles.push_back(report);
    ASSERT_GE(tiles.size(), 2u);
    EXPECT_EQ(tiles.front().total, choleskyTileCount(400));
    EXPECT_EQ(tiles.front().done, 0);
    for (std::size_t i = 1; i < tiles.size(); ++i) {
      if (tiles[i].done != 0) {
        EXPECT_GE(tiles[i].done, tiles[i - 1].done);
      }
    }
    // Euclidean distances factor whole; others may stop at the first pivot that fails.
    if (dimensions > 0) {
      EXPECT_EQ(tiles.back().done, tiles.back().total);
    }
  }
  // 192 rows to a tile: 400 rows make tile rows of 1, 3 and 6 tiles.
  EXPECT_EQ(choleskyTileCount(400), 10);
  EXPECT_EQ(choleskyTileCount(192), 1);
  EXPECT_EQ(choleskyTileCount(0), 0);
}

TEST(EuclideanCheck, StopsWhenAsked) {
  const DistanceTriangle triangle = randomTriangle(1500, 0, 6);
  std::stop_source stop;
  stop.request_stop();
  AnalysisControl c = control(2);
  c.stop = stop.get_token();
  EXPECT_THROW(checkEuclidean(triangle, c), AnalysisCancelled);
}

}  // namespace
}  // namespace velmora::amova
