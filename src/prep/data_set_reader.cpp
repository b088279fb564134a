// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/data_set_reader.h"

#include "base/text_source.h"


#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>

#include "base/engine_error.h"
#include "base/file_error.h"

namespace velmora {

namespace {

std::string quoted(std::string_view text) { return quotedForMessage(text, wholeEscaped); }

// Splits the byte stream into the numeric fields of the data set format.
class FieldReader {
 public:
  explicit FieldReader(TextSource& source) : m_source(source) {}

  // Reads the next field into `value`; returns false at the end of the input.
  bool next(int32_t& value) {
    // Most fields of a data set are one digit between blanks, or after one
    // comma: read those straight from the bytes at hand.
    const char* start = m_source.cursor();
    const char* end = m_source.end();
    const char* p = start;
    while (p < end && isBlank(*p)) ++p;
    if (p < end && *p == ',') {
      ++p;
      while (p < end && isBlank(*p)) ++p;
    }
    if (end - p >= 2 && static_cast<unsigned char>(p[0] - '0') <= 9 && endsField(static_cast<unsigned char>(p[1]))) {
      value = p[0] - '0';
      m_fieldLine = m_line;
      m_source.setCursor(p + 1);
      return true;
    }
    return nextSlowly(value);
  }

  // Returns the line on which the last field stood.
  int64_t fieldLine() const { return m_fieldLine; }

  // Skips a UTF-8 byte-order mark; refuses UTF-16 text with a clear reason.
  void skipByteOrderMark() {
    int first = m_source.peek();
    if (first == 0xEF) {
      m_source.advance();
      if (m_source.peek() == 0xBB) {
        m_source.advance();
        if (m_source.peek() == 0xBF) {
          m_source.advance();
          return;
        }
      }
      throw EngineError(ErrorKind::malformedInput, "line 1: the file starts with bytes that are not a number");
    }
    if (first == 0xFF || first == 0xFE) {
      throw EngineError(ErrorKind::malformedInput,
                        "line 1: the file is UTF-16 text; save it as plain text (ASCII or UTF-8)");
    }
  }

 private:
  static bool isBlank(int c) { return c == ' ' || c == '\t'; }
  static bool endsField(int c) {
    return c == -1 || c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
  }

  // Reads any other field, with line counting and every check; kept out of
  // line so that next() stays small enough to inline.
  [[gnu::noinline]] bool nextSlowly(int32_t& value) {
    if (!skipSeparators()) return false;
    m_fieldLine = m_line;
    value = parseNumber();
    return true;
  }

  // Skips one separator run; returns false when the input ends first.
  bool skipSeparators() {
    bool commaSinceLineBreak = false;
    for (;;) {
      int c = m_source.peek();
      if (isBlank(c)) {
        m_source.advance();
      } else if (c == '\n') {
        m_source.advance();
        ++m_line;
        commaSinceLineBreak = false;
      } else if (c == '\r') {
        m_source.advance();
        if (m_source.peek() == '\n') m_source.advance();
        ++m_line;
        commaSinceLineBreak = false;
      } else if (c == ',') {
        if (commaSinceLineBreak) {
          throw EngineError(ErrorKind::malformedInput,
                            "line " + std::to_string(m_line) + ": an empty field between two commas");
        }
        commaSinceLineBreak = true;
        m_source.advance();
      } else {
        return c != -1;
      }
    }
  }

