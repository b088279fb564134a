#include "app/program_routines.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "app/shared_settings.h"
#include "app/window_registry.h"
#include "ui/close_reason.h"
#include "ui/data_set_editor.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace velmora::app {

namespace {

const QString programTitle = QStringLiteral("VELMORA");

std::function<void()>& endProgramHandler() {
  static std::function<void()> handler;
  return handler;
}

// The data file last found too large for the editor. The editor never held
// its text, so saving the editor over it would destroy the data set.
QString& tooLargeFilePath() {
  static QString path;
  return path;
}

bool isSameFile(const QString& a, const QString& b) {
  const QFileInfo first(a);
  const QFileInfo second(b);
  if (first.exists() && second.exists()) return first.canonicalFilePath() == second.canonicalFilePath();
  return first.absoluteFilePath() == second.absoluteFilePath();
}

// Returns the whole content of `file`, or at most `limit` + 1 bytes of it, so
// that a huge file (or an endless device) is never read into memory whole.
bool readUpTo(QFile& file, qint64 limit, QByteArray& content) {
  content.clear();
  while (content.size() <= limit) {
    const QByteArray chunk = file.read(qMin<qint64>(limit + 1 - content.size(), 1 << 20));
    if (chunk.isEmpty()) return file.error() == QFileDevice::NoError;
    content.append(chunk);
  }
  return true;
}

QString decodeDataFile(const QByteArray& content) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(content);
  // Files written on the desktop of origin are in its 8-bit code page.
  if (utf8.hasError()) text = QString::fromLatin1(content);
  return text;
}

void showOpenFailure(QWidget* parent) {
  ui::MessageBox::show(parent,
                       QStringLiteral("Error encountered while trying to open file, please retry."),
                       QStringLiteral("Text Editor"), ui::MessageBox::Buttons::ok,
                       ui::MessageBox::Icon::exclamation);
}

void showSaveFailure(QWidget* parent) {
  ui::MessageBox::show(parent, QStringLiteral("Error occurred trying to close file, please retry."),
                       programTitle, ui::MessageBox::Buttons::ok, ui::MessageBox::Icon::exclamation);
}

}  // namespace

OpenOutcome openDataSet(ui::MainWindow& window, const QString& path) {
  try {
    QFile file(path);
    QByteArray content;
    if (!file.open(QIODevice::ReadOnly) || !readUpTo(file, window.editor()->capacity(), content)) {
      showOpenFailure(&window);
      return OpenOutcome::Failed;
    }
    file.close();
    if (content.size() > window.editor()->capacity()) {
      window.editor()->clear();
      tooLargeFilePath() = path;
      return OpenOutcome::TooLarge;
    }
    window.editor()->setPlainText(decodeDataFile(content));
    window.closeAction()->setEnabled(true);
    addRecentFile(window);
    window.setCaptionPath(path);
    return OpenOutcome::Loaded;
  } catch (...) {
    showOpenFailure(&window);
    return OpenOutcome::Failed;
  }
}

void saveDataSet(ui::MainWindow& window, const QString& path) {
  try {
    if (sharedSettings().dataFileTooLarge == 1 && isSameFile(path, tooLargeFilePath())) {
      ui::MessageBox::show(&window,
                           QStringLiteral("This data file is too large to display within VELMORA'S "
                                          "text editor, so the editor's text has not been saved "
                                          "over it."),
                           programTitle, ui::MessageBox::Buttons::ok,
                           ui::MessageBox::Icon::exclamation);
      return;
    }
    // A dot file is "hidden" here only by convention and is as precious as any
    // other file, so every existing file that is not a directory is asked about.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
      const auto answer =
          ui::MessageBox::show(&window, QStringLiteral("Overwrite existing file?"), programTitle,
                               ui::MessageBox::Buttons::yesNo, ui::MessageBox::Icon::none);
      if (answer != ui::MessageBox::Answer::yes) return;
    }
    QString text = window.editor()->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text.append(QLatin1String("\r\n"));
    const QByteArray bytes = text.toUtf8();

    // The text goes to a temporary file that replaces the data file only when
    // it is complete, so a full disk never leaves the user without either.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);  // a writable file in a read-only folder
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      file.cancelWriting();
      showSaveFailure(&window);
      return;
    }
    window.setCaptionPath(path);
  } catch (...) {
    showSaveFailure(&window);
  }
}

void addRecentFile(ui::MainWindow& window) {
  window.setRecentSeparatorVisible(true);
  const QString& path = sharedSettings().dataFilePath;
  if (window.recentFiles().contains(path)) return;
  window.appendRecentFile(path);
}

QString directoryWithSeparator(const QString& directory) {
  if (directory.endsWith(QLatin1Char('/'))) return directory;
  return directory + QLatin1Char('/');
}

void exitOnUserClose(ui::CloseReason reason) {
  if (reason != ui::CloseReason::closedByUser && reason != ui::CloseReason::terminatedByTaskManager) return;
  {
    // The windows closed here must not come back into this routine as user closes.
    ui::CloseReasonScope scope(ui::CloseReason::closedByProgram);
    WindowRegistry& windows = windowRegistry();
    if (windows.aboutBox) windows.aboutBox->close();
    if (windows.mainWindow) windows.mainWindow->close();
    if (windows.outputFilesDialog) windows.outputFilesDialog->close();
  }
  endProgram();
}

void endProgram() {
  if (endProgramHandler()) {
    endProgramHandler()();
    return;
  }
  // exit() leaves every event loop, also that of a modal dialog.
  QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { endProgramHandler() = std::move(handler); }

}  // namespace velmora::app
