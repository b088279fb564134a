// SPDX-License-Identifier: GPL-3.0-or-later
// What the operating system gives the libraries and programs, in one place:
// 64-bit file sizes and seeks (a distance file of 32767 fingerprints is
// larger than a 32-bit long can count on some systems), putting a finished
// file in place of another, whether the error stream is a terminal, the
// names of signals, and room for large arrays in huge pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::platform {

// Returns the size in bytes of the open file `file` (its position moves to
// the end), or -1 when it cannot be told.
int64_t fileSize(std::FILE* file) noexcept;

// Moves `file` to byte `offset` from its start; returns false when it cannot.
bool seekTo(std::FILE* file, int64_t offset) noexcept;

// Puts the file `from` in place of `to`, replacing a file of that name in
// one step; returns 0, or the errno of the failure.
int replaceByRename(const std::string& from, const std::string& to) noexcept;

// Returns whether the standard error stream is a terminal (a person watches).
bool errorStreamIsTerminal() noexcept;

// Returns the abbreviation of signal `number` without "SIG" ("INT", "TERM"),
// or its number when it has none.
std::string signalName(int number);

// Returns room for `bytes` bytes, freed with std::free; throws std::bad_alloc.
// Room of several megabytes is asked in huge pages where the system gives
// them: a distance triangle is touched across its whole length, and with
// 4 KiB pages nearly every access also misses the TLB.
void* allocateLarge(std::size_t bytes);

}  // namespace velmora::platform
