// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-convert: its command line, and whole conversions through the
// program: what it writes and says, and that a failure writes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/convert/convert_command_line.h"
#include "support/formats_test_support.h"
#include "robustness/child_process.h"

namespace velmora::formats {
namespace {

namespace fs = std::filesystem;
using testing::dataDir;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFile;
using velmora::testing::ChildLimits;
using velmora::testing::ProgramResult;
using velmora::testing::runProgramLimited;
using velmora::testing::temporaryFilesIn;

// Checks a converter at two levels. The ConvertCommandLine tests call parseConvertCommandLine
// directly and look at the struct it returns; the Convert tests start the built program as a child
// process and look at its exit status, its two output streams and the files it leaves. Each child
// gets a temporary directory to work in, so relative names on its command line and
// directory.file() names in the checks meet in the same place. Expected contents are literals here
// or files in the prepared and expected data folders. Many messages are compared word for word, so
// rewording one in the program means changing it here too.
const std::string prepared = dataDir + "/prepared";

// Relative names among the arguments are resolved against directory. VELMORA_BIN_DIR has to expand
// to a string literal, since it is joined to the program name by literal concatenation. The limits
// are the defaults of ChildLimits.
ProgramResult convert(const std::vector<std::string>& arguments, const std::string& directory) {
  return runProgramLimited(VELMORA_BIN_DIR "/velmora-convert", arguments, directory, ChildLimits{});
}

TEST(ConvertCommandLine, ReadsEachKindOfConversion) {
  // Mixes the two spellings of an option on purpose: "--levels=3" holds its value in the same
  // word, the others take the next word.
  ConvertCommandLine line = parseConvertCommandLine({"--from", "genalex", "--levels=3", "--missing-code", "9",
                                                     "--labels", "l.csv", "in.csv", "out.dat"});
  // An ASSERT, because the other fields are worth comparing only if the parse succeeded; the
  // parser's own message is printed when it did not.
  ASSERT_EQ(line.action, ConvertCommandLine::Action::run) << line.error;
  EXPECT_EQ(line.from, InputFormat::genalex);
  EXPECT_EQ(line.levels, 3);
  EXPECT_EQ(line.missingCode, 9);
  EXPECT_EQ(line.labelsPath, "l.csv");
  EXPECT_EQ(line.input, "in.csv");
  EXPECT_EQ(line.output, "out.dat");

  // An export made from the files of a run names them by options, so its single operand is the
  // output and input stays empty.
  line = parseConvertCommandLine({"--to", "r", "--distance-file", "x.dis", "--group-file", "x.grp",
                                  "--population-base", "out/pop", "bundle"});
  ASSERT_EQ(line.action, ConvertCommandLine::Action::run) << line.error;
  EXPECT_EQ(line.to, ExportFormat::r);
  EXPECT_EQ(line.populationBase, "out/pop");
  EXPECT_EQ(line.output, "bundle");
  EXPECT_TRUE(line.input.empty());
  // No --correction was given, so this is the default; the loop below shows that the word "none"
  // gives the same value.
  EXPECT_EQ(line.correction, amova::DistanceCorrection::none);
  // std::pair deduces const char* for each word, so literals of different lengths still give pairs
  // of one type, which the braced list needs.
  for (const auto& [word, correction] : {std::pair{"none", amova::DistanceCorrection::none},
                                         std::pair{"cailliez", amova::DistanceCorrection::cailliez},
                                         std::pair{"lingoes", amova::DistanceCorrection::lingoes}}) {
    line = parseConvertCommandLine({"--to", "r", "--distance-file", "x.dis", "--group-file", "x.grp", "--population-base",
                                    "p", "--correction", word, "bundle"});
    ASSERT_EQ(line.action, ConvertCommandLine::Action::run) << line.error;
    EXPECT_EQ(line.correction, correction) << word;
  }

  EXPECT_EQ(parseConvertCommandLine({"--help"}).action, ConvertCommandLine::Action::help);
  // On its own "--to csv" would be refused for its missing operands and levels; --version is
  // answered before such checks count.
  EXPECT_EQ(parseConvertCommandLine({"--to", "csv", "--version"}).action, ConvertCommandLine::Action::version);
}

// Each row expects one exact message, so the table also fixes which fault is reported when a
// command line has several. For example "--to arp a" has an unknown format, no --levels and one
// operand too few, and the format is what gets named.
TEST(ConvertCommandLine, RefusesWhatCannotBeMeant) {
  const std::vector<std::string> prep = {"--distance-file", "x.dis", "--group-file", "x.grp", "--population-base", "p"};
  // The three options that name a run's files. The lambda puts them in front of a copy of a row's
  // own words, so that a row shows only what it is about and is not refused for lacking them.
  const auto with = [&](std::vector<std::string> words, bool files) {
    if (files) words.insert(words.begin(), prep.begin(), prep.end());
    return words;
  };
  // Neighbouring rows mark borders between rules. A missing code of 1 lies within the range but
  // already means present, so it gets the same refusal as "x". "--labels" as the last word lacks a
  // value, while "--labels=" has an empty one, and the two messages differ. "--correction none" is
  // refused on an import although it asks for the default: giving the option at all is the error.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{}, "give either --from FORMAT (an import) or --to FORMAT (an export)"},
      {{"--from", "csv", "--to", "csv", "a", "b"}, "give either --from FORMAT (an import) or --to FORMAT (an export)"},
      {{"--from", "excel", "a", "b"}, "--from takes genalex, csv or structure, not 'excel'"},
      {{"--to", "arp", "a"}, "--to takes structure, genalex, csv, arlequin or r, not 'arp'"},
      {{"--from", "csv", "--levels", "4", "a", "b"}, "--levels takes 2 or 3, not '4'"},
      {{"--from", "csv", "--missing-code", "1", "a", "b"},
       "--missing-code takes a whole number from -32768 to 32767 other than 0 and 1 (the codes of present and absent), not '1'"},
      {{"--from", "csv", "--missing-code", "x", "a", "b"},
       "--missing-code takes a whole number from -32768 to 32767 other than 0 and 1 (the codes of present and absent), not 'x'"},
      {{"--from", "csv", "--labels"}, "option '--labels' needs a value"},
      {{"--from", "csv", "--labels=", "a", "b"}, "option '--labels' needs a file name"},
      {{"--from", "csv", "--quiet", "a", "b"}, "unknown option '--quiet'"},
      {{"--from", "csv", "a"}, "expected two operands, INPUT OUTPUT.dat, got 1"},
      {{"--from", "csv", "--labels", "b", "a", "b"}, "--labels and OUTPUT name the same file"},
      {{"--to", "structure", "a.dat", "a.str"}, "an export of a data set needs --levels 2 or 3 (the data file does not say which it is)"},
      {{"--to", "genalex", "--levels", "2", "a.dat"}, "expected two operands, DATAFILE OUTPUT, got 1"},
      {with({"--to", "csv", "--levels", "2", "a.dat", "a.csv"}, true),
       "--distance-file, --group-file and --population-base belong to --to arlequin and --to r"},
      {{"--to", "arlequin", "--distance-file", "x.dis", "out.arp"},
       "--to arlequin and --to r need --distance-file, --group-file and --population-base"},
      {with({"--to", "arlequin", "--levels", "2", "out.arp"}, true),
       "--levels and --missing-code belong to data sets; --to arlequin and --to r read the files of a run"},
      {with({"--to", "arlequin", "a", "b"}, true), "expected one operand, OUTPUT.arp, got 2"},
      {with({"--to", "r"}, true), "expected one operand, OUTPUT_DIR, got 0"},
      // velmora-amova's words for --correction.
      {with({"--to", "r", "--correction", "quasieuclid", "out"}, true), "--correction takes none, cailliez or lingoes, not 'quasieuclid'"},
      {with({"--to", "arlequin", "--correction", "cailliez", "out.arp"}, true),
       "--correction belongs to --to r: the R bundle applies it to distances that are not Euclidean"},
      {{"--from", "csv", "--correction", "none", "a", "b"},
       "--correction belongs to --to r: the R bundle applies it to distances that are not Euclidean"},
  };
  for (const Case& c : cases) {
    // The rows share the checks below, so without the arguments in the trace a failure would not
    // tell which row it came from.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ConvertCommandLine line = parseConvertCommandLine(c.arguments);
    EXPECT_EQ(line.action, ConvertCommandLine::Action::usageError);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(Convert, ImportWritesTheDataSetAndItsLabels) {
  TemporaryDirectory directory;
  const ProgramResult result = convert({"--from", "genalex", "--labels", "oaks.labels.csv", dataDir + "/oaks_genalex.csv",
                                        "oaks.dat"}, directory.path().string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The report goes to standard output, one entry for each file written, under the names given on
  // the command line.
  EXPECT_EQ(result.out, "oaks.dat: 24 individuals, 10 markers, 2 regions, 5 populations: a three-level data set; no missing "
                        "states.\noaks.labels.csv: the names of the records\n");
  EXPECT_EQ(readFile(directory.file("oaks.dat")), readFile(prepared + "/oaks.dat"));
  EXPECT_EQ(readFile(directory.file("oaks.labels.csv")), readFile(prepared + "/oaks.labels.csv"));

  // The data set runs as it is.
  const ProgramResult run = runProgramLimited(VELMORA_BIN_DIR "/velmora-prep", {"--levels", "3", "--distance-file", "o.dis", "--group-file",
                                                               "o.grp", "--population-name", "oak", "--quiet", "oaks.dat"},
                                              directory.path().string(), ChildLimits{});
  // A status of 0 shows that velmora-prep accepts the imported file unedited; the distances
  // compared next show that it also reads the same data from it.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(directory.file("o.dis")), readFile(prepared + "/oaks.dis"));
}

// The four exports share one directory and write under different names. How much is compared
// varies: the start of the STRUCTURE and GenAlEx files, one sample name in the Arlequin project,
// and the whole of the R bundle's files.
TEST(Convert, ExportsWriteWhatTheLibraryMakes) {
  TemporaryDirectory directory;
  const std::string dir = directory.path().string();
  ProgramResult result = convert({"--to", "structure", "--levels", "3", "--labels", prepared + "/oaks.labels.csv",
                                  prepared + "/oaks.dat", "oaks.str"}, dir);
  EXPECT_EQ(result.status, 0) << result.err;
  // A note goes to the error stream while the status stays 0, so text there does not by itself
  // mean failure.
  EXPECT_EQ(result.err, "velmora-convert: note: STRUCTURE files have no regions; the populations are numbered 1, 2, ... across them\n");
  EXPECT_TRUE(result.out.starts_with("oaks.str: read it in STRUCTURE with\nNUMINDS=24\nNUMLOCI=10\n")) << result.out;
  // After the marker names and a row with one 0 per marker come the individuals: "Q1", population
  // 1, then ten states. The next row starts with the same label and population. Rows end in CRLF.
  EXPECT_TRUE(readFile(directory.file("oaks.str")).starts_with("m1 m2 m3 m4 m5 m6 m7 m8 m9 m10\r\n0 0 0 0 0 0 0 0 0 0\r\n"
                                                              "Q1 1 1 1 1 1 0 1 0 0 0 1\r\nQ1 1 "));

  result = convert({"--to", "genalex", "--levels", "3", prepared + "/oaks.dat", "oaks.csv"}, dir);
  EXPECT_EQ(result.status, 0) << result.err;
  // The first row can be checked by adding up: 10 markers, 24 individuals, 5 populations of 5, 4,
  // 6, 4 and 5 (24 together), then 2 regions of 15 (5 + 4 + 6) and 9 (4 + 5). No --labels is given
  // here, so populations and regions carry numbered names.
  EXPECT_TRUE(readFile(directory.file("oaks.csv")).starts_with("10,24,5,5,4,6,4,5,2,15,9\r\noaks,,,pop1,pop2,pop3,pop4,pop5,,region1,region2\r\n"));

  result = convert({"--to", "arlequin", "--distance-file", prepared + "/oaks.dis", "--group-file", prepared + "/oaks.grp",
                    "--population-base", prepared + "/oak", "--labels", prepared + "/oaks.labels.csv", "oaks.arp"}, dir);
  EXPECT_EQ(result.status, 0) << result.err;
  // Joining the two streams checks in one step that both are empty.
  EXPECT_EQ(result.out + result.err, "");
  // The space within the population's name must survive inside the quotes.
  EXPECT_NE(readFile(directory.file("oaks.arp")).find("SampleName=\"Oak Hollow_4\""), std::string::npos);

  result = convert({"--to", "r", "--distance-file", prepared + "/oaks.dis", "--group-file", prepared + "/oaks.grp",
                    "--population-base", prepared + "/oak", "--labels", prepared + "/oaks.labels.csv", "bundle/r"}, dir);
  // Neither "bundle" nor "bundle/r" exists beforehand, so the export has to create both levels.
  EXPECT_EQ(result.status, 0) << result.err;
  for (const char* name : {"samples.csv", "structures.csv", "distances.csv", "amova.R"}) {
    EXPECT_EQ(readFile(directory.file(std::string("bundle/r/") + name)),
              readFile(testing::expectedDir + "/r_bundle/excoffier/" + name)) << name;
  }
}

// The steps share one directory and build on each other: good.csv, written for the second step, is
// the input of later ones, and the run folder filled in the loop is used again after it. Keep the
// order when adding steps.
TEST(Convert, AFailureWritesNothingAndKeepsWhatWasThere) {
  TemporaryDirectory directory;
  const std::string dir = directory.path().string();
  // The bad cell is reported as row 3, column 4: the header counts as row 1, and the columns count
  // from 1 with ind and pop included.
  writeFile(directory.file("bad.csv"), "ind,pop,m1,m2\n1,A,1,0\n2,A,1,x\n");
  writeFile(directory.file("out.dat"), "an earlier data set");
  // It opens with the labels header, so the import may replace it; the bad cell is then the only
  // reason for the file to stay as it is.
  const std::string earlierLabels = "record,individual,population_name,population,region_name,region\r\n1,x,A,1,,1\r\n";
  writeFile(directory.file("out.labels.csv"), earlierLabels);
  ProgramResult result = convert({"--from", "csv", "--labels", "out.labels.csv", "bad.csv", "out.dat"}, dir);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "velmora-convert: bad.csv: row 3, column 4: \"x\" is not a state (1 present, 0 absent; NA, -1, ? or "
                        "an empty cell missing)\n");
  EXPECT_EQ(readFile(directory.file("out.dat")), "an earlier data set");
  EXPECT_EQ(readFile(directory.file("out.labels.csv")), earlierLabels);

  // An output over the input would destroy it.
  writeFile(directory.file("good.csv"), "ind,pop,m1\n1,A,1\n");
  // The same file spelled differently, so comparing the two names as text would not notice the
  // clash. The message repeats the output as it was typed.
  result = convert({"--from", "csv", "good.csv", "./good.csv"}, dir);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmora-convert: ./good.csv: this would replace the input file; choose another name\n");
  EXPECT_EQ(readFile(directory.file("good.csv")), "ind,pop,m1\n1,A,1\n");

  // A folder that cannot be written: neither file appears, no temporary file stays.
  if (::geteuid() != 0) {
    // Skipped for root, whom permission bits do not stop from writing. Read and execute without
    // write lets the program look into the folder but not create anything there.
    fs::create_directory(directory.file("locked"));
    fs::permissions(directory.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    result = convert({"--from", "csv", "--labels", "l.csv", "good.csv", "locked/out.dat"}, dir);
    EXPECT_EQ(result.status, 1);
    // Only this part is searched for, which leaves whatever follows it in the message open.
    EXPECT_NE(result.err.find("locked/out.dat: cannot create the file"), std::string::npos) << result.err;
  }
  // The data set is written only with its labels: a labels name that cannot be created stops both.
  result = convert({"--from", "csv", "--labels", "no/such/folder/l.csv", "good.csv", "new.dat"}, dir);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("no/such/folder/l.csv: cannot create the file"), std::string::npos) << result.err;
  // new.dat would have gone into a writable directory, so nothing but the failed labels file can
  // have kept it away.
  EXPECT_FALSE(fs::exists(directory.file("new.dat")));
  // The directory is shared, so this also covers the failed conversions before it.
  EXPECT_TRUE(temporaryFilesIn(directory.path()).empty());

  // A project over a file it is made from would destroy the run.
  for (const char* name : {"oaks.dis", "oaks.grp", "oak3.pop", "oak12.pop", "oaks.labels.csv", "./sub/../oaks.dis"}) {
    // oak12.pop is no file of this run, which has five populations, yet it is refused as well: a
    // name of the form base, number, ".pop" is enough. The last name reaches oaks.dis by a detour,
    // which needs the folder sub to exist.
    SCOPED_TRACE(name);
    fs::create_directories(directory.file("run/sub"));
    for (const char* file : {"oaks.dis", "oaks.grp", "oak1.pop", "oak2.pop", "oak3.pop", "oak4.pop", "oak5.pop",
                             "oaks.labels.csv"}) {
      // From the second pass on the copies are already there, and without overwrite_existing
      // copy_file would throw. Overwriting also gives every pass intact files to start from.
      fs::copy_file(prepared + "/" + file, directory.file(std::string("run/") + file), fs::copy_options::overwrite_existing);
    }
    result = convert({"--to", "arlequin", "--distance-file", "oaks.dis", "--group-file", "oaks.grp", "--population-base",
                      "oak", "--labels", "oaks.labels.csv", name}, directory.file("run"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("velmora-convert: ") + name +
                              ": this would replace a file the project is made from; choose another name\n");
    // Checks the inputs after every pass, not just the one named as output.
    for (const char* file : {"oaks.dis", "oaks.grp", "oak3.pop", "oaks.labels.csv"}) {
      EXPECT_EQ(readFile(directory.file(std::string("run/") + file)), readFile(prepared + "/" + file)) << file;
    }
    EXPECT_FALSE(fs::exists(directory.file("run/oak12.pop")));
  }
  // The base given as one of its files, as a file dialog gives it, guards all of them.
  result = convert({"--to", "arlequin", "--distance-file", "oaks.dis", "--group-file", "oaks.grp", "--population-base",
                    "oak1.pop", "oak2.pop"}, directory.file("run"));
  // "oak1.pop" is taken as the base "oak", so its neighbour oak2.pop is protected too, not only
  // the file that was named.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmora-convert: oak2.pop: this would replace a file the project is made from; choose another name\n");
  EXPECT_EQ(readFile(directory.file("run/oak2.pop")), readFile(prepared + "/oak2.pop"));

  // Malformed run files: the message names the file and line.
  writeFile(directory.file("g.grp"), " 1 regions containing a total of 9 populations \n");
  result = convert({"--to", "arlequin", "--distance-file", prepared + "/oaks.dis", "--group-file", "g.grp",
                    "--population-base", prepared + "/oak", "x.arp"}, dir);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmora-convert: g.grp: row 1: the header counts 9 populations, but population 1 is on no region line\n");
  EXPECT_FALSE(fs::exists(directory.file("x.arp")));
}

// An existing file may be replaced only if its first line is the labels header, with or without a
// byte-order mark before it. This keeps a mistyped --labels from wiping out a user's data.
TEST(Convert, ALabelsFileReplacesOnlyALabelsFile) {
  const std::string labelsHeader = "record,individual,population_name,population,region_name,region";
  const std::string refused = "the file is there already and is not a labels file (it does not start with " +
                              labelsHeader + "); it was left as it was and nothing was written: give --labels another name";
  // A missing file and an empty one are different cases, hence the optional: nullopt lets the
  // import create the labels, while "" is a file that lacks the header and is refused. err also
  // selects which set of checks a row gets.
  struct Case {
    const char* name;
    std::optional<std::string> there;  // what the labels name holds before; nothing: no such file
    std::string err;                   // "": the import writes the labels
  } cases[] = {
      {"no such file", std::nullopt, ""},
      {"an earlier labels file", labelsHeader + "\r\n1,old,A,1,,1\r\n", ""},
      {"a labels file with a byte-order mark", "\xEF\xBB\xBF" + labelsHeader + "\n", ""},
      {"a GenAlEx sheet", "1,1,1,1\r\nT,,,A\r\nInd,Pop,x\r\n1,A,1\r\n", refused},
      {"a data set", "1 1\r\n1 0\r\n1 1\r\n", refused},
      {"the header further down", "notes\n" + labelsHeader + "\n", refused},
      {"an empty file", "", refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row has its own directory; otherwise an out.dat written by an accepted row would still
    // be there when a refused row checks that none exists.
    TemporaryDirectory directory;
    const std::string dir = directory.path().string();
    writeFile(directory.file("in.csv"), "ind,pop,m1\n1,A,1\n");
    if (c.there) writeFile(directory.file("victim.csv"), *c.there);
    const ProgramResult result = convert({"--from", "csv", "--labels", "victim.csv", "in.csv", "out.dat"}, dir);
    if (c.err.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      // The whole file is replaced, so the old record and the byte-order mark are gone. The row
      // reads: record 1, individual "1", population name A, population 1, no region name, region
      // 1.
      EXPECT_EQ(readFile(directory.file("victim.csv")), labelsHeader + "\r\n1,1,A,1,,1\r\n");
      EXPECT_TRUE(fs::exists(directory.file("out.dat")));
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "velmora-convert: victim.csv: " + c.err + "\n");
      // Dereferencing there relies on every refused row having contents; a refused row with
      // nullopt would be undefined behaviour here.
      EXPECT_EQ(readFile(directory.file("victim.csv")), *c.there);
      // The data set is held back together with the labels, although nothing stood in its own way.
      EXPECT_FALSE(fs::exists(directory.file("out.dat")));
    }
    // Checked for accepted rows too: a successful import must not leave its temporary files behind
    // either.
    EXPECT_TRUE(temporaryFilesIn(directory.path()).empty());
  }

  TemporaryDirectory directory;
  const std::string dir = directory.path().string();
  writeFile(directory.file("in.csv"), "ind,pop,m1\n1,A,1\n");
  fs::create_directory(directory.file("folder"));
  ProgramResult result = convert({"--from", "csv", "--labels", "folder", "in.csv", "out.dat"}, dir);
  EXPECT_EQ(result.status, 1);
  // A folder gets its own message instead of the one about a missing header.
  EXPECT_EQ(result.err, "velmora-convert: folder: --labels names a folder; give it the name of a labels file to write\n");
  EXPECT_FALSE(fs::exists(directory.file("out.dat")));

  // The labels over the input: the message names the input, not the output.
  result = convert({"--from", "csv", "--labels", "./in.csv", "in.csv", "out.dat"}, dir);
  EXPECT_EQ(result.status, 1);
  // The message starts with the input as typed, "in.csv", and not with the "./in.csv" given to
  // --labels.
  EXPECT_EQ(result.err, "velmora-convert: in.csv: --labels names the input file, which the labels would replace; "
                        "choose another name for them\n");
  EXPECT_EQ(readFile(directory.file("in.csv")), "ind,pop,m1\n1,A,1\n");
  EXPECT_FALSE(fs::exists(directory.file("out.dat")));
}

TEST(Convert, HelpAndVersion) {
  TemporaryDirectory directory;
  ProgramResult result = convert({"--help"}, directory.path().string());
  EXPECT_EQ(result.status, 0);
  // Compared with the library's own text, so this shows that the program prints it in full, not
  // what it says.
  EXPECT_EQ(result.out, convertUsageText());
  result = convert({"--version"}, directory.path().string());
  // The version is spelled out here and has to change together with the program's.
  EXPECT_EQ(result.out, "velmora-convert (VELMORA) 1.01\n"
            "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  result = convert({"--from", "csv"}, directory.path().string());
  // Status 2 is for a command line that cannot be used and comes with a pointer to --help;
  // conversions that fail after a valid command line end with 1.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "velmora-convert: expected two operands, INPUT OUTPUT.dat, got 0\nTry 'velmora-convert --help'.\n");
}

}  // namespace
}  // namespace velmora::formats
