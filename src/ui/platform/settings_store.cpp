// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/settings_store.h"

#include <QSettings>
#include <memory>

namespace velmora::ui {

namespace {

// Owns the one settings store, null until a store is chosen. Choosing another destroys the old
// object, so a pointer from settings() must not be kept across a change.
std::unique_ptr<QSettings>& store() {
  static std::unique_ptr<QSettings> settings;
  return settings;
}

}  // namespace

QSettings* SettingsStore::settings() { return store().get(); }

void SettingsStore::useUserSettings() {
  store() = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VELMORA"),
                                        QStringLiteral("VELMORA"));
}

void SettingsStore::useFile(const QString& path) {
  if (store()) store()->sync();
  // The old store is gone before the new one opens, and an empty path leaves none.
  store().reset();
  if (!path.isEmpty()) store() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

}  // namespace velmora::ui
