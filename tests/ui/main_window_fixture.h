// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests that drive the main window share: the platform layer
// answered by the test instead of a person, a fresh main window over fresh
// settings and a temporary folder for each test, and every window closed
// after it. A test class inherits it beside QObject and calls its steps
// from initTestCase, init and cleanup.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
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
#include "widget_lookup.h"

namespace velmora::testing {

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

  // For cleanup: every window closed and deleted, the folder removed.
  void closeEverything() {
    m_window.reset();
    QDir::setCurrent(m_startDirectory);
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_directory.reset();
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