  // Parses one field at the current byte, which is not a separator.
  int32_t parseNumber() {
    char text[24];
    std::size_t textLength = 0;
    bool cut = false;  // the field is longer than the part kept for the message
    auto take = [&](int c) {
      if (textLength < sizeof text) {
        text[textLength++] = static_cast<char>(c);
      } else {
        cut = true;
      }
      m_source.advance();
    };

    bool negative = false;
    int c = m_source.peek();
    if (c == '+' || c == '-') {
      negative = c == '-';
      take(c);
      c = m_source.peek();
    }
    uint64_t whole = 0;
    bool anyDigit = false;
    while (c >= '0' && c <= '9') {
      anyDigit = true;
      if (whole <= (uint64_t{1} << 33)) whole = whole * 10 + static_cast<uint64_t>(c - '0');
      take(c);
      c = m_source.peek();
    }
    int firstFraction = 0;
    bool restNonZero = false;
    if (c == '.') {
      take(c);
      c = m_source.peek();
      bool first = true;
      while (c >= '0' && c <= '9') {
        anyDigit = true;
        if (first) {
          firstFraction = c - '0';
          first = false;
        } else if (c != '0') {
          restNonZero = true;
        }
        take(c);
        c = m_source.peek();
      }
    }
    if (!anyDigit || !endsField(c)) {
      // Only what the message shows is read: the rest of the field may never
      // end (a device such as /dev/zero as the data file).
      while (!endsField(c) && textLength < sizeof text) {
        take(c);
        c = m_source.peek();
      }
      if (!endsField(c)) cut = true;
      std::string_view shown(text, textLength);
      throw EngineError(ErrorKind::malformedInput, "line " + std::to_string(m_fieldLine) + ": " +
                                                       quoted(shown) + (cut ? "... " : " ") +
                                                       "is not a number");
    }
    // Round to the nearest whole number, a half to the even neighbour.
    if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || (whole & 1) != 0))) ++whole;
    int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    if (whole > static_cast<uint64_t>(limit)) {
      throw EngineError(ErrorKind::malformedInput, "line " + std::to_string(m_fieldLine) + ": " +
                                                       quoted(std::string_view(text, textLength)) +
                                                       (cut ? "... " : " ") + "is outside the 32-bit range");
    }
    int64_t signedValue = negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole);
    return static_cast<int32_t>(signedValue);
  }

  TextSource& m_source;
  int64_t m_line = 1;
  int64_t m_fieldLine = 1;
};

class Reader {
 public:
  Reader(TextSource& source, bool twoLevelAnalysis, std::optional<int32_t> missingCode)
      : m_source(source), m_fields(source) {
    m_data.twoLevelAnalysis = twoLevelAnalysis;
    m_data.missingCode = missingCode;
  }

  DataSet read() {
    m_fields.skipByteOrderMark();
    DataSet& d = m_data;
    d.individualCount = headerField("the number of individuals");
    d.markerCount = headerField("the number of markers");
    d.presenceCode = headerField("the presence code");
    d.absenceCode = headerField("the absence code");
    if (d.individualCount < 1) {
      throw EngineError(ErrorKind::malformedInput, "the data set has no individuals (N is " +
                                                       std::to_string(d.individualCount) + ")");
    }
    if (d.individualCount > maxIndividuals) {
      throw EngineError(ErrorKind::limitExceeded, "N is " + std::to_string(d.individualCount) +
                                                      ", above the limit of 32767 individuals");
    }
    if (d.markerCount < 0) {
      throw EngineError(ErrorKind::malformedInput,
                        "the number of markers is negative (" + std::to_string(d.markerCount) + ")");
    }
    if (d.markerCount > maxMarkers) {
      throw EngineError(ErrorKind::limitExceeded, "M is " + std::to_string(d.markerCount) +
                                                      ", above the limit of 32767 markers");
    }
    if (d.missingCode) checkMissingCode(*d.missingCode);
    d.states = MarkerRows::forMarkers(d.markerCount);
    const int regionCapacity = d.twoLevelAnalysis ? 1 : maxRegionsThreeLevel;
    d.layout = PopulationLayout(regionCapacity,
                                d.twoLevelAnalysis ? maxPopulationsTwoLevel : maxPopulationsThreeLevel);
    reserveRows();

    for (int32_t i = 1; i <= d.individualCount; ++i) readRecord(i, regionCapacity);

    finishTables();
    noteFurtherRecords();
    return std::move(m_data);
  }

