#include "amova/amova_report.h"

#include <cmath>
#include <cstdio>

namespace velmora::amova {

namespace {

// Returns `value` printed with printf `format`, or "undefined" for NaN.
std::string number(const char* format, double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "undefined" : (value > 0 ? "inf" : "-inf");
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Returns `value` in full precision for CSV, or "NA" when undefined.
std::string csvNumber(double value) {
  if (!std::isfinite(value)) return "NA";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Returns `text` right-aligned in `width` columns.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Returns `text` left-aligned in `width` columns.
std::string left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

struct NamedRow {
  const char* name;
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
    text += " and " + std::to_string(report.regionCount) + " regions";
  }
  text += "\n";
  for (const std::string& note : report.notes) text += note + "\n";
  text += "\n";

  const std::size_t nameWidth = 34;
  text += left("Source of variation", nameWidth) + right("df", 10) + right("SSD", 17) + right("MSD", 17) +
          right("Variance", 17) + right("% of", 11) + "\n";
  text += left("", nameWidth) + right("", 10) + right("", 17) + right("", 17) + right("component", 17) +
          right("variation", 11) + "\n";
  for (const NamedRow& named : rowsOf(report.table)) {
    const AmovaRow& row = *named.row;
    text += left(named.name, nameWidth) + right(std::to_string(row.df), 10) + right(number("%.6f", row.ssd), 17) +
            right(number("%.6f", row.msd), 17) + right(number("%.6f", row.sigma2), 17) +
            right(number("%.2f", row.percent), 11) + "\n";
  }
  text += "\n";
  text += left("Statistic", 12) + right("Value", 12) + right("p-value", 12) + right("Permutations", 14) + "\n";
  for (const StatisticTest& test : report.tests) {
    const bool tested = test.outcome.permutations > 0;
    text += left(test.name, 12) + right(number("%.6f", test.value), 12) +
            right(tested ? number("%.6f", test.outcome.pValue) : std::string("not tested"), 12) +
            right(std::to_string(test.outcome.permutations), 14) + "\n";
  }
  if (!report.tests.empty() && report.tests.front().outcome.permutations > 0) {
    text += "Seed of the permutations: " + std::to_string(report.seed) + "\n";
  }
  return text;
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
    const bool tested = test.outcome.permutations > 0;
    text += test.name + "," + csvNumber(test.value) + "," + (tested ? csvNumber(test.outcome.pValue) : "NA") + "," +
            std::to_string(test.outcome.permutations) + "\n";
  }
  return text;
}

}  // namespace velmora::amova
