// SPDX-License-Identifier: GPL-3.0-or-later
// The label of a field of a dialog: its Alt key reaches the field, and a
// screen reader names the field by it.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace velmora::ui {

// Returns a label of `text` ("&Seed:") on `parent` for `field`, which a
// screen reader then names "Seed" unless it has a name of its own.
QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent);

}  // namespace velmora::ui
