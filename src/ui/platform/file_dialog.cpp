// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

#include "ui/platform/modal_window_keeper.h"

namespace velmora::ui {

namespace {

struct TestState {
  bool on = false;
  // A chosen path with its filter (0: the pre-selected one), or a cancel.
  QQueue<std::optional<std::pair<QString, int>>> answers;
  QList<FileDialog::Request> requests;
};

TestState& testState() {
  static TestState state;
  return state;
}

struct FilterEntry {
  QString label;
  QStringList patterns;
};

QList<FilterEntry> parseFilter(const QString& filter) {
  QList<FilterEntry> entries;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    // Several patterns of one entry are separated by ";".
    for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      // In the filter list "*.*" means every file; Qt's wildcard would demand a dot.
      patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
    entries.append({parts.at(i), patterns});
  }
  return entries;
}

}  // namespace

QStringList FileDialog::qtNameFilters(const QString& filter) {
  QStringList filters;
  // Qt reads the patterns from the last parentheses and, with
  // HideNameFilterDetails, shows what stands before them: the label, unchanged.
  for (const FilterEntry& entry : parseFilter(filter))
    filters.append(entry.label + QStringLiteral(" (") + entry.patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')'));
  return filters;
}

QStringList FileDialog::patternsOf(const QString& filter, int index) {
  const QList<FilterEntry> entries = parseFilter(filter);
  if (index < 1 || index > entries.size()) return {};
  return entries.at(index - 1).patterns;
}

std::optional<QString> FileDialog::showOpen(QWidget* parent) { return showDialog(Kind::open, parent); }

std::optional<QString> FileDialog::showSaveAs(QWidget* parent) {
  return showDialog(Kind::saveAs, parent);
}

std::optional<QString> FileDialog::showDialog(Kind kind, QWidget* parent) {
  std::optional<QString> chosen;
  int chosenFilter = m_filterIndex;
  TestState& state = testState();
  if (state.on) {
    state.requests.append({kind, m_fileName, m_filter, m_filterIndex, QDir::currentPath(), m_title});
    if (!state.answers.isEmpty()) {
      if (const std::optional<std::pair<QString, int>> answer = state.answers.dequeue()) {
        chosen = answer->first;
        if (answer->second > 0) chosenFilter = answer->second;
      }
    }
  } else {
    QFileDialog dialog(parent);
    if (!m_title.isEmpty()) dialog.setWindowTitle(m_title);
    // Qt's own dialog, so that the filter labels and "*.*" behave as described above.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(kind == Kind::open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(kind == Kind::open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDirectory(QDir::currentPath());
    const QStringList filters = qtNameFilters(m_filter);
    dialog.setNameFilters(filters);
    if (m_filterIndex >= 1 && m_filterIndex <= filters.size())
      dialog.selectNameFilter(filters.at(m_filterIndex - 1));
    if (!m_fileName.isEmpty()) dialog.selectFile(m_fileName);
    new ModalWindowKeeper(&dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().constFirst();
      // Qt names the filter by what the list shows: with the details hidden, the label alone.
      const QString selected = dialog.selectedNameFilter();
      const QList<FilterEntry> entries = parseFilter(m_filter);
      for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).label == selected || filters.at(i) == selected) chosenFilter = static_cast<int>(i) + 1;
    }
  }
  if (!chosen) return std::nullopt;
  m_fileName = *chosen;
  m_selectedFilterIndex = chosenFilter;
  // The dialog leaves the working directory at the chosen file's folder.
  QDir::setCurrent(QFileInfo(*chosen).absolutePath());
  return chosen;
}

void FileDialog::setTestMode(bool on) { testState().on = on; }

void FileDialog::queuePath(const QString& path, int filterIndex) {
  testState().answers.enqueue(std::pair<QString, int>(path, filterIndex));
}

void FileDialog::queueCancel() { testState().answers.enqueue(std::nullopt); }

QList<FileDialog::Request> FileDialog::requests() { return testState().requests; }

void FileDialog::clearTestState() {
  testState().answers.clear();
  testState().requests.clear();
}

}  // namespace velmora::ui
