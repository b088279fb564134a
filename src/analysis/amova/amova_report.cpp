// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/amova/amova_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/report_text.h"

namespace velmora::amova {

namespace {

// Turns a finished AMOVA report into text without computing any statistics. Both formatters take
// their table rows from one helper, so the readable table and the CSV share row names and order,
// while the tests follow in a second table. The readable form narrows its numbers to fit fixed
// columns, whereas the CSV passes each value to csvNumber. Rows are borrowed pointers into the
// report's table, so that table must outlive them.
struct NamedRow {
  const char* name;
  const AmovaRow* row;
};

// Returns the rows of `table` with the names the table shows.
std::vector<NamedRow> rowsOf(const AmovaTable& table) {
  // A two-level table leaves out amongRegions altogether, giving three rows instead of four.
  if (table.threeLevel) {
    return {{"Among regions", &table.amongRegions},
            {"Among populations within regions", &table.amongPopulations},
            {"Within populations", &table.withinPopulations},
            {"Total", &table.total}};
  }
  return {{"Among populations", &table.amongPopulations},
          {"Within populations", &table.withinPopulations},
          {"Total", &table.total}};
}

}  // namespace

std::string formatReport(const AmovaReport& report) {
  std::string text;
  text += "Analysis of molecular variance (AMOVA)\n";
  text += "Distance file: " + report.distancePath + " (" + std::to_string(report.fingerprintCount) +
          (report.fingerprintCount == 1 ? " fingerprint)\n" : " fingerprints)\n");
  text += "Individuals: " + std::to_string(report.individualCount) + " in " + std::to_string(report.populationCount) +
          (report.populationCount == 1 ? " population" : " populations");
  if (report.table.threeLevel) {
    text += " and " + std::to_string(report.regionCount) + " regions";
  }
  text += "\n";
  for (const std::string& line : populationLegend(report.populationNumbers, report.populationNames)) {
    text += line + "\n";
  }
  // An empty correction line means that step was not done, so it leaves no blank line behind.
  if (!report.cloneCorrection.empty()) text += report.cloneCorrection + "\n";
  if (!report.distanceCorrection.empty()) text += report.distanceCorrection + "\n";
  for (const std::string& note : report.notes) text += note + "\n";
  text += "\n";

  // Columns of 80 characters: the longest source, then df and the four
  // numbers. A column of numbers too wide for its place gets fewer decimals
  // (the same for the whole column, so that they stay aligned), at least two.
  constexpr std::size_t nameWidth = 32;
  constexpr std::size_t dfWidth = 6;
  constexpr std::size_t numberWidth = 11;
  constexpr std::size_t percentWidth = 8;
  const std::vector<NamedRow> rows = rowsOf(report.table);
  // The member pointer lets one routine format SSD, MSD and variance, each choosing its own number
  // of decimals.
  const auto columnOf = [&](double AmovaRow::*field) {
    std::vector<std::string> texts;
    for (int decimals = 6; decimals >= 2; --decimals) {
      const std::string format = decimalsFormat(decimals);
      // Each attempt starts afresh, otherwise texts from the wider attempt would stay in front and
      // be printed.
      texts.clear();
      std::size_t widest = 0;
      for (const NamedRow& named : rows) {
        texts.push_back(formatNumber(format.c_str(), named.row->*field));
        widest = std::max(widest, texts.back().size());
      }
      // Strictly less, so that at least one space parts neighbouring columns. With 12345.678901,
      // six decimals take 12 characters and five take 11, so the column settles at four (10
      // characters). If even two decimals are too wide, that last attempt is returned as it is.
      if (widest < numberWidth) break;
    }
    return texts;
  };
  const std::vector<std::string> ssd = columnOf(&AmovaRow::ssd);
  const std::vector<std::string> msd = columnOf(&AmovaRow::msd);
  const std::vector<std::string> sigma2 = columnOf(&AmovaRow::sigma2);
  text += alignLeft("Source of variation", nameWidth) + alignRight("df", dfWidth) + alignRight("SSD", numberWidth) +
          alignRight("MSD", numberWidth) + alignRight("Variance", numberWidth) + alignRight("Percent", percentWidth) +
          "\n";
  // The padding spans name, df, SSD and MSD (32 + 6 + 22 = 60), which puts "component" right under
  // "Variance".
  text += alignLeft("", nameWidth + dfWidth + 2 * numberWidth) + alignRight("component", numberWidth) + "\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const AmovaRow& row = *rows[r].row;
    text += alignLeft(rows[r].name, nameWidth) + alignRight(std::to_string(row.df), dfWidth) +
            alignRight(ssd[r], numberWidth) + alignRight(msd[r], numberWidth) + alignRight(sigma2[r], numberWidth) +
            alignRight(formatNumber("%.2f", row.percent), percentWidth) + "\n";
  }
  text += "\n";
  text += alignLeft("Statistic", 12) + alignRight("Value", 12) + alignRight("p-value", 12) +
          alignRight("Permutations", 14) + "\n";
  for (const StatisticTest& test : report.tests) {
    // Zero permutations marks a statistic without a test; its pValue is then not printed, though
    // the value still is.
    const bool tested = test.outcome.permutations > 0;
    text += alignLeft(test.name, 12) + alignRight(formatNumber("%.6f", test.value), 12) +
            alignRight(tested ? formatNumber("%.6f", test.outcome.pValue) : std::string("not tested"), 12) +
            alignRight(std::to_string(test.outcome.permutations), 14) + "\n";
  }
  // The first test decides for all of them whether the seed is shown; front() needs the check for
  // an empty list before it.
  if (!report.tests.empty() && report.tests.front().outcome.permutations > 0) {
    text += "Seed of the permutations: " + std::to_string(report.seed) + "\n";
  }
  return text;
}

std::vector<std::string> sideLines(const AmovaReport& report) {
  // Notes come first here, while formatReport puts them after the two corrections.
  std::vector<std::string> lines = report.notes;
  if (!report.cloneCorrection.empty()) lines.push_back(report.cloneCorrection);
  if (!report.distanceCorrection.empty()) lines.push_back(report.distanceCorrection);
  return lines;
}

std::string formatCsv(const AmovaReport& report) {
  std::string text = "source,df,ssd,msd,sigma2,percent\n";
  for (const NamedRow& named : rowsOf(report.table)) {
    const AmovaRow& row = *named.row;
    text += std::string(named.name) + "," + std::to_string(row.df) + "," + csvNumber(row.ssd) + "," +
            csvNumber(row.msd) + "," + csvNumber(row.sigma2) + "," + csvNumber(row.percent) + "\n";
  }
  text += "\nstatistic,value,p_value,permutations\n";
  for (const StatisticTest& test : report.tests) {
    // An untested statistic gets NA, which keeps the column count the same in each row.
    const bool tested = test.outcome.permutations > 0;
    text += test.name + "," + csvNumber(test.value) + "," + (tested ? csvNumber(test.outcome.pValue) : "NA") + "," +
            std::to_string(test.outcome.permutations) + "\n";
  }
  return text;
}

}  // namespace velmora::amova
