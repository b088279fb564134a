// SPDX-License-Identifier: GPL-3.0-or-later
// A row of a dialog's form for a file: the path's field with a Browse...
// button beside it, reached by the label's Alt key and named for a screen
// reader. What Browse opens is the dialog's own.
#pragma once

#include <QList>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace velmora::ui {

struct FileRow {
  QLineEdit* field = nullptr;
  QPushButton* browse = nullptr;
};

// Adds to `form` the row of a file named `name` ("coordinates":
// coordinatesField, coordinatesBrowse) labelled `label`; both widgets go
// into `inputs`.
FileRow addFileRow(QWidget* dialog, QFormLayout* form, const char* name, const QString& label, QList<QWidget*>& inputs);

}  // namespace velmora::ui
