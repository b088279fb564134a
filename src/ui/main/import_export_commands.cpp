// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/import_export_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <exception>
#include <new>
#include <string>

#include "prep/messages.h"
#include "base/file_error.h"
#include "runfiles/labels.h"
#include "formats/prepared_exports.h"
#include "ui/main/data_set_file.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"

namespace velmora::ui {

namespace {

using formats::InputFormat;

// The formats of the import dialog's filters, in their order; All Files follows.
constexpr InputFormat filterFormats[] = {InputFormat::genalex, InputFormat::csv, InputFormat::structure};
// The order in which All Files tries the formats: GenAlEx's counts and
// STRUCTURE's row pairs are the strictest tests, a CSV header takes any names.
constexpr InputFormat detectionOrder[] = {InputFormat::genalex, InputFormat::structure, InputFormat::csv};

QString title() { return QString::fromUtf8(messages::programTitle); }

// The formats and run-file libraries take paths as std::string in the file system's encoding, so
// every QString path goes through here on its way to them; decoded() is the way back for their
// messages.
std::string encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Returns a message's text from the formats library, whose paths are in the
// file system's encoding.
QString decoded(const char* text) { return QFile::decodeName(QByteArray(text)); }

void showError(QWidget* parent, const QString& text, const QString& informative = {}) {
  MessageBox::show(parent, text, title(), MessageBox::Buttons::ok, MessageBox::Icon::exclamation, informative);
}

// Shows the busy pointer over `over` while it lives.
class BusyPointer {
 public:
  explicit BusyPointer(QWidget* over) : m_over(over) { Pointer::setBusy(m_over, true); }
  ~BusyPointer() { Pointer::setBusy(m_over, false); }
  // A copy's destructor would take the busy pointer off while the first object still lives, so
  // each object must stay the only one for its setBusy() pair.
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QWidget* m_over;
};

// Returns true when `path` names one of the files of the run `files`, which
// the project must never replace.
bool isFileOfRun(const QString& path, const RunFiles& files) {
  // The labels file is tested apart from the run's other files, and only when the run has one; its
  // stored path is decoded first so that both sides of the comparison are QStrings.
  if (!files.labels.empty() && isSameFile(path, decoded(files.labels.c_str()))) return true;
  return velmora::isRunFile(files, encoded(path));
}

}  // namespace

// The first three filters must stay in the order of filterFormats, because formatOfFilter() goes
// by position alone; a filter inserted in one and not in the other would have files read as the
// wrong format.
const QString ImportExportCommands::importFilter = QStringLiteral(
    "GenAlEx CSV (*.csv)|*.csv|CSV/TSV (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|"
    "STRUCTURE (*.str;*.stru;*.txt)|*.str;*.stru;*.txt|All Files (*.*)|*.*");

const QString ImportExportCommands::projectFilter =
    QStringLiteral("Arlequin Projects (*.arp)|*.arp|All Files (*.*)|*.*");

const QString ImportExportCommands::individualsFilter = QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");

// Each phrase carries its article, since the callers set it straight after "as": "Imported
// oaks.csv as a CSV or TSV table".
QString ImportExportCommands::formatDescription(InputFormat format) {
  switch (format) {
    case InputFormat::genalex: return QStringLiteral("a GenAlEx sheet");
    case InputFormat::csv: return QStringLiteral("a CSV or TSV table");
    case InputFormat::structure: return QStringLiteral("a STRUCTURE file");
  }
  return {};
}

std::optional<InputFormat> ImportExportCommands::formatOfFilter(int index) {
  // Filters count from 1 and the array from 0: index 3 gives filterFormats[2], STRUCTURE, while 4
  // (All Files) and 0 or less give nothing.
  if (index < 1 || index > static_cast<int>(std::size(filterFormats))) return std::nullopt;
  return filterFormats[index - 1];
}

QString ImportedDocument::editorText() const {
  QString text = QString::fromUtf8(data.dataSet.data(), static_cast<qsizetype>(data.dataSet.size()));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Only one line end goes: "1,2\r\n3,4\r\n" becomes "1,2\n3,4", but an empty last line would keep
  // its own. The replacement above must come first, or a CR would be left at the end.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

QString ImportedDocument::summary() const {
  // All three texts go in by one arg() call, which replaces the markers in a single pass; a file
  // name that itself contains "%2" is therefore shown as it is.
  return QStringLiteral("Imported %1 as %2: %3")
      .arg(QFileInfo(sourcePath).fileName(), ImportExportCommands::formatDescription(format),
           QString::fromStdString(formats::importSummary(data)));
}

QString ImportedDocument::details() const {
  QStringList lines;
  if (data.missingCount > 0) {
    lines.append(QStringLiteral("The missing-data choice now has the code %1 for the following runs "
                                "(Make files > Missing Data...).")
                     .arg(data.missingCode));
  }
  // The menu item named follows the numbering the import found, so that the user starts the run
  // with the matching number of levels.
  lines.append(data.numbering.threeLevel ? QStringLiteral("Run it with Make files > 3-Level.")
                                         : QStringLiteral("Run it with Make files > 2-Level."));
  lines.append(QStringLiteral("Saving the data set also writes the names of its records beside it, as "
                              "NAME.labels.csv for the data file NAME.dat."));
  return lines.join(QLatin1Char('\n'));
}

std::optional<ImportedDocument> ImportExportCommands::importDataSet(QWidget* parent, int32_t missingCode) {
  m_importDialog.setTitle(QStringLiteral("Import Data Set"));
  m_importDialog.setFilter(importFilter);
  // The filter index the dialog last reported is handed back to it, so the format chosen for one
  // import is offered again for the next.
  m_importDialog.setFilterIndex(m_importDialog.selectedFilterIndex());
  const std::optional<QString> path = m_importDialog.showOpen(parent);
  if (!path) return std::nullopt;
  const QString name = QFileInfo(*path).fileName();
  // Read again after the dialog has closed, since the user can change the filter in it. An empty
  // value means All Files and turns the loop below into a detection.
  const std::optional<InputFormat> chosen = formatOfFilter(m_importDialog.selectedFilterIndex());

  formats::ImportOptions options;
  options.missingCode = missingCode;
  QStringList reasons;
  try {
    // The busy pointer belongs to the try block, so it is gone before a handler, or the code after
    // the block, shows a message box.
    BusyPointer busy(parent);
    for (InputFormat format : detectionOrder) {
      // With a chosen format the loop makes one attempt; under All Files it makes up to three and
      // the first success returns, dropping the reasons gathered before it.
      if (chosen && format != *chosen) continue;
      try {
        return ImportedDocument{formats::importDataSet(format, encoded(*path), options), *path, format};
      } catch (const velmora::FileError& error) {
        // A FileError means only that this format does not fit, so it is noted and the next one is
        // tried. Other exceptions leave the loop for the outer handlers and end the import.
        reasons.append(chosen ? decoded(error.what())
                              : QStringLiteral("As %1: %2").arg(formatDescription(format), decoded(error.what())));
      }
    }
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, from which bad_alloc derives
    // and which would otherwise take it.
    showError(parent, QStringLiteral("There is not enough memory to import %1.").arg(name));
    return std::nullopt;
  } catch (const std::exception& error) {
    showError(parent, QStringLiteral("%1 could not be imported.").arg(name), QString::fromUtf8(error.what()));
    return std::nullopt;
  }
  // Reached only when every format tried ended in a FileError: reasons then holds one entry for a
  // chosen format and three under All Files.
  if (chosen) {
    showError(parent, QStringLiteral("%1 could not be imported as %2.").arg(name, formatDescription(*chosen)),
              reasons.join(QLatin1Char('\n')));
  } else {
    showError(parent,
              QStringLiteral("%1 is not a GenAlEx sheet, a STRUCTURE file or a CSV or TSV table that VELMORA "
                             "can read. Choose its format in the Import dialog's file types to see only that "
                             "format's reason.")
                  .arg(name),
              reasons.join(QLatin1Char('\n')));
  }
  return std::nullopt;
}

bool ImportExportCommands::exportArlequinProject(QWidget* parent, const RunFiles& files) {
  if (files.distance.empty()) {
    showError(parent, QStringLiteral("An Arlequin project is made from the files of a run. Make them first with "
                                     "Make files > 2-Level or 3-Level."));
    return false;
  }
  m_projectDialog.setTitle(QStringLiteral("Export Arlequin Project"));
  m_projectDialog.setFilter(projectFilter);
  m_projectDialog.setFilterIndex(1);
  const QFileInfo distance(decoded(files.distance.c_str()));
  // completeBaseName() drops only the last extension, so a distance file runs/oaks.v2.txt offers
  // runs/oaks.v2.arp.
  m_projectDialog.setFileName(QDir(distance.path()).filePath(distance.completeBaseName() + QStringLiteral(".arp")));
  const std::optional<QString> path = m_projectDialog.showSaveAs(parent);
  if (!path) return false;
  // Tested before the overwrite question, so that nobody is asked to confirm replacing a file that
  // is then refused.
  if (isFileOfRun(*path, files)) {
    showError(parent, QStringLiteral("%1 is a file of the run the project is made from; choose another name.")
                          .arg(*path));
    return false;
  }
  if (!MessageBox::mayOverwrite(parent, *path, title())) return false;

  std::vector<std::string> notes;
  try {
    BusyPointer busy(parent);
    std::optional<velmora::Labels> labels;
    // The labels are read before the project is written; if that throws, writeArlequinProject() is
    // not called.
    if (!files.labels.empty()) labels = velmora::Labels::read(files.labels);
    // The pointer leads into the local optional, which outlives the call; null tells the writer
    // that the run has no labels.
    formats::writeArlequinProject(files, encoded(*path), labels ? &*labels : nullptr, &notes);
  } catch (const velmora::FileError& error) {
    showError(parent, QStringLiteral("The Arlequin project could not be written."), decoded(error.what()));
    return false;
  } catch (const std::bad_alloc&) {
    showError(parent, QStringLiteral("There is not enough memory to write the Arlequin project."));
    return false;
  } catch (const std::exception& error) {
    showError(parent, QStringLiteral("The Arlequin project could not be written."), QString::fromUtf8(error.what()));
    return false;
  }
  QStringList noteLines;
  for (const std::string& note : notes) noteLines.append(QStringLiteral("Note: ") + QString::fromStdString(note));
  MessageBox::show(parent, QStringLiteral("Arlequin project written: %1").arg(*path), title(),
                   MessageBox::Buttons::ok, MessageBox::Icon::none, noteLines.join(QLatin1Char('\n')));
  return true;
}

bool ImportExportCommands::exportIndividualsFile(QWidget* parent, const RunFiles& files, const std::string& table) {
  if (files.distance.empty() || table.empty()) {
    showError(parent, QStringLiteral("The individuals file is made by a run. Make the files first with Make files > "
                                     "2-Level or 3-Level."));
    return false;
  }
  m_individualsDialog.setTitle(QStringLiteral("Individuals File"));
  m_individualsDialog.setFilter(individualsFilter);
  m_individualsDialog.setFilterIndex(1);
  const QFileInfo distance(decoded(files.distance.c_str()));
  m_individualsDialog.setFileName(
      QDir(distance.path()).filePath(distance.completeBaseName() + QStringLiteral("_individuals.csv")));
  const std::optional<QString> chosen = m_individualsDialog.showSaveAs(parent);
  if (!chosen) return false;
  QString path = *chosen;
  // The extension is added before the two checks below, so that they test the path really written:
  // "oaks" is checked and saved as "oaks.csv", while "oaks.txt" stays.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  if (isFileOfRun(path, files)) {
    showError(parent, QStringLiteral("%1 is a file of the run; choose another name.").arg(path));
    return false;
  }
  if (!MessageBox::mayOverwrite(parent, path, title())) return false;
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and puts it in place only at commit(). A failed open or a
  // short write stops the chain before that, and a file already at the path keeps its contents.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(table.data(), static_cast<qint64>(table.size())) == static_cast<qint64>(table.size()) &&
                       file.commit();
  if (!written) {
    showError(parent, QStringLiteral("The individuals file could not be written."),
              path + QStringLiteral(": ") + file.errorString());
    return false;
  }
  return true;
}

}  // namespace velmora::ui
