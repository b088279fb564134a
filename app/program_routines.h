// The program-wide routines of the desktop program: loading a data file into
// the main window's editor and saving it back, the recent-files list, and the
// ending of the program when a window is closed by the user.
#pragma once

#include <QString>
#include <functional>

#include "ui/close_reason.h"

namespace velmora::ui {
class MainWindow;
}

namespace velmora::app {

// What openDataSet made of a data file.
enum class OpenOutcome { Loaded, TooLarge, Failed };

// Loads the data file at `path` into `window`'s editor. Loaded: the editor
// holds the file's text, Close is enabled, the file is in the recent-files
// list and the caption names `path`. TooLarge: the file exceeds the editor's
// capacity; the editor is emptied and nothing else changes, no message is
// shown. Failed: the file could not be read; the open-failure message was
// shown and nothing changed.
OpenOutcome openDataSet(ui::MainWindow& window, const QString& path);

// Saves `window`'s editor to `path`: its text, lines ended by CR LF, followed
// by one more CR LF. An existing file is replaced only after the user answers
// Yes to the overwrite prompt; on success the caption names `path`. A failure
// shows the save-failure message and leaves the caption unchanged. While the
// data file at `path` is the one too large for the editor, it is never written
// over: a message says so instead.
void saveDataSet(ui::MainWindow& window, const QString& path);

// Adds dataFilePath to `window`'s recent-files list unless it is listed, and
// shows the list's separator.
void addRecentFile(ui::MainWindow& window);

// Returns `directory` followed by one "/" (a root "/" stays "/").
QString directoryWithSeparator(const QString& directory);

// Called by a window that is about to close, with its close reason. For closedByUser and terminatedByTaskManager it
// closes the About box, the main window and the output-files dialog, in this
// order, and ends the program; for the other reasons it does nothing.
// Never cancels the closing.
void exitOnUserClose(ui::CloseReason reason);

// Ends the program at once, asking nothing and saving nothing.
void endProgram();

// Replaces what endProgram does (tests record the call instead of ending the
// test); an empty handler restores the default.
void setEndProgramHandler(std::function<void()> handler);

}  // namespace velmora::app