 private:
  // Notes after the data are allowed and not read. But when what follows the
  // N-th record is further records (only numbers, as many as whole records
  // hold, every state one of the codes), N is likely too small, and the run
  // says so. Only so much is looked at: the rest of a huge file is not read.
  void noteFurtherRecords() {
    const DataSet& d = m_data;
    const int64_t labelFields = d.twoLevelAnalysis ? 1 : 2;
    const int64_t recordLength = d.markerCount + labelFields;
    constexpr int64_t fieldLimit = int64_t{1} << 22;
    int64_t fields = 0;
    int64_t firstLine = 0;
    try {
      int32_t value = 0;
      while (fields < fieldLimit && m_fields.next(value)) {
        if (fields == 0) firstLine = m_fields.fieldLine();
        const bool isState = fields % recordLength >= labelFields;
        const bool fits = isState ? value == d.presenceCode || value == d.absenceCode ||
                                        (d.missingCode && value == *d.missingCode)
                                  : value >= 1;
        if (!fits) return;
        ++fields;
      }
    } catch (const EngineError&) {
      return;  // text that is not numbers: notes
    }
    if (fields < recordLength || (fields % recordLength != 0 && fields < fieldLimit)) return;
    m_data.notes.push_back("line " + std::to_string(firstLine) + " onwards looks like more records than the " +
                      std::to_string(d.individualCount) + " the header gives");
  }

  int32_t headerField(const char* what) {
    int32_t value = 0;
    if (!m_fields.next(value)) {
      throw EngineError(ErrorKind::malformedInput,
                        std::string("the file ends before ") + what + " (the header holds N, M and the two codes)");
    }
    return value;
  }

  // Throws when the missing-value code is also a marker code: its states could not be told apart.
  void checkMissingCode(int32_t code) {
    const DataSet& d = m_data;
    const char* which = code == d.presenceCode ? "presence" : code == d.absenceCode ? "absence" : nullptr;
    if (which != nullptr) {
      throw EngineError(ErrorKind::malformedInput, "the missing-value code " + std::to_string(code) + " is also the " +
                                                       which + " code of the data set");
    }
  }

  // Reserves room for the rows the file can hold at most, never more than N.
  void reserveRows() {
    DataSet& d = m_data;
    std::size_t fieldsPerRecord = static_cast<std::size_t>(d.markerCount) + (d.twoLevelAnalysis ? 1 : 2);
    std::size_t rowsPossible = m_source.size() / (2 * fieldsPerRecord) + 1;
    std::size_t rows = std::min<std::size_t>(rowsPossible, static_cast<std::size_t>(d.individualCount));
    d.states.bits.reserve(rows * static_cast<std::size_t>(d.states.wordsPerRow));
    if (d.missingCode) m_missing.reserve(rows * static_cast<std::size_t>(d.states.wordsPerRow));
    d.regionOf.reserve(rows);
    d.populationOf.reserve(rows);
    d.rankInPopulation.reserve(rows);
  }

  int32_t recordField(int32_t record) {
    int32_t value = 0;
    if (!m_fields.next(value)) {
      throw EngineError(ErrorKind::malformedInput, "the file ends in record " + std::to_string(record) +
                                                       " of " + std::to_string(m_data.individualCount));
    }
    return value;
  }

  // Throws unless `value` is a region or population number from 1 to `limit`.
  void checkNumber(int32_t value, int32_t limit, const char* what, int32_t record) {
    std::string where =
        "line " + std::to_string(m_fields.fieldLine()) + ", record " + std::to_string(record) + ": ";
    if (value < 1) {
      throw EngineError(ErrorKind::malformedInput, where + what + " " + std::to_string(value) + " is below 1");
    }
    if (value > limit) {
      throw EngineError(ErrorKind::limitExceeded, where + what + " " + std::to_string(value) + " is above " +
                                                      std::to_string(limit));
    }
  }

