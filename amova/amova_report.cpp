/*
 * Turns a finished AmovaReport into text, as aligned tables for people or as CSV for scripts, and
 * computes no statistic itself. Both forms take the variance rows from rowsOf(), so they show the
 * same sources in the same order, and both add the tests as a second table. A test counts as done
 * when its outcome has more than 0 permutations; otherwise words replace its p-value.
 */
#include "amova/amova_report.h"

#include "amova/report_text.h"

namespace velmora::amova {

namespace {

struct NamedRow {
  const char* name;
  // Points into the table given to rowsOf(), which must outlive the rows; both callers pass
  // report.table.
  const AmovaRow* row;
};

// Returns the rows of `table` with the names the table shows.
std::vector<NamedRow> rowsOf(const AmovaTable& table) {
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
    // A three-level table has more than one region, so no singular form is needed.
    text += " and " + std::to_string(report.regionCount) + " regions";
  }
  text += "\n";
  // An empty correction adds no line at all, not even a blank one.
  if (!report.cloneCorrection.empty()) text += report.cloneCorrection + "\n";
  if (!report.distanceCorrection.empty()) text += report.distanceCorrection + "\n";
  for (const std::string& note : report.notes) text += note + "\n";
  text += "\n";

  // The longest name, "Among populations within regions", has 32 characters, so 34 leaves two
  // spaces after it. The other widths must be the same in both heading lines and in the rows, or
  // the columns shift.
  const std::size_t nameWidth = 34;
  text += alignLeft("Source of variation", nameWidth) + alignRight("df", 10) + alignRight("SSD", 17) +
          alignRight("MSD", 17) + alignRight("Variance", 17) + alignRight("% of", 11) + "\n";
  text += alignLeft("", nameWidth) + alignRight("", 10) + alignRight("", 17) + alignRight("", 17) +
          alignRight("component", 17) + alignRight("variation", 11) + "\n";
  for (const NamedRow& named : rowsOf(report.table)) {
    const AmovaRow& row = *named.row;
    text += alignLeft(named.name, nameWidth) + alignRight(std::to_string(row.df), 10) +
            alignRight(formatNumber("%.6f", row.ssd), 17) + alignRight(formatNumber("%.6f", row.msd), 17) +
            alignRight(formatNumber("%.6f", row.sigma2), 17) + alignRight(formatNumber("%.2f", row.percent), 11) + "\n";
  }
  text += "\n";
  text += alignLeft("Statistic", 12) + alignRight("Value", 12) + alignRight("p-value", 12) +
          alignRight("Permutations", 14) + "\n";
  for (const StatisticTest& test : report.tests) {
    // Without permutations there is no p-value to show, but the statistic's value is still
    // printed.
    const bool tested = test.outcome.permutations > 0;
    text += alignLeft(test.name, 12) + alignRight(formatNumber("%.6f", test.value), 12) +
            alignRight(tested ? formatNumber("%.6f", test.outcome.pValue) : std::string("not tested"), 12) +
            alignRight(std::to_string(test.outcome.permutations), 14) + "\n";
  }
  // The first test speaks for all, since analyseInput() runs each with the same settings. The
  // check for an empty list must come first: front() of an empty vector is undefined.
  if (!report.tests.empty() && report.tests.front().outcome.permutations > 0) {
    text += "Seed of the permutations: " + std::to_string(report.seed) + "\n";
  }
  return text;
}

// Notes come first here, then the corrections; formatReport() prints them the other way round.
std::vector<std::string> sideLines(const AmovaReport& report) {
  std::vector<std::string> lines = report.notes;
  if (!report.cloneCorrection.empty()) lines.push_back(report.cloneCorrection);
  if (!report.distanceCorrection.empty()) lines.push_back(report.distanceCorrection);
  return lines;
}

// Fields are joined without quoting, so a row or test name must not contain a comma, a quote or a
// line break.
std::string formatCsv(const AmovaReport& report) {
  std::string text = "source,df,ssd,msd,sigma2,percent\n";
  for (const NamedRow& named : rowsOf(report.table)) {
    const AmovaRow& row = *named.row;
    text += std::string(named.name) + "," + std::to_string(row.df) + "," + csvNumber(row.ssd) + "," +
            csvNumber(row.msd) + "," + csvNumber(row.sigma2) + "," + csvNumber(row.percent) + "\n";
  }
  // The leading line break makes the empty line between the tables. The second has its own header
  // and four columns instead of six, so a script has to split the text there.
  text += "\nstatistic,value,p_value,permutations\n";
  for (const StatisticTest& test : report.tests) {
    const bool tested = test.outcome.permutations > 0;
    text += test.name + "," + csvNumber(test.value) + "," + (tested ? csvNumber(test.outcome.pValue) : "NA") + "," +
            std::to_string(test.outcome.permutations) + "\n";
  }
  return text;
}

}  // namespace velmora::amova
