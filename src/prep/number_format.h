// SPDX-License-Identifier: GPL-3.0-or-later
// The number forms of the output files.
//
// spaced number: a sign place (a space, or "-"), the digits, one trailing space;
// bare number:   the digits, with "-" when negative;
// bare real:     a 32-bit float as the nearest decimal of at most 7 significant
//                digits, no trailing zeros or point (60, 42.85714, 0.5) — the
//                same text as printf("%.7g") of the stored float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Longest text formatBareReal() writes.
inline constexpr std::size_t maxBareRealLength = 16;

// Writes `value` as a bare number at `out`; returns the number of chars (at most 11).
std::size_t formatBareNumber(int32_t value, char* out) noexcept;

// Writes `value` as a bare real at `out` (room for maxBareRealLength); returns the length.
std::size_t formatBareReal(float value, char* out) noexcept;

// Appends `value` as a spaced number to `text`.
void appendSpacedNumber(std::string& text, int32_t value);

// Appends `value` as a bare number to `text`.
void appendBareNumber(std::string& text, int32_t value);

}  // namespace velmora
