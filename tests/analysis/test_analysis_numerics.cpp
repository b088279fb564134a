// SPDX-License-Identifier: GPL-3.0-or-later
// The numerical pieces under the Euclidean check and the PCoA: the parallel
// triangle product, the tiled Cholesky factorization as a test of
// definiteness, and the check's three solver paths on matrices too large for
// R's figures, against the dense eigenvalues.
#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <bit>
#include <cmath>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/linalg/centred_matrices.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/linalg/tiled_cholesky.h"
#include "analysis/linalg/triangle_product.h"
#include "prep/distances.h"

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

// Returns the Huff et al. distances of `size` random fingerprints of 200
// markers, each state missing with probability `missingShare`, every pair
// compared on the markers scored in both, as a run with a missing code
// compares them. The same seed gives the same triangle on every platform.
DistanceTriangle missingDataTriangle(int32_t size, double missingShare, uint64_t seed) {
  constexpr int markers = 200;
  constexpr int words = 4;
  std::mt19937_64 random(seed);
  const auto uniform = [&random] { return static_cast<double>(random() >> 11) * 0x1p-53; };
  std::vector<uint64_t> present(static_cast<std::size_t>(size) * words, 0);
  std::vector<uint64_t> scored(present.size(), 0);
  for (std::size_t f = 0; f < static_cast<std::size_t>(size); ++f) {
    for (int k = 0; k < markers; ++k) {
      if (uniform() < missingShare) continue;
      const uint64_t bit = uint64_t{1} << (k % 64);
      scored[f * words + k / 64] |= bit;
      if (uniform() < 0.5) present[f * words + k / 64] |= bit;
    }
  }
  DistanceTriangle triangle(size);
  for (int32_t b = 1; b < size; ++b) {
    for (int32_t a = 0; a < b; ++a) {
      int32_t both = 0;
      int32_t inA = 0;
      int32_t inB = 0;
      for (std::size_t w = 0; w < words; ++w) {
        const std::size_t wa = static_cast<std::size_t>(a) * words + w;
        const std::size_t wb = static_cast<std::size_t>(b) * words + w;
        const uint64_t common = scored[wa] & scored[wb];
        both += std::popcount(present[wa] & present[wb] & common);
        inA += std::popcount(present[wa] & common);
        inB += std::popcount(present[wb] & common);
      }
      triangle.row(b)[a] = distanceFor(DistanceMeasure::huff, both, inA, inB, markers);
    }
  }
  return triangle;
}

// Returns the ratio a note gives after "a ratio of about ", or NaN.
double ratioInNote(const std::string& note) {
  const std::string lead = "a ratio of about ";
  const std::size_t at = note.find(lead);
  return at == std::string::npos ? std::nan("") : std::stod(note.substr(at + lead.size()));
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
  DistanceTriangle triangle;
  bool euclidean;
};

TEST(EuclideanCheck, PathsAgreeWithTheDenseEigenvalues) {
  // 400 fingerprints, and limits lowered so that each path takes them: the
  // paths are the same code at every size, and the sanitizer build stays quick.
  CheckCase cases[] = {{"not Euclidean", randomTriangle(400, 0, 5), false},
                       {"missing data", missingDataTriangle(400, 0.03, 8), false},
                       {"Euclidean, rank 3", randomTriangle(400, 3, 5), true}};
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DistanceTriangle& triangle = c.triangle;
    EuclideanSettings dense;
    dense.denseLimit = 2000;
    const EuclideanCheck exact = checkEuclidean(triangle, control(4), dense);
    ASSERT_EQ(exact.method, EigenMethod::dense);
    EXPECT_EQ(exact.verdict, c.euclidean ? EuclideanVerdict::euclidean : EuclideanVerdict::notEuclidean);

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
    EXPECT_EQ(estimated.products, iterative.iterativeProducts);
    // A Ritz value is never below the smallest eigenvalue, nor above the largest.
    EXPECT_GE(estimated.smallest, exact.smallest - 1e-9 * exact.largest);
    EXPECT_LE(estimated.largest, exact.largest * (1.0 + 1e-9));
    const std::string note = euclideanNote(estimated);
    if (c.euclidean) {
      EXPECT_EQ(estimated.verdict, EuclideanVerdict::noNegativeFound);
      EXPECT_EQ(note, "");
    } else {
      // How close the estimate comes depends on the size (see the next test).
      EXPECT_EQ(estimated.verdict, EuclideanVerdict::notEuclidean);
      EXPECT_NEAR(ratioInNote(note), estimated.ratio(), 0.01 * std::fabs(estimated.ratio())) << note;
    }
  }
}

TEST(EuclideanCheck, AboveTheExactLimitOnlyAProvenNegativePartIsNoted) {
  // 5200 fingerprints take the default path above 5000. The ratios are those
  // of Eigen's dense solver on the same triangles (SelfAdjointEigenSolver of
  // the double-centred matrix, 35 s each, too long for a test).
  struct Case {
    const char* name;
    double missingShare;
    double denseRatio;  // NaN: complete data, Euclidean up to the rounding
  } cases[] = {
      {"3 % missing", 0.03, -0.0095658791},
      {"10 % missing", 0.10, -0.028096502},
      {"complete", 0.0, std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DistanceTriangle triangle = missingDataTriangle(5200, c.missingShare, 20261222);
    const EuclideanCheck check = checkEuclidean(triangle, control(4));
    EXPECT_EQ(check.method, EigenMethod::iterative);
    EXPECT_EQ(check.products, EuclideanSettings().iterativeProducts);
    const std::string note = euclideanNote(check);
    if (std::isnan(c.denseRatio)) {
      EXPECT_EQ(check.verdict, EuclideanVerdict::noNegativeFound);
      EXPECT_EQ(note, "");
      EXPECT_EQ(euclideanNote(check, false), "");
    } else {
      EXPECT_EQ(check.verdict, EuclideanVerdict::notEuclidean);
      EXPECT_NEAR(check.ratio(), c.denseRatio, 0.02 * std::fabs(c.denseRatio));
      EXPECT_NEAR(ratioInNote(note), c.denseRatio, 0.02 * std::fabs(c.denseRatio)) << note;
      EXPECT_EQ(note.rfind("Note: the distances are not Euclidean: the smallest eigenvalue of their double-centred "
                           "matrix is about ",
                           0),
                0u)
          << note;
    }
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