  void readRecord(int32_t record, int regionCapacity) {
    DataSet& d = m_data;
    int32_t region = 1;
    if (!d.twoLevelAnalysis) {
      region = recordField(record);
      checkNumber(region, regionCapacity, "region", record);
    }
    int32_t population = recordField(record);
    checkNumber(population, d.layout.populationCapacity(), "population", record);

    d.rankInPopulation.push_back(d.layout.addMember(region, population));
    d.regionOf.push_back(static_cast<int16_t>(region));
    d.populationOf.push_back(static_cast<int16_t>(population));

    MarkerRows& rows = d.states;
    const std::size_t rowStart = rows.bits.size();
    rows.bits.resize(rowStart + static_cast<std::size_t>(rows.wordsPerRow), 0);
    // States not scored are marked in a plane of their own while reading, so
    // that the common states cost nothing more; finishTables() turns it into
    // the scored plane.
    if (d.missingCode) m_missing.resize(rows.bits.size(), 0);
    ++rows.rowCount;
    uint64_t* row = rows.bits.data() + rowStart;
    for (int32_t k = 0; k < d.markerCount; ++k) {
      int32_t state = recordField(record);
      if (state == d.presenceCode) {
        row[k >> 6] |= uint64_t{1} << (k & 63);
        m_sawPresent = true;
      } else if (state == d.absenceCode) {
        m_sawAbsent = true;
      } else if (d.missingCode && state == *d.missingCode) {
        m_missing[rowStart + static_cast<std::size_t>(k >> 6)] |= uint64_t{1} << (k & 63);
        m_sawMissing = true;
      } else {
        // -1 and 9 are the usual marks of a state that could not be scored.
        NextStep next;
        if (!d.missingCode && (state == -1 || state == 9)) next = {NextStep::Kind::giveMissingCode, state};
        throw EngineError(ErrorKind::markerCode,
                          "line " + std::to_string(m_fields.fieldLine()) + ", record " + std::to_string(record) +
                              ", marker " + std::to_string(k + 1) + ": " + std::to_string(state) +
                              " matches neither the presence code " + std::to_string(d.presenceCode) +
                              " nor the absence code " + std::to_string(d.absenceCode),
                          next);
      }
    }
  }

  void finishTables() {
    DataSet& d = m_data;
    d.layout.finish();
    // Marker codes are 16-bit numbers in the data set format: a code in use beyond that ends the run.
    auto fits16 = [](int32_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); };
    if (m_sawPresent && !fits16(d.presenceCode)) {
      throw EngineError(ErrorKind::limitExceeded, "the presence code " + std::to_string(d.presenceCode) +
                                                      " is outside -32768..32767");
    }
    if (m_sawAbsent && !fits16(d.absenceCode)) {
      throw EngineError(ErrorKind::limitExceeded, "the absence code " + std::to_string(d.absenceCode) +
                                                      " is outside -32768..32767");
    }
    if (m_sawMissing && !fits16(*d.missingCode)) {
      throw EngineError(ErrorKind::limitExceeded, "the missing-value code " + std::to_string(*d.missingCode) +
                                                      " is outside -32768..32767");
    }
    if (m_sawMissing) {
      // The scored plane: every marker of the row that is not missing, no tail bits.
      MarkerRows& rows = d.states;
      const int32_t words = rows.wordsPerRow;
      const uint64_t lastWordMask =
          d.markerCount % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (d.markerCount % 64)) - 1;
      for (std::size_t at = 0; at < m_missing.size(); ++at) {
        const bool last = static_cast<int32_t>(at % static_cast<std::size_t>(words)) == words - 1;
        m_missing[at] = ~m_missing[at] & (last ? lastWordMask : ~uint64_t{0});
      }
      rows.scored = std::move(m_missing);
    }
    std::vector<uint64_t>().swap(m_missing);
  }

  TextSource& m_source;
  FieldReader m_fields;
  DataSet m_data;
  bool m_sawPresent = false;
  bool m_sawAbsent = false;
  bool m_sawMissing = false;
  std::vector<uint64_t> m_missing;  // with a missing-value code: the states not scored, shaped as the rows
};

