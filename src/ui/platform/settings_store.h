// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's settings store: what the program remembers from one use to
// the next (the Analysis dialogs' fields, the Save Figure dialog's format and
// sizes), per user.
//
// Nothing is remembered until a store is chosen: the program's start-up
// chooses the user's own settings; a test chooses an INI file of its own, so
// that no test reads or writes the user's settings. Choosing a file again
// reads it anew, as the next start of the program would.
#pragma once

#include <QString>

class QSettings;

namespace velmora::ui {

class SettingsStore {
 public:
  // Returns the store in use, or nullptr while none is chosen.
  static QSettings* settings();

  // Makes the user's own settings of the program the store.
  static void useUserSettings();

  // Test seam: makes the INI file at `path` the store (the file written so
  // far is put on disk first); an empty path chooses none.
  static void useFile(const QString& path);
};

}  // namespace velmora::ui
