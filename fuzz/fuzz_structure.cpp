// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: any bytes through the importer of a STRUCTURE file of dominant markers (see import_checks.h).
#include "fuzz/import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return velmora::fuzz::fuzzImport(velmora::formats::InputFormat::structure, data, size);
}
