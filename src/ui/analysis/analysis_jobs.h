// The three analyses of the Analysis menu as the desktop program runs them:
// what the dialog asks for, and what a results window shows.
//
// Each job reads the files the way velmora-amova and velmora-pcoa do (the
// same library calls, the same options) and keeps what the command line
// prints: the report, the note on non-Euclidean distances it writes on the
// error stream, and the names of a labels file. The jobs run on the analysis
// runner's thread and touch no window.
#pragma once

#include <QString>

#include "runfiles/amova_files.h"
#include "analysis/amova/amova_report.h"
#include "analysis/jobs/amova_run.h"
#include "base/analysis_control.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/pcoa/pcoa.h"
#include "runfiles/population_names.h"

namespace velmora::ui {

enum class AnalysisKind { amova, pairwise, pcoa };

// The distance file, the group file and the population files' path prefix.
struct AnalysisFiles {
  QString distancePath;
  QString groupPath;
  QString populationBase;
};

// One analysis as the dialog asks for it.
struct AnalysisRequest {
  AnalysisKind kind = AnalysisKind::amova;
  AnalysisFiles files;
  QString labelsPath;             // names for the populations; empty: numbers alone
  amova::AnalysisOptions options;  // AMOVA and pairwise Phi_PT
  int axes = 10;                   // PCoA
};

// What every results window shows besides its own figures.
struct ResultsCommon {
  AnalysisFiles files;
  amova::PopulationNames names;
  QString euclideanNote;  // the line the command line writes on the error stream; empty when none
  QString namesNote;      // why a labels file gave no names; empty when it did, or when there is none
};

struct AmovaResults {
  ResultsCommon common;
  amova::AmovaReport report;  // with its names, and the permuted values of each test
};

struct PairwiseResults {
  ResultsCommon common;
  amova::PairwiseReport report;
};

struct PcoaResults {
  ResultsCommon common;
  amova::PcoaResult result;
  amova::AmovaDesign design;  // who carries each fingerprint, for the sizes of the points
  // The report as velmora-pcoa prints it, written by the job: for thousands
  // of fingerprints it takes the window's thread tens of milliseconds.
  std::string reportText;
};

// The most permuted values of one test an AMOVA window keeps for its
// histogram (8 MB); beyond, the histogram shows the first ones.
inline constexpr int64_t histogramValueLimit = 1000000;

// Returns the path `text` names as the library takes it (the file system's encoding).
std::string filePath(const QString& text);

// Returns the AMOVA of `request`; throws what loadAmovaInput() and runAmova() throw.
AmovaResults runAmovaJob(const AnalysisRequest& request, const velmora::AnalysisControl& control);
// Returns pairwise Phi_PT of `request`; throws as runAmovaJob().
PairwiseResults runPairwiseJob(const AnalysisRequest& request, const velmora::AnalysisControl& control);
// Returns the PCoA of `request`; throws what loadAmovaInput() and principalCoordinates() throw.
PcoaResults runPcoaJob(const AnalysisRequest& request, const velmora::AnalysisControl& control);

}  // namespace velmora::ui
