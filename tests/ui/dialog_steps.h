// SPDX-License-Identifier: GPL-3.0-or-later
// Steps the desktop program's tests share: working in a modal dialog from
// inside its event loop, whole runs through the output-files dialog, and the
// files a folder holds.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "ui/prep/output_files_dialog.h"
#include "widget_lookup.h"

namespace velmora::testing {

// Runs `open` (which shows a modal dialog of type T and returns when it has
// closed) and `steps` on that dialog from inside its event loop; a dialog
// that `steps` leaves open is rejected. Returns true when the dialog opened.
template <typename T>
bool inModalDialog(const std::function<void()>& open, const std::function<void(T&)>& steps) {
  bool opened = false;
  QTimer::singleShot(0, [&] {
    QPointer<T> dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog.isNull()) return;
    opened = true;
    steps(*dialog);
    if (!dialog.isNull() && dialog->isVisible()) dialog->reject();
  });
  open();
  return opened;
}

// The names a run through the output-files dialog is given.
struct RunNames {
  QString distance = "dist.dis";
  QString group = "group.grp";
  QString population = "pop";
};

// Opens the output-files dialog of `window` through "2-Level" (`level` 2) or
// "3-Level", types `names` and presses Start; returns true when the run completed.
inline bool runThroughDialog(QWidget* window, int level, const RunNames& names = {}) {
  bool completed = false;
  inModalDialog<ui::OutputFilesDialog>(
      [&] { trigger(window, level == 2 ? "twoLevelAction" : "threeLevelAction"); },
      [&](ui::OutputFilesDialog& dialog) {
        child<QLineEdit>(&dialog, "distanceFileField")->setText(names.distance);
        child<QLineEdit>(&dialog, "groupFileField")->setText(names.group);
        child<QLineEdit>(&dialog, "populationNameField")->setText(names.population);
        const QMetaObject::Connection watch = QObject::connect(
            &dialog, &ui::OutputFilesDialog::runEnded, [&](RunOutcome outcome) { completed = outcome == RunOutcome::completed; });
        child<QPushButton>(&dialog, "startButton")->click();
        QObject::disconnect(watch);
      });
  return completed;
}

// Returns the bytes of the file at `path`, or "<missing>" when it cannot be read.
inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// Returns every file directly in `directory` but `skip`, name to bytes.
inline QMap<QString, QByteArray> filesIn(const QString& directory, const QStringList& skip = {}) {
  QMap<QString, QByteArray> files;
  for (const QFileInfo& info : QDir(directory).entryInfoList(QDir::Files))
    if (!skip.contains(info.fileName())) files.insert(info.fileName(), readBytes(info.filePath()));
  return files;
}

}  // namespace velmora::testing
