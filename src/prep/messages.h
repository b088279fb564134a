// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed texts a run shows, exactly as users and their documentation know
// them (spelling included: "imput", "occured", "undefind" are the program's own).
#pragma once

#include <cstdint>
#include <string>

namespace velmora::messages {

inline constexpr const char* programTitle = "VELMORA";

inline constexpr const char* distanceNameTooLong =
    "Names of distance files cannot exceed 8 characters (not including extension)";
inline constexpr const char* distanceNameMissing = "Please specify a name for the distance file.";
inline constexpr const char* groupNameTooLong =
    "Names of group files cannot exceed 8 characters (not including extension)";
inline constexpr const char* groupNameMissing = "Please specify a name for the group file.";
inline constexpr const char* populationNameTooLong =
    "Generic population file name cannot exceed 6 characters";
inline constexpr const char* populationNameMissing =
    "Please specify a generic population file name.";
inline constexpr const char* noDataSet = "Please load or enter a data set";
inline constexpr const char* markerCode =
    "Error encountered while reading data set.  A number was encountered that does not "
    "match the codes for the presence or absence of a marker.";
inline constexpr const char* generalError =
    "An error occured in this procedure.  Please check your data format.";
inline constexpr const char* filesCreated = "AMOVA imput files created.";

// Returns the message for an undefined "Huff et al. (1993)" distance between
// fingerprints i < j.
std::string undefinedDistance(int32_t i, int32_t j);

// Stage captions of a run, in the order they appear.
inline constexpr const char* readingData = "Reading Data";
inline constexpr const char* extractingFingerprints = "Extracting fingerprints";
inline constexpr const char* calculatingDistances = "Calculating distance coefficients";
inline constexpr const char* writingFiles = "Writing Files";

// The output-files dialog's defaults for the two names with an extension.
inline constexpr const char* defaultDistanceFileName = "*.dis";
inline constexpr const char* defaultGroupFileName = "*.grp";

}  // namespace velmora::messages
