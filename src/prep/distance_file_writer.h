// SPDX-License-Identifier: GPL-3.0-or-later
// The distance file: a header of fingerprint numbers, then the lower triangle
// of the distance matrix with its zero diagonal, one row per fingerprint.
//
//   1··2··3···4·            header: "i··" for i < F, then F spaced
//   ·0·                     row i: d(j,i) as bare reals followed by "··" for
//   42.85714···0·           j < i, then the spaced diagonal 0
//
// Rows are formatted in blocks on several threads into a small ring of
// buffers; the thread that finishes the block due next writes it and those
// finished after it, in order, so the bytes do not depend on the thread count. A data set has few distinct distances (those of
// "Excoffier et al. (1992)" and "Simple Matching coefficient" depend on m
// alone, those of "Huff et al. (1993)" on a and ni + nj; with missing states
// also on the number of markers compared), so each formatting
// thread keeps the texts of the values it has met in a small table keyed by
// the float's bits and copies them instead of formatting every value anew.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "prep/distances.h"
#include "base/stop_flag.h"

namespace velmora {

// Writes the distance file for `triangle` at `path` using up to `threadCount`
// formatting threads (0: all cores), the calling one among them; the bytes
// are the same however many could be started. Throws EngineError(cannotWrite),
// or EngineError(interrupted) once `stop` (may be null) is requested, leaving no file.
void writeDistanceFile(const std::string& path, const DistanceTriangle& triangle, int threadCount,
                       const StopFlag* stop = nullptr);

// Appends the header line (with its CR LF) for `fingerprintCount` fingerprints to `text`.
void appendDistanceHeader(std::string& text, int32_t fingerprintCount);

// Formats rows of the distance file, remembering the texts of recent values.
// One per thread: it is not safe to share.
class DistanceRowFormatter {
 public:
  DistanceRowFormatter();

  // Formats row `i` of `triangle` (with its CR LF) at `out`; returns the chars
  // written. Precondition: 1 <= i <= F, room for maxDistanceRowLength(i) chars
  // (bytes past the returned length within that room may be overwritten).
  std::size_t formatRow(const DistanceTriangle& triangle, int32_t i, char* out);

  // A remembered text: the bare real with its two trailing spaces, laid out
  // so that one 16-byte copy moves it.
  struct Entry {
    char text[11];
    uint8_t length;
    uint32_t bits;
  };
  static constexpr int entryBits = 14;

 private:
  // Writes `value` and its two spaces at `out` through the table; returns the end.
  char* appendValue(float value, char* out);

  std::unique_ptr<Entry[]> m_entries;
};

// Formats row `i` of `triangle` (with its CR LF) at `out` with a fresh
// formatter; returns the chars written. Precondition as formatRow().
std::size_t formatDistanceRow(const DistanceTriangle& triangle, int32_t i, char* out);

// Returns the most chars row `i` can take.
std::size_t maxDistanceRowLength(int32_t i);

}  // namespace velmora
