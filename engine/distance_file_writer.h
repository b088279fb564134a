// The distance file: a header of fingerprint numbers, then the lower triangle
// of the distance matrix with its zero diagonal, one row per fingerprint.
//
//   1··2··3···4·            header: "i··" for i < F, then F spaced
//   ·0·                     row i: d(j,i) as bare reals followed by "··" for
//   42.85714···0·           j < i, then the spaced diagonal 0
//
// Rows are formatted in blocks on several threads into a small ring of
// buffers and written in order by the calling thread, so the bytes do not
// depend on the thread count.
#pragma once

#include <string>

#include "engine/distances.h"

namespace velmora {

// Writes the distance file for `triangle` at `path` using `threadCount`
// formatting threads (0: all cores). Throws EngineError(cannotWrite).
void writeDistanceFile(const std::string& path, const DistanceTriangle& triangle, int threadCount);

// Appends the header line (with its CR LF) for `fingerprintCount` fingerprints to `text`.
void appendDistanceHeader(std::string& text, int32_t fingerprintCount);

// Formats row `i` of `triangle` (with its CR LF) at `out`; returns the chars written.
// Precondition: room for maxDistanceRowLength(i) chars.
std::size_t formatDistanceRow(const DistanceTriangle& triangle, int32_t i, char* out);

// Returns the most chars row `i` can take.
std::size_t maxDistanceRowLength(int32_t i);

}  // namespace velmora