// Returns the other kind of analysis to try when the first record lines of
// the source `open` gives each hold as many numbers as its records would:
// M + 2 for a two-level run (region, population, states), M + 1 for a
// three-level one. A hint it cannot make, the source not opening or not
// reading, is none, so that the error it would add to stands as it was.
NextStep levelsNextStep(const std::function<TextSource()>& open, bool twoLevelAnalysis) {
  try {
    TextSource source = open();
    FieldReader fields(source);
    fields.skipByteOrderMark();
    int32_t header[4] = {};
    for (int32_t& value : header) {
      if (!fields.next(value)) return {};
    }
    const int64_t headerLine = fields.fieldLine();
    const int64_t wanted = static_cast<int64_t>(header[1]) + (twoLevelAnalysis ? 2 : 1);
    // Up to three whole lines after the header's.
    std::vector<int64_t> counts;
    int64_t line = 0;
    int32_t value = 0;
    while (fields.next(value)) {
      if (fields.fieldLine() == headerLine) continue;
      if (fields.fieldLine() != line) {
        if (counts.size() == 3) break;
        line = fields.fieldLine();
        counts.push_back(0);
      }
      ++counts.back();
    }
    if (counts.empty() || header[1] < 1) return {};
    for (int64_t count : counts) {
      if (count != wanted) return {};
    }
    return {twoLevelAnalysis ? NextStep::Kind::tryThreeLevels : NextStep::Kind::tryTwoLevels, 0};
  } catch (const std::exception&) {
    return {};
  }
}

DataSet readFrom(TextSource& source, bool twoLevelAnalysis, std::optional<int32_t> missingCode) {
  try {
    return Reader(source, twoLevelAnalysis, missingCode).read();
  } catch (const std::bad_alloc&) {
    throw EngineError(ErrorKind::outOfMemory, "not enough memory for the data set's tables");
  } catch (const std::length_error&) {
    throw EngineError(ErrorKind::outOfMemory, "not enough memory for the data set's tables");
  }
}

// Returns `error` with the next step a look at the first record lines
// suggests, when it has none of its own.
EngineError withLevelsNextStep(const EngineError& error, const std::function<TextSource()>& reopen,
                               bool twoLevelAnalysis) {
  const bool aboutTheData = error.kind() == ErrorKind::markerCode || error.kind() == ErrorKind::malformedInput ||
                            error.kind() == ErrorKind::limitExceeded;
  if (!aboutTheData || error.nextStep().kind != NextStep::Kind::none) return error;
  return EngineError(error.kind(), error.where(), levelsNextStep(reopen, twoLevelAnalysis));
}

}  // namespace

DataSet readDataSet(const std::string& path, bool twoLevelAnalysis, std::optional<int32_t> missingCode) {
  TextSource source = TextSource::openFile(path, SourceFaults::run);
  try {
    return readFrom(source, twoLevelAnalysis, missingCode);
  } catch (const EngineError& error) {
    throw withLevelsNextStep(error, [&] { return TextSource::openFile(path, SourceFaults::run); }, twoLevelAnalysis);
  }
}

DataSet readDataSetFromText(std::string_view text, bool twoLevelAnalysis, std::optional<int32_t> missingCode) {
  TextSource source = TextSource::fromText(text, {});
  try {
    return readFrom(source, twoLevelAnalysis, missingCode);
  } catch (const EngineError& error) {
    throw withLevelsNextStep(error, [&] { return TextSource::fromText(text, {}); }, twoLevelAnalysis);
  }
}

}  // namespace velmora
