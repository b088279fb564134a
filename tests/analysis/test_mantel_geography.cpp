// SPDX-License-Identifier: GPL-3.0-or-later
// The places of a Mantel test: great-circle distances against distances
// worked by hand, planar and logarithmic distances, and the coordinates
// file with its faults and its matching to the populations or individuals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/mantel/coordinates.h"
#include "analysis/mantel/great_circle.h"
#include "base/file_error.h"
#include "mantel_test_support.h"
#include "support/error_of.h"

namespace velmora::mantel {
namespace {

using testing::populations;

// Built from the same earthRadiusKm as the function under test, so the cases that use it check the
// geometry and not the radius. The city pairs below carry plain kilometres and so check the radius
// too.
constexpr double oneDegreeKm = 2.0 * std::numbers::pi * earthRadiusKm / 360.0;  // 111.19508 km

TEST(GreatCircle, DistancesWorkedByHand) {
  struct Case {
    const char* name;
    // Latitude comes first, then longitude, both in decimal degrees with south and west negative.
    Point a, b;
    double km;
    // In kilometres, and set per case because rounding does not hurt equally everywhere. Near
    // antipodes the haversine approaches 1, where the arc sine is so steep that an error of 1e-16
    // moves the result by about 1e-4 km; that case is therefore allowed a metre.
    double tolerance;
  } cases[] = {
      {"one degree along the equator", {0, 0}, {0, 1}, oneDegreeKm, 1e-9},
      {"one degree along a meridian", {45, 7}, {46, 7}, oneDegreeKm, 1e-9},
      {"across the antimeridian", {0, 179.5}, {0, -179.5}, oneDegreeKm, 1e-9},
      {"a quarter of the equator", {0, 0}, {0, 90}, std::numbers::pi * earthRadiusKm / 2.0, 1e-8},
      {"pole to equator", {90, 0}, {0, 123}, std::numbers::pi * earthRadiusKm / 2.0, 1e-8},
      {"one degree of longitude at 60 N: 2R asin(cos 60 sin 0.5)", {60, 10}, {60, 11},
       2.0 * earthRadiusKm * std::asin(0.5 * std::sin(0.5 * std::numbers::pi / 180.0)), 1e-9},
      {"antipodes", {10, 20}, {-10, -160}, std::numbers::pi * earthRadiusKm, 1e-3},
      {"the same place", {48.8566, 2.3522}, {48.8566, 2.3522}, 0.0, 0.0},
      // City pairs: the haversine worked on a calculator, to the metre.
      {"Paris - London", {48.8566, 2.3522}, {51.5074, -0.1278}, 343.556535, 1e-3},
      {"New York - Los Angeles", {40.7128, -74.0060}, {34.0522, -118.2437}, 3935.751691, 1e-3},
      {"Sydney - Santiago", {-33.8688, 151.2093}, {-33.4489, -70.6693}, 11346.730794, 1e-3},
      {"Cape Town - Oslo", {-33.9249, 18.4241}, {59.9139, 10.7522}, 10458.190975, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(greatCircleKm(c.a, c.b), c.km, c.tolerance);
    // The distance must not depend on which point is given first.
    EXPECT_NEAR(greatCircleKm(c.b, c.a), c.km, c.tolerance);
  }
  // A metre apart stays a metre.
  EXPECT_NEAR(greatCircleKm({45, 7}, {45 + 0.001 / oneDegreeKm, 7}), 0.001, 1e-12);
}

// Checks the three geographies on three places, then the one input the logarithm cannot take.
TEST(GeographicDistances, KilometresTheirLogarithmAndThePlane) {
  const MantelItems items = populations({1, 2, 3});
  // Places 0 and 1 lie a degree apart on the equator and 1 and 2 a degree apart on a meridian, so
  // both pairs must give oneDegreeKm; 0 and 2 differ in both coordinates.
  const std::vector<Point> places = {{0, 0}, {0, 1}, {1, 1}};
  const PairMatrix km = geographicDistances(places, Geography::km, items, AnalysisControl{});
  ASSERT_EQ(km.pairCount(), 3u);
  EXPECT_NEAR(km.at(0, 1), oneDegreeKm, 1e-9);
  EXPECT_NEAR(km.at(1, 2), oneDegreeKm, 1e-9);
  EXPECT_NEAR(km.at(0, 2), greatCircleKm({0, 0}, {1, 1}), 1e-12);
  const PairMatrix logKm = geographicDistances(places, Geography::logKm, items, AnalysisControl{});
  // Element by element, so the logarithms must also keep the order of the pairs.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(logKm.values()[k], std::log(km.values()[k]));
  const PairMatrix planar = geographicDistances({{0, 0}, {3, 4}, {3, 0}}, Geography::planar, items, AnalysisControl{});
  // The values run in the order 0-1, 0-2, 1-2: the hypotenuse 5, then the sides 3 and 4. Their
  // squares and roots are exact in a double, so plain equality will do.
  EXPECT_EQ(planar.values(), (std::vector<double>{5.0, 3.0, 4.0}));

  // ln(0) is refused naming the first pair, with the advice.
  const MantelItems named = populations({2, 5, 7, 9}, {{5, "Ridge"}, {9, "Creek"}});
  try {
    // The second and fourth places coincide. The message must translate those positions into the
    // populations' own numbers and names, 5 (Ridge) and 9 (Creek).
    geographicDistances({{1, 1}, {2, 2}, {3, 3}, {2, 2}}, Geography::logKm, named, AnalysisControl{});
    ADD_FAILURE() << "not refused";
  } catch (const AnalysisRefused& refused) {
    EXPECT_EQ(std::string(refused.what()),
              "populations 5 (Ridge) and 9 (Creek) are 0 km apart, and ln(0) is undefined; use --geographic km for "
              "distances that may be 0");
  }
}

// Shows what the header may look like: any column order, any letter case, commas or semicolons,
// extra columns, blank lines and either line ending. The key column found in the header decides
// which kind of row the file holds.
TEST(CoordinatesFile, HeadersSeparatorsAndColumnsInAnyOrder) {
  struct Case {
    const char* name;
    std::string text;
    bool planar;
    CoordinateKey key;
    // The second row is the telling one, since reaching it means that separators, quotes and blank
    // lines before it were stepped over correctly.
    Point second;  // the place of the second row
  } cases[] = {
      {"populations", "population,latitude,longitude\r\n1,45.5,7.25\r\n2,-12,+130.5\r\n", false,
       CoordinateKey::population, {-12, 130.5}},
      {"names, semicolons, other columns", "site;Longitude;population_name;LATITUDE\n;1;North;2\nx;-3.5;\"South, low\";4e1\n",
       false, CoordinateKey::populationName, {40, -3.5}},
      {"records with a blank row", "record,latitude,longitude\n\n7,1,2\n\n9,90,-180\n", false, CoordinateKey::record,
       {90, -180}},
      {"planar", "population,x,y\n1,1000,2000\n2,-5e3,300\n", true, CoordinateKey::population, {-5000, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CoordinatesFile file = parseCoordinatesFile(c.text, "c.csv", c.planar);
    EXPECT_EQ(file.key, c.key);
    ASSERT_EQ(file.rows.size(), 2u);
    // `first` is the latitude or x and `second` the longitude or y, whatever the order in the
    // file: the semicolon case lists Longitude first, and its -3.5 still lands in `second`.
    EXPECT_EQ(file.rows[1].point.first, c.second.first);
    EXPECT_EQ(file.rows[1].point.second, c.second.second);
  }
  // A separator inside quotes belongs to the name, and the quotes themselves are removed.
  EXPECT_EQ(parseCoordinatesFile("population_name,latitude,longitude\nx,1,1\n\"South, low\",2,2\n", "c", false).rows[1].name,
            "South, low");
}

// Compares whole messages, as the row and column in them are what the user goes by. Rows count
// from 1 with the header as row 1, and blank lines count too: the second record 4 follows an empty
// line and is reported in row 4.
TEST(CoordinatesFile, FaultsNameTheirRowAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    // Decides which pair of columns the header must have, x and y or latitude and longitude; the
    // other pair is refused with a hint about the option.
    bool planar;
    std::string message;
  } cases[] = {
      {"empty", "", false, "c.csv: the file is empty; it needs a header and a row per population or individual"},
      {"no key column", "site,latitude,longitude\n", false,
       "c.csv: row 1: the header names no column of population (running number), population_name or record; the "
       "header must name one"},
      {"two key columns", "population,record,latitude,longitude\n", false,
       "c.csv: row 1: the header names more than one column of population (running number), population_name or "
       "record; the header must name one"},
      {"x and y without planar", "population,x,y\n1,2,3\n", false,
       "c.csv: row 1: the header has no latitude column; x and y columns are read with --geographic planar"},
      {"degrees with planar", "population,latitude,longitude\n", true,
       "c.csv: row 1: the header has no x column; latitude and longitude are read without --geographic planar"},
      {"no longitude", "population,latitude\n", false,
       "c.csv: row 1: the header has no longitude column; it needs latitude and longitude columns"},
      {"a column twice", "population,latitude,Latitude,longitude\n", false,
       "c.csv: row 1, column 3: the header names column \"latitude\" twice"},
      {"decimal comma", "population;latitude;longitude\n1;45,5;7\n", false,
       "c.csv: row 2, column 2: the latitude \"45,5\" is not a number (decimals take a point: 45.25)"},
      {"empty longitude", "population,latitude,longitude\n1,45,\n", false,
       "c.csv: row 2, column 3: the longitude \"\" is not a number (decimals take a point: 45.25)"},
      {"latitude beyond the pole", "population,latitude,longitude\n1,45,7\n2,90.5,7\n", false,
       "c.csv: row 3, column 2: the latitude 90.5 is outside -90 to 90 (decimal degrees)"},
      {"longitude beyond 180", "population,latitude,longitude\n1,45,-180.01\n", false,
       "c.csv: row 2, column 3: the longitude -180.01 is outside -180 to 180 (decimal degrees)"},
      {"not a population number", "population,latitude,longitude\n0,1,1\n", false,
       "c.csv: row 2, column 1: the population \"0\" is not a whole number from 1"},
      {"a population twice", "population,latitude,longitude\n1,1,1\n2,2,2\n1,3,3\n", false,
       "c.csv: row 4, column 1: population 1 has a row already (row 2)"},
      {"a record twice", "record,latitude,longitude\n4,1,1\n\n4,3,3\n", false,
       "c.csv: row 4, column 1: record 4 has a row already (row 2)"},
      {"a name twice", "population_name,latitude,longitude\nA,1,1\nA,3,3\n", false,
       "c.csv: row 3, column 1: population \"A\" has a row already (row 2)"},
      {"an empty name", "population_name,latitude,longitude\n,1,1\n", false,
       "c.csv: row 2, column 1: the population name is empty"},
      {"not a number", "population,x,y\n1,1,nan\n", true,
       "c.csv: row 2, column 3: the y \"nan\" is not a number (decimals take a point: 45.25)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The text comes from memory; "c.csv" is just the name the messages start with.
      parseCoordinatesFile(c.text, "c.csv", c.planar);
      ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // A file that cannot be opened ends in the same exception type as a faulty one, so callers need
  // a single handler.
  EXPECT_THROW(readCoordinatesFile("/nonexistent/coordinates.csv", false), FileError);
}

// Returns the message of what placesOf() throws, "" when it does not.
std::string placesFault(const std::string& text, const MantelItems& items) {
  // Needed for the call alone; what is noted before the fault is dropped.
  std::vector<std::string> notes;
  return velmora::testing::errorOf([&] { placesOf(parseCoordinatesFile(text, "c.csv", false), items, notes); });
}

// Matches rows to the populations of the test by number and by name. Surplus rows cost a note, but
// a population without a row, or a name that does not lead to exactly one population, is refused.
TEST(CoordinatesFile, PlacesOfThePopulationsOrIndividualsOfTheTest) {
  // Lake has a name but is not among the populations 1, 3 and 4, so its row further down must be
  // ignored and not taken for an unknown name.
  const MantelItems items = populations({1, 3, 4}, {{1, "North"}, {3, "Ridge"}, {4, "Valley"}, {6, "Lake"}});
  std::vector<std::string> notes;
  // By number, rows for populations without individuals ignored with a note.
  std::vector<Point> places = placesOf(
      parseCoordinatesFile("population,latitude,longitude\n4,4,40\n2,2,20\n1,1,10\n3,3,30\n9,9,9\n", "c.csv", false),
      items, notes);
  // The file lists 4, 2, 1, 3, 9, but the places come back in the order of the items: 1, 3, 4.
  // Hence places[1] is population 3 with longitude 30.
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].first, 1);
  EXPECT_EQ(places[1].second, 30);
  EXPECT_EQ(places[2].first, 4);
  // With the header as row 1, populations 2 and 9 stand in rows 3 and 6.
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Note: c.csv: rows 3 and 6 (2 populations that take no part in the test) are ignored."}));
  // By name.
  notes.clear();
  places = placesOf(parseCoordinatesFile("population_name,latitude,longitude\nValley,4,4\nNorth,1,1\nRidge,3,3\nLake,6,6\n",
                                         "c.csv", false),
                    items, notes);
  EXPECT_EQ(places[2].first, 4);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Note: c.csv: row 5 (1 population that takes no part in the test) is ignored."}));

  EXPECT_EQ(placesFault("population,latitude,longitude\n1,1,1\n4,4,4\n", items),
            "c.csv: there is no row for population 3 (Ridge); every population of the test needs one");
  // These populations were given no names, so there is nothing to match the file's names against.
  EXPECT_EQ(placesFault("population_name,latitude,longitude\nNorth,1,1\n", populations({1, 2})),
            "c.csv: the file names its populations (population_name), and no labels file names the populations; "
            "give it with --labels, or number the populations (population)");
  // Two populations share the name, so the row could mean either; it is refused instead of going
  // to the first.
  EXPECT_EQ(placesFault("population_name,latitude,longitude\nTwin,1,1\n", populations({1, 2}, {{1, "Twin"}, {2, "Twin"}})),
            "c.csv: row 2: the labels file gives the name \"Twin\" to populations 1 and 2; number the populations "
            "(population) instead");
  EXPECT_EQ(placesFault("record,latitude,longitude\n1,1,1\n", items),
            "c.csv: the file lists individuals (record); a test of populations needs a row per population "
            "(population or population_name)");
}

// In a test of individuals a place may come from the individual's own record or from its
// population, so several individuals can share one.
TEST(CoordinatesFile, IndividualsByRecordOrByTheirPopulation) {
  MantelItems items;
  items.level = Level::individual;
  // Each item holds the record number, the population and the name; the third has no name, which
  // the messages below must cope with.
  items.items = {{2, 1, "a"}, {3, 1, "b"}, {5, 2, ""}};
  std::vector<std::string> notes;
  const std::vector<Point> byRecord =
      placesOf(parseCoordinatesFile("record,latitude,longitude\n1,9,9\n2,2,2\n3,3,3\n5,5,5\n", "c.csv", false), items,
               notes);
  // Position 2 holds record 5, so items are found by record number and not by their place in the
  // list.
  EXPECT_EQ(byRecord[2].first, 5);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Note: c.csv: row 2 (1 individual that takes no part in the test) is ignored."}));
  const std::vector<Point> byPopulation =
      placesOf(parseCoordinatesFile("population,latitude,longitude\n1,1,1\n2,2,2\n", "c.csv", false), items, notes);
  EXPECT_EQ(byPopulation[0].first, 1);
  // Individuals 2 and 3 both belong to population 1 and both get its place.
  EXPECT_EQ(byPopulation[1].first, 1);
  EXPECT_EQ(byPopulation[2].first, 2);
  // Individual 5 has no name, so the message leaves out the brackets.
  EXPECT_EQ(placesFault("record,latitude,longitude\n2,1,1\n3,1,1\n", items),
            "c.csv: there is no row for individual 5; every individual of the test needs one");
  // Individuals 2 and 3 both lack a place here; the message names the first and the population
  // whose row is absent.
  EXPECT_EQ(placesFault("population,latitude,longitude\n2,1,1\n", items),
            "c.csv: there is no row for individual 2 (a), whose population 1 has no row; every individual of the "
            "test needs one");
}

}  // namespace
}  // namespace velmora::mantel
