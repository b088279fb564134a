// SPDX-License-Identifier: GPL-3.0-or-later
// The functions R calls (R/ wraps each in the package's own): R objects
// turned into the job layer's requests, each job run by a JobRunner, and
// its results turned back into R objects. The tables travel as the CSV text
// of the command lines, which R reads into data frames, so that their
// columns are the command lines' own.
#include <Rcpp.h>

#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "analysis/amova/amova_report.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/diversity/diversity_csv.h"
#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/data_set_records.h"
#include "analysis/jobs/data_set_run.h"
#include "analysis/jobs/diversity_job.h"
#include "analysis/jobs/diversity_options.h"
#include "analysis/jobs/option_rules.h"
#include "analysis/jobs/run_files_job.h"
#include "analysis/jobs/run_input.h"
#include "analysis/jobs/tree_job.h"
#include "analysis/jobs/mantel_job.h"
#include "analysis/jobs/mantel_options.h"
#include "analysis/mantel/mantel_report.h"
#include "analysis/pcoa/pcoa_report.h"
#include "base/version.h"
#include "formats/data_set_import.h"
#include "formats/importers.h"
#include "job_runner.h"
#include "prep/distance_measure.h"
#include "r_records.h"
#include "runfiles/run_files.h"

using velmora::AnalysisControl;
namespace amova = velmora::amova;
namespace jobs = velmora::jobs;
namespace rglue = velmora::rglue;

namespace {

using HeldRun = std::shared_ptr<const amova::AmovaInput>;

// Throws the first refusal of the readings of options in `refusals` (an empty one: the option was read).
void throwFirstRefusal(std::initializer_list<std::string> refusals) {
  // The braced list at the call has already run its readers, left to right, before this loop
  // starts, so an option that could be read is stored even when another is refused. The caller
  // hears of the leftmost refusal and not of later ones.
  for (const std::string& refusal : refusals) {
    if (!refusal.empty()) throw std::invalid_argument(refusal);
  }
}

// The name is looked up on the R thread before a job starts, so a wrong measure costs no work. The
// message reaches R unchanged, as throwAsRError passes on what().
velmora::DistanceMeasure measureOf(const std::string& name) {
  const auto measure = velmora::measureNamed(name);
  if (!measure) throw std::invalid_argument("measure takes excoffier, huff or simple-matching, not '" + name + "'");
  return *measure;
}

// The list must hold the three names read here: Rcpp throws for a name that a list lacks. Fields
// of the choice that are not set here keep their defaults.
velmora::MissingDataChoice filtersOf(const Rcpp::List& missing) {
  velmora::MissingDataChoice choice;
  choice.maxMissingPerMarker = Rcpp::as<double>(missing["max_missing"]);
  choice.maxMissingPerIndividual = Rcpp::as<double>(missing["max_missing_individual"]);
  choice.maxMissingPerMarkerChosen = Rcpp::as<bool>(missing["max_missing_chosen"]);
  return choice;
}

// The data set of a `source` of kind "data": its records and its name.
jobs::DataSetSource dataSourceOf(const Rcpp::List& source, const Rcpp::List& missing) {
  // Must run on the R thread, as it reads R objects. The records are copied into C++ memory here,
  // so the job that later works on the source touches nothing of R's.
  return jobs::sourceOfRecords(rglue::recordsFromR(Rcpp::List(source["records"])), filtersOf(missing),
                               Rcpp::as<std::string>(source["name"]));
}

// What an analysis of a run needs from R: a data set to make the run of, or the files of one.
struct RunSource {
  // Tells which of the other fields count: data and measure when true, files when false.
  // runInputOf branches on it and leaves the other side unread.
  bool fromData = false;
  jobs::DataSetSource data;
  velmora::DistanceMeasure measure = velmora::DistanceMeasure::excoffier;
  jobs::RunInput files;
};

// Does the R side of preparing a run: what the job needs is copied out of the list here, and
// runInputOf does the heavy part later on the job's thread. The measure's name is checked for a
// data source alone; for a run read from files it is ignored.
RunSource runSourceOf(const Rcpp::List& source, const std::string& measure, const Rcpp::List& missing) {
  RunSource run;
  if (Rcpp::as<std::string>(source["kind"]) == "data") {
    run.fromData = true;
    run.data = dataSourceOf(source, missing);
    run.measure = measureOf(measure);
    return run;
  }
  // The four paths must come in the order in which cpp_read_run fills the same struct: distance,
  // group, base, labels.
  const Rcpp::CharacterVector files = source["files"];
  run.files.files = {Rcpp::as<std::string>(files[0]), Rcpp::as<std::string>(files[1]),
                     Rcpp::as<std::string>(files[2]), Rcpp::as<std::string>(files[3])};
  // An external pointer that R saved and loaded again comes back with a null address. get()
  // returns that null without throwing, and the run then goes on with the file paths alone.
  // Otherwise the shared pointer is copied, so the job keeps its own share of the run even if R
  // collects the external pointer meanwhile.
  const Rcpp::XPtr<HeldRun> held(static_cast<SEXP>(source["run"]));
  if (held.get() != nullptr) run.files.inMemory = *held;
  return run;
}

// Returns the run input of `source`, made or read on the job's thread, and
// the individuals of a run made of a data set.
std::pair<jobs::RunInput, std::shared_ptr<const std::vector<velmora::IndividualRow>>> runInputOf(
    const RunSource& source, const AnalysisControl& control) {
  // A run from files has no list of individuals here, so the second half is null; callers that
  // pass it on as heldIndividuals hand over that null.
  if (!source.fromData) return {source.files, nullptr};
  // Takes the control so that the thread count and the stop request reach this work too, which is
  // why it belongs inside the job and not before it.
  jobs::DataSetRun run = jobs::runOfDataSet(source.data, source.measure, control);
  return {std::move(run.input), std::move(run.individuals)};
}

// The default adjustment serves cpp_amova, which has no such argument; it goes through the same
// reader as a user's choice, so it must stay a name that readAdjustment accepts.
amova::AnalysisOptions optionsOf(double permutations, double seed, bool cloneCorrect, const std::string& correction,
                                 const std::string& adjustment = "holm") {
  amova::AnalysisOptions options;
  throwFirstRefusal({jobs::readAdjustment(adjustment, options.adjustment),
                     jobs::readCorrection(correction, options.correction)});
  // R has no 64-bit integer type, so counts and seeds arrive as doubles, which hold whole numbers
  // exactly up to 2^53 (9007199254740992), far beyond R's integer limit of 2147483647. The cast
  // drops a fraction: 999.7 becomes 999.
  options.permutations = static_cast<int64_t>(permutations);
  options.seed = static_cast<uint64_t>(seed);
  options.cloneCorrect = cloneCorrect;
  return options;
}

// Gives R a vector of zero, one or two strings, the names note first. Empty notes are left out, so
// R can test the length instead of looking for empty strings.
Rcpp::CharacterVector noteOf(const jobs::RunAnalysisNotes& notes) {
  std::vector<std::string> lines;
  if (!notes.namesNote.empty()) lines.push_back(notes.namesNote);
  if (!notes.euclideanNote.empty()) lines.push_back(notes.euclideanNote);
  return rglue::charactersOf(lines);
}

}  // namespace

