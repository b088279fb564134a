// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests that drive the main window share: the platform layer
// answered by the test instead of a person, a fresh main window over fresh
// settings and a temporary folder for each test, every window closed and
// the settings store let go after it, the program restarted on a store, and
// the texts of the message boxes shown. A test class inherits it beside
// QObject and calls its steps from initTestCase, init and cleanup.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ui/main/data_set_editor.h"
#include "ui/main/main_window.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/platform/settings_store.h"
#include "widget_lookup.h"

namespace velmora::testing {

// Returns the texts of the message boxes shown since the last clear.
inline QStringList messageTexts() {
  QStringList texts;
  for (const velmora::ui::MessageBox::Shown& box : velmora::ui::MessageBox::shown()) texts.append(box.text);
  return texts;
}

// Writes `bytes` to `path`; returns true when they were written.
inline bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class MainWindowFixture {
 protected:
  // For initTestCase: message boxes, file dialogs and the pointer answer the
  // test, and ending the program ends nothing.
  void answerThePlatform() {
    velmora::ui::MessageBox::setTestMode(true);
    velmora::ui::Pointer::setTestMode(true);
    velmora::ui::FileDialog::setTestMode(true);
    velmora::ui::setEndProgramHandler([] {});
    m_startDirectory = QDir::currentPath();
  }

  // For init, before the test's own set-up: fresh settings, no answers left
  // from the test before, an empty temporary folder.
  void startTest() {
    m_settings = {};
    velmora::ui::MessageBox::clearTestState();
    velmora::ui::FileDialog::clearTestState();
    velmora::ui::Pointer::clearTestState();
    m_directory = std::make_unique<QTemporaryDir>();
    if (!m_directory->isValid()) qFatal("cannot make a temporary folder");
  }

  // Opens the main window over m_settings; returns whether it was shown.
  [[nodiscard]] bool openMainWindow() {
    m_window = std::make_unique<velmora::ui::MainWindow>(m_settings);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
  }

  // For cleanup: no settings store chosen (also when a test that chose one
  // failed before letting it go), every window closed and deleted, the folder removed.
  void closeEverything() {
    velmora::ui::SettingsStore::useFile(QString());
    m_window.reset();
    QDir::setCurrent(m_startDirectory);
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_directory.reset();
  }

  // The program ends and starts again on the settings store at `store`: every
  // window closed and deleted, the settings it keeps only while it runs
  // forgotten, a fresh main window opened; returns whether it was shown.
  bool restartOnStore(const QString& store) {
    m_window.reset();
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_settings = {};
    velmora::ui::SettingsStore::useFile(store);
    return openMainWindow();
  }

  // Copies `source` into the temporary folder as `name` and opens it as File > Open Data File does.
  QString openCopy(const QString& source, const QString& name = "data.dat") {
    const QString path = m_directory->filePath(name);
    QFile::remove(path);
    if (!QFile::copy(source, path)) qFatal("cannot copy %s", qPrintable(source));
    m_window->openDataFileAt(path);
    return path;
  }

  // Returns the editor of the main window.
  velmora::ui::DataSetEditor* editor() const {
    return child<velmora::ui::DataSetEditor>(m_window.get(), "dataSetEditor");
  }

  velmora::ui::SharedSettings m_settings;
  std::unique_ptr<QTemporaryDir> m_directory;
  std::unique_ptr<velmora::ui::MainWindow> m_window;
  QString m_startDirectory;
};

}  // namespace velmora::testing
