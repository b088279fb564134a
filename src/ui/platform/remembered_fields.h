// SPDX-License-Identifier: GPL-3.0-or-later
// Fields kept in the settings store (settings_store.h) under their object
// names: a line edit's text, a spin box's value, a check box's state, a
// list's chosen entry (by its text, so that a list that gains entries still
// finds it). A value the store does not hold, or a list entry that no longer
// exists, leaves the field as it is.
#pragma once

#include <QList>

class QSettings;
class QWidget;

namespace velmora::ui {

// Writes the fields of `fields` into the current group of `store`.
void rememberFields(QSettings& store, const QList<QWidget*>& fields);

// Sets the fields of `fields` from the current group of `store`.
void recallFields(const QSettings& store, const QList<QWidget*>& fields);

}  // namespace velmora::ui
