// SPDX-License-Identifier: GPL-3.0-or-later
// What the results windows of the Analysis menu show: the results of a job
// of the analysis library (the same jobs the command lines run), with the
// run's files for the window's title and the notes the command line writes
// on its error stream.
#pragma once

#include <QString>
#include <map>
#include <QStringList>
#include <string>
#include <vector>

#include "analysis/amova/amova_report.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/diversity_job.h"
#include "analysis/jobs/tree_job.h"
#include "analysis/mantel/mantel_report.h"
#include "analysis/pcoa/pcoa.h"
#include "runfiles/individuals_file.h"
#include "runfiles/population_names.h"
#include "runfiles/run_files.h"
#include "ui/platform/file_paths.h"

namespace velmora::ui {

enum class AnalysisKind { diversity, amova, pairwise, pcoa, tree, mantel };

// What every results window of a run's analysis shows besides its own figures.
struct ResultsCommon {
  RunFiles files;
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
  // Who is who: the rows of the run's individuals file, when the window's
  // run is the one made in this session; empty when not known.
  std::vector<IndividualRow> individuals;
  // The regions' names, by number, as the individuals file gives them.
  std::map<int32_t, std::string> regionNames;
};

struct MantelResults {
  ResultsCommon common;
  // Every pair's values, r, p, the permuted r kept for the histogram, the line.
  mantel::MantelReport report;
  std::string reportText;  // as velmora-mantel prints it, written by the job
};

struct DiversityResults {
  std::string dataFilePath;  // as the job read it, for the window's title
  jobs::DiversityResults job;
  // Per table of diversity::diversityTableKinds, its CSV as --csv prints it,
  // made by the job: the loci table of a large study takes a while.
  std::vector<std::string> tables;
  QStringList notes;  // what the command line writes on its error stream, and why no names
};

struct TreeResults {
  std::string dataFilePath;  // as the job read it, for the window's title
  jobs::TreeResults job;     // the tree, its report and its Newick text
  QStringList notes;         // the report's notes, and why the labels gave no names
};

// The most permuted values of one test an AMOVA or Mantel window keeps for
// its histogram (8 MB); beyond, the histogram shows the first ones.
inline constexpr int64_t histogramValueLimit = 1000000;

// Returns the common part of the results of a job on `files`.
ResultsCommon resultsCommonOf(const RunFiles& files, const amova::PopulationNames& names,
                              const jobs::RunAnalysisNotes& notes);

}  // namespace velmora::ui