// [[Rcpp::export(rng = false)]]
std::string cpp_version() { return std::string(velmora::programVersion); }

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_read(std::string path, int levels, SEXP missingCode) {
  // The whole body sits inside guarded, as in the other functions here that take arguments, so
  // that a refusal, a failed conversion or an error of the job leaves as an R error with the
  // engine's wording.
  return rglue::guarded([&] {
    std::optional<int32_t> code;
    // NULL from R leaves the code unset, which is different from giving some number: the reader is
    // then told of no code at all.
    if (!Rf_isNull(missingCode)) code = Rcpp::as<int>(missingCode);
    const std::string labels = velmora::existingLabelsBeside(path);
    // The reader is not handed the control, so more threads would change nothing. For the same
    // reason an interrupt during the reading is raised in R once the reading has ended, not
    // before.
    rglue::JobRunner runner(1);
    const jobs::DataSetRecords records =
        runner.run([&](const AnalysisControl&) { return jobs::readDataSetRecords(path, levels == 2, code, labels); });
    // Builds R objects, so it has to wait until the job is over and control is back on the R
    // thread. The empty list of marker names becomes NULL in R.
    Rcpp::List result = rglue::recordsToR(records, {});
    // Assigning to a name that the list does not have yet appends an element, so this adds to what
    // recordsToR returned.
    result["labels_file"] = labels;
    return result;
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_import(std::string path, std::string format, int levels, int missingCode) {
  return rglue::guarded([&] {
    const auto inputFormat = velmora::formats::inputFormatNamed(format);
    // Checked before the runner is made, so a wrong format name is refused without opening the
    // file.
    if (!inputFormat) throw std::invalid_argument("format takes genalex, csv or structure, not '" + format + "'");
    velmora::formats::ImportOptions options;
    options.levels = levels;
    options.missingCode = missingCode;
    rglue::JobRunner runner(1);
    const velmora::formats::ImportedDataSet imported = runner.run(
        [&](const AnalysisControl&) { return velmora::formats::importDataSet(*inputFormat, path, options); });
    // The records made by recordsOfImport carry no marker names, so those are taken from the table
    // and passed beside them.
    Rcpp::List result = rglue::recordsToR(rglue::recordsOfImport(imported), rglue::markerNamesOf(imported.table));
    result["summary"] = velmora::formats::importSummary(imported);
    return result;
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_make_data(Rcpp::IntegerMatrix states, Rcpp::CharacterVector population, SEXP region,
                         Rcpp::CharacterVector individuals, Rcpp::CharacterVector markers) {
  // No JobRunner here: the loop and rowMajorStates read R vectors, which must happen on the R
  // thread, and the conversion that follows runs there too. It therefore cannot be interrupted.
  return rglue::guarded([&] {
    namespace formats = velmora::formats;
    formats::MarkerTable table;
    // No file stands behind this table, so the name of a call takes the place of the path.
    table.path = "velmora_data()";
    const int n = states.nrow();
    const int m = states.ncol();
    table.markerCount = m;
    table.markerNames.assign(markers.begin(), markers.end());
    // NULL for the region means two levels. The regions vector is then empty, and the loop below
    // must not index it; its test of threeLevel sees to that.
    const bool threeLevel = !Rf_isNull(region);
    const Rcpp::CharacterVector regions = threeLevel ? Rcpp::CharacterVector(region) : Rcpp::CharacterVector(0);
    // Regions, and populations within them, by first appearance, as the importers list them.
    std::map<std::string, int32_t> regionIndex;
    // Keyed by region index and name together, so that a population name used in two regions makes
    // two populations: (0, "A") and (1, "A") get separate indices. With two levels the region
    // index is -1 throughout and the name alone decides.
    std::map<std::pair<int32_t, std::string>, int32_t> populationIndex;
    for (int i = 0; i < n; ++i) {
      const formats::InputPlace place{i + 1, 0};
      int32_t r = -1;
      if (threeLevel) {
        const std::string name(regions[i]);
        // emplace offers the next free index but keeps the old entry if the name is known, so the
        // index and the place in table.regions stay equal. Regions N, S, N give 0, 1, 0, and the
        // list holds N and S.
        auto [at, added] = regionIndex.emplace(name, static_cast<int32_t>(table.regions.size()));
        if (added) table.regions.push_back({name, place});
        r = at->second;
      }
      const std::string name(population[i]);
      auto [at, added] = populationIndex.emplace(std::make_pair(r, name), static_cast<int32_t>(table.populations.size()));
      if (added) table.populations.push_back({name, r, place});
      // One individual per row, in row order, which must match the rows of the states set below.
      table.individuals.push_back({std::string(individuals[i]), at->second, place});
    }
    // rowMajorStates writes the records' mark for a missing state, while the table's readers look
    // for the table's own mark. Were the two to differ, missing states would be misread, so the
    // build stops instead.
    static_assert(formats::stateMissing == jobs::recordMissing, "a table and records mark a missing state alike");
    table.states = rglue::rowMajorStates(states);
    formats::ImportOptions options;
    options.levels = threeLevel ? 3 : 2;
    // The table is moved into the conversion and must not be used afterwards; what follows reads
    // imported.table.
    const formats::ImportedDataSet imported = formats::convertTable(std::move(table), options);
    return rglue::recordsToR(rglue::recordsOfImport(imported), rglue::markerNamesOf(imported.table));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_read_run(std::string distance, std::string group, std::string base, std::string labels, int threads) {
  return rglue::guarded([&] {
    jobs::RunInput input;
    input.files = {distance, group, base, labels};
    rglue::JobRunner runner(threads);
    // The run is held by a shared pointer that itself lives on the heap, because an R external
    // pointer can carry just a plain address. Until the list is built, the unique_ptr owns it and
    // frees it if something throws.
    auto held = std::make_unique<HeldRun>(runner.run([&](const AnalysisControl& control) {
      if (!labels.empty()) jobs::populationNamesOf(labels);  // a labels file that cannot be read fails here
      return jobs::loadRunInput(input, control);
    }));
    // The figures are read into locals before the list is built: C++ does not fix the order in
    // which the arguments of create() are evaluated, and release() below empties held, after which
    // reading through it would fail.
    const amova::AmovaDesign& design = (*held)->design;
    const int fingerprints = (*held)->distances.fingerprintCount();
    // A double, since an R integer ends at 2147483647.
    const auto individuals = static_cast<double>(design.individualCount);
    const auto populations = static_cast<int>(design.populations.size());
    const auto regions = static_cast<int>(design.regions.size());
    const Rcpp::CharacterVector notes = rglue::charactersOf(design.notes);
    // Ownership passes to R here: the true registers a finalizer that deletes the shared pointer
    // when R collects the object. Analyses started from it hold shares of their own, taken in
    // runSourceOf.
    return Rcpp::List::create(Rcpp::Named("run") = Rcpp::XPtr<HeldRun>(held.release(), true),
                              Rcpp::Named("fingerprints") = fingerprints, Rcpp::Named("individuals") = individuals,
                              Rcpp::Named("populations") = populations, Rcpp::Named("regions") = regions,
                              Rcpp::Named("notes") = notes);
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_amova(Rcpp::List source, std::string measure, Rcpp::List missing, double permutations, double seed,
                     bool cloneCorrect, std::string correction, int threads) {
  return rglue::guarded([&] {
    // Reads the R lists before the job starts; inside the job, run is plain C++ data.
    const RunSource run = runSourceOf(source, measure, missing);
    jobs::AmovaRequest request;
    request.options = optionsOf(permutations, seed, cloneCorrect, correction);
    rglue::JobRunner runner(threads);
    const jobs::AmovaJobResults results = runner.run([&](const AnalysisControl& control) {
      // The job works on its own copy of the request and fills in the input there, as making the
      // input may be long and belongs on the job's thread. The individuals are dropped, since this
      // request takes none.
      jobs::AmovaRequest job = request;
      job.input = runInputOf(run, control).first;
      return jobs::runAmovaJob(job, control);
    });
    return Rcpp::List::create(Rcpp::Named("text") = amova::formatReport(results.report),
                              Rcpp::Named("csv") = amova::formatCsv(results.report),
                              Rcpp::Named("notes") = noteOf(results.notes));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_pairwise(Rcpp::List source, std::string measure, Rcpp::List missing, double permutations,
                        double seed, bool cloneCorrect, std::string correction, std::string adjust, int threads) {
  return rglue::guarded([&] {
    const RunSource run = runSourceOf(source, measure, missing);
    jobs::AmovaRequest request;
    request.options = optionsOf(permutations, seed, cloneCorrect, correction, adjust);
    rglue::JobRunner runner(threads);
    const jobs::PairwiseJobResults results = runner.run([&](const AnalysisControl& control) {
      jobs::AmovaRequest job = request;
      job.input = runInputOf(run, control).first;
      return jobs::runPairwiseJob(job, control);
    });
    std::vector<std::string> names;
    // Walks the populations in the order of the result, so that population_names[i] in R is the
    // label of populations[i].
    for (int32_t number : results.report.result.populations) {
      names.push_back(amova::populationLabel(number, results.report.populationNames));
    }
    return Rcpp::List::create(Rcpp::Named("text") = amova::formatPairwiseReport(results.report),
                              Rcpp::Named("csv") = amova::formatPairwiseCsv(results.report),
                              Rcpp::Named("populations") = Rcpp::IntegerVector(results.report.result.populations.begin(),
                                                                               results.report.result.populations.end()),
                              Rcpp::Named("population_names") = rglue::charactersOf(names),
                              Rcpp::Named("notes") = noteOf(results.notes));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_pcoa(Rcpp::List source, std::string measure, Rcpp::List missing, int axes, int threads) {
  return rglue::guarded([&] {
    const RunSource run = runSourceOf(source, measure, missing);
    rglue::JobRunner runner(threads);
    const jobs::PcoaJobResults results = runner.run([&](const AnalysisControl& control) {
      jobs::PcoaRequest request;
      // Takes both halves of the pair at once: the input and, for a run made of a data set, its
      // individuals. For a run from files the second is null.
      std::tie(request.input, request.heldIndividuals) = runInputOf(run, control);
      request.axes = axes;
      return jobs::runPcoaJob(request, control);
    });
    const std::string individualsCsv =
        results.individuals.empty() ? std::string() : amova::formatPcoaIndividualsCsv(results.result, results.individuals);
    // Who carries each fingerprint: a point per fingerprint and population, as the desktop's scatter draws it.
    std::vector<int> fingerprint;
    std::vector<int> population;
    std::vector<double> individuals;
    for (const amova::Population& carriers : results.design.populations) {
      // fingerprints and counts run in parallel within a population. Fingerprints are stored from
      // 0 and shown from 1, so a population numbered 3 with fingerprints {0, 4} and counts {2, 1}
      // gives the rows (1, 3, 2) and (5, 3, 1).
      for (std::size_t f = 0; f < carriers.fingerprints.size(); ++f) {
        fingerprint.push_back(carriers.fingerprints[f] + 1);
        population.push_back(carriers.number);
        individuals.push_back(static_cast<double>(carriers.counts[f]));
      }
    }
    // A separate pass gives one row per population, whatever number of points it has above.
    std::vector<int> numbers;
    std::vector<std::string> names;
    for (const amova::Population& carriers : results.design.populations) {
      numbers.push_back(carriers.number);
      names.push_back(amova::populationLabel(carriers.number, results.names));
    }
    return Rcpp::List::create(
        Rcpp::Named("text") = results.reportText, Rcpp::Named("csv") = amova::formatPcoaCsv(results.result),
        Rcpp::Named("individuals_csv") = individualsCsv,
        Rcpp::Named("points") = Rcpp::DataFrame::create(Rcpp::Named("fingerprint") = fingerprint,
                                                        Rcpp::Named("population") = population,
                                                        Rcpp::Named("individuals") = individuals),
        Rcpp::Named("populations") = Rcpp::DataFrame::create(Rcpp::Named("population") = numbers,
                                                             Rcpp::Named("name") = rglue::charactersOf(names)),
        Rcpp::Named("notes") = noteOf(results.notes));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_diversity(Rcpp::List source, Rcpp::List missing, std::string by, std::string ploidy,
                         std::string polymorphic, int lmMinAbsent, double permutations, double seed, int threads) {
  return rglue::guarded([&] {
    jobs::DiversityRequest request;
    // The source's kind is not looked at: this analysis works from records, and a source that
    // lacks them makes Rcpp throw.
    request.source = dataSourceOf(source, missing);
    // A reference into the request, so what the readers and assignments below store is what the
    // job sees.
    velmora::diversity::DiversitySettings& settings = request.settings;
    throwFirstRefusal({jobs::readGroupBy(by, settings.groupBy), jobs::readPloidy(ploidy, settings.ploidy),
                       jobs::readPolymorphism(polymorphic, settings.polymorphism)});
    settings.lmMinAbsent = lmMinAbsent;
    settings.permutations = static_cast<int64_t>(permutations);
    settings.seed = static_cast<uint64_t>(seed);
    rglue::JobRunner runner(threads);
    const jobs::DiversityResults results =
        runner.run([&](const AnalysisControl& control) { return jobs::runDiversityJob(request, control); });
    Rcpp::CharacterVector tables;
    std::vector<std::string> tableNames;
    // Table and name are pushed in the same turn of the loop, so the names set afterwards line up
    // with the tables.
    for (const velmora::diversity::DiversityTableKind kind : velmora::diversity::diversityTableKinds) {
      tables.push_back(velmora::diversity::formatDiversityCsv(results.report, kind));
      tableNames.push_back(velmora::diversity::diversityTableName(kind));
    }
    tables.names() = rglue::charactersOf(tableNames);
    return Rcpp::List::create(Rcpp::Named("text") = results.text, Rcpp::Named("tables") = tables,
                              Rcpp::Named("notes") = rglue::charactersOf(results.notes));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_distances(Rcpp::List source, std::string measure, Rcpp::List missing, int threads) {
  return rglue::guarded([&] {
    const jobs::DataSetSource data = dataSourceOf(source, missing);
    const velmora::DistanceMeasure kind = measureOf(measure);
    rglue::JobRunner runner(threads);
    // The run outlives its job because a second one needs it: the first makes the run, the second
    // computes the distances from it.
    auto run = std::make_shared<jobs::DataSetRun>(
        runner.run([&](const AnalysisControl& control) { return jobs::runOfDataSet(data, kind, control); }));
    // The vector can be made neither earlier nor inside a job: its length is known once the run
    // exists, and R memory must be allocated on the R thread. R_xlen_t allows more than 2147483647
    // pairs.
    Rcpp::NumericVector values(static_cast<R_xlen_t>(jobs::individualPairCount(*run)));
    // The job gets a bare pointer and writes doubles through it without calling R. The vector must
    // stay alive in this scope until the job ends, as that is what keeps R from collecting the
    // memory.
    double* out = values.begin();
    runner.run([&](const AnalysisControl& control) {
      jobs::individualDistances(*run, out, control);
      // JobRunner::run keeps the result in an optional, which cannot hold void, so a job without a
      // result returns a dummy value.
      return 0;
    });
    const velmora::DataSet& kept = run->prepared.dataSet;
    Rcpp::IntegerVector records(kept.individualCount);
    // Individuals are counted from 1 and the vector from 0: the record number of individual 1 goes
    // to records[0].
    for (int32_t i = 1; i <= kept.individualCount; ++i) records[i - 1] = kept.recordNumberOf(i);
    // Handed to R as stored; unlike in the points of cpp_pcoa, no 1 is added.
    const std::vector<int32_t>& fingerprintOf = run->prepared.fingerprints.fingerprintOf;
    return Rcpp::List::create(Rcpp::Named("values") = values, Rcpp::Named("records") = records,
                              Rcpp::Named("fingerprints") =
                                  Rcpp::IntegerVector(fingerprintOf.begin(), fingerprintOf.end()));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_write_files(Rcpp::List source, std::string dataPath, std::string directory, std::string distance,
                           std::string group, std::string population, std::string fingerprint, std::string measure,
                           Rcpp::List missing, int threads) {
  return rglue::guarded([&] {
    const jobs::DataSetSource data = dataSourceOf(source, missing);
    jobs::RunFilesRequest request;
    request.settings.dataFilePath = dataPath;
    // "out" becomes "out/", while "out/" and an empty string stay as they are. The test for empty
    // must come first, since back() on an empty string is undefined.
    request.settings.outputDirectory = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    // The levels and the filters are taken from the same source as the records, so settings and
    // records cannot disagree.
    request.settings.twoLevelAnalysis = data.twoLevelAnalysis;
    request.settings.missingData = data.missingData;
    // measureOf throws for an unknown name here, before the job starts, so nothing has been
    // written by then.
    request.inputs = {distance, group, population, fingerprint, measureOf(measure)};
    request.records = data.records;
    rglue::JobRunner runner(threads);
    const jobs::RunFilesResults results =
        runner.run([&](const AnalysisControl& control) { return jobs::writeRunFiles(request, control); });
    return Rcpp::List::create(Rcpp::Named("messages") = rglue::charactersOf(results.messages),
                              Rcpp::Named("notes") = rglue::charactersOf(results.notes));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_tree(Rcpp::List source, Rcpp::List missing, std::string of, std::string measure,
                    std::string populationDistance, std::string ploidy, std::string method, std::string outgroup,
                    double bootstrap, double seed, std::string negative, int threads) {
  return rglue::guarded([&] {
    jobs::TreeRequest request;
    request.source = dataSourceOf(source, missing);
    // These readings must come before the choice of measure, which tests the leaves and the
    // population distance they store.
    throwFirstRefusal({jobs::readTreeLeaves(of, request.leaves),
                       jobs::readPopulationDistance(populationDistance, request.populationDistance),
                       jobs::readTreePloidy(ploidy, request.ploidy), jobs::readTreeMethod(method, request.method),
                       jobs::readNegativeLengths(negative, request.negative)});
    // The measure's default and values depend on the leaves, as velmora-tree's --measure does.
    const bool phi = request.leaves == velmora::trees::LeafKind::populations &&
                     request.populationDistance == velmora::trees::PopulationDistance::phiPT;
    // Sets the default first, so that an empty measure keeps it and a given one overwrites it
    // below. In the other cases the request's own initial measure is the default.
    if (phi) request.measure = jobs::defaultPhiMeasure;
    if (!measure.empty()) {
      // One of the two readers runs, not both, so a name is judged by the set of measures that
      // fits the leaves.
      throwFirstRefusal({phi ? jobs::readPhiMeasure(measure, request.measure)
                             : jobs::readTreeMeasure(measure, request.measure)});
    }
    request.outgroup = outgroup;
    request.replicates = static_cast<int64_t>(bootstrap);
    request.seed = static_cast<uint64_t>(seed);
    rglue::JobRunner runner(threads);
    const jobs::TreeResults results =
        runner.run([&](const AnalysisControl& control) { return jobs::runTreeJob(request, control); });
    const velmora::trees::TreeReport& report = results.report;
    Rcpp::CharacterVector label;
    Rcpp::IntegerVector number;
    Rcpp::IntegerVector individuals;
    Rcpp::CharacterVector populations;
    for (const velmora::trees::TreeLeaf& leaf : report.leaves) {
      label.push_back(leaf.label);
      number.push_back(leaf.number);
      individuals.push_back(leaf.individuals);
      std::string list;
      // The populations of a leaf become one string, as a data frame column holds one value per
      // row: {2, 5} gives "2 5", a single 2 gives "2", and none gives an empty string. The
      // separator is chosen before the append, so none leads.
      for (int32_t population : leaf.populations) list += (list.empty() ? "" : " ") + std::to_string(population);
      populations.push_back(list);
    }
    std::vector<int> numbers;
    std::vector<std::string> names;
    for (const auto& [populationNumber, name] : report.populationNames) {
      numbers.push_back(populationNumber);
      names.push_back(name);
    }
    // Rcpp takes stringsAsFactors out of the columns and passes it on to R as an option, so labels
    // and names stay strings instead of becoming factors.
    return Rcpp::List::create(
        Rcpp::Named("text") = results.text, Rcpp::Named("newick") = report.newick,
        Rcpp::Named("leaves") = Rcpp::DataFrame::create(Rcpp::Named("label") = label, Rcpp::Named("number") = number,
                                                        Rcpp::Named("individuals") = individuals,
                                                        Rcpp::Named("populations") = populations,
                                                        Rcpp::Named("stringsAsFactors") = false),
        Rcpp::Named("population_names") =
            Rcpp::DataFrame::create(Rcpp::Named("population") = numbers, Rcpp::Named("name") = rglue::charactersOf(names),
                                    Rcpp::Named("stringsAsFactors") = false),
        Rcpp::Named("cophenetic") = report.copheneticR, Rcpp::Named("notes") = rglue::charactersOf(report.notes));
  });
}

// [[Rcpp::export(rng = false)]]
Rcpp::List cpp_mantel(Rcpp::List source, std::string measure, Rcpp::List missing, std::string coordinates,
                      std::string level, std::string individuals, std::string genetic, std::string geneticMatrix,
                      std::string geographic, std::string method, std::string control, bool cloneCorrect,
                      std::string correction, double permutations, double seed, int threads) {
  return rglue::guarded([&] {
    const RunSource run = runSourceOf(source, measure, missing);
    jobs::MantelRequest request;
    request.coordinatesPath = coordinates;
    request.individualsPath = individuals;
    request.geneticMatrixPath = geneticMatrix;
    request.controlPath = control;
    request.cloneCorrect = cloneCorrect;
    request.permutations = static_cast<int64_t>(permutations);
    request.seed = static_cast<uint64_t>(seed);
    // Refusals are settled on the R thread, before the job reads a file or makes a run.
    throwFirstRefusal({jobs::readMantelLevel(level, request.level), jobs::readGeneticDistance(genetic, request.genetic),
                       jobs::readGeography(geographic, request.geography), jobs::readMantelMethod(method, request.method),
                       jobs::readCorrection(correction, request.correction)});
    rglue::JobRunner runner(threads);
    const jobs::MantelJobResults results = runner.run([&](const AnalysisControl& control) {
      jobs::MantelRequest job = request;
      // Fills the copy, not the shared request. The individuals are null for a run from files.
      std::tie(job.input, job.heldIndividuals) = runInputOf(run, control);
      return jobs::runMantelJob(job, control);
    });
    std::string pairs;
    // The writer hands over the text in pieces, and each is copied into the string at once, so no
    // view of it is kept after the callback returns.
    velmora::mantel::writeMantelPairs(results.report, [&](std::string_view piece) { pairs.append(piece); });
    return Rcpp::List::create(Rcpp::Named("text") = results.reportText,
                              Rcpp::Named("csv") = velmora::mantel::formatMantelCsv(results.report),
                              Rcpp::Named("pairs") = pairs, Rcpp::Named("notes") = noteOf(results.notes));
  });
}
