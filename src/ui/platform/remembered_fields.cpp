// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/remembered_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

namespace velmora::ui {

// Saves and reloads form fields, with each widget's object name as its key. Both functions try the
// same four widget types in turn and pass over other types. Renaming a widget therefore loses its
// stored value, and two fields of one name in a group would share a value. The list must hold no
// null pointer.
void rememberFields(QSettings& store, const QList<QWidget*>& fields) {
  for (QWidget* field : fields) {
    const QString key = field->objectName();
    if (const auto* line = qobject_cast<QLineEdit*>(field)) {
      store.setValue(key, line->text());
    } else if (const auto* spin = qobject_cast<QSpinBox*>(field)) {
      store.setValue(key, spin->value());
    } else if (const auto* check = qobject_cast<QCheckBox*>(field)) {
      store.setValue(key, check->isChecked());
    } else if (const auto* list = qobject_cast<QComboBox*>(field)) {
      store.setValue(key, list->currentText());
    }
  }
}

void recallFields(const QSettings& store, const QList<QWidget*>& fields) {
  for (QWidget* field : fields) {
    const QVariant value = store.value(field->objectName());
    // A missing key gives an invalid value, which would otherwise clear a line edit or uncheck a
    // box.
    if (!value.isValid()) continue;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      line->setText(value.toString());
    } else if (auto* spin = qobject_cast<QSpinBox*>(field)) {
      bool isNumber = false;
      const int number = value.toInt(&isNumber);
      // Stored text "12" sets 12, while "abc" fails to convert and leaves the field alone. The
      // spin box itself clamps a number outside its range.
      if (isNumber) spin->setValue(number);
    } else if (auto* check = qobject_cast<QCheckBox*>(field)) {
      check->setChecked(value.toBool());
    } else if (auto* list = qobject_cast<QComboBox*>(field)) {
      const int index = list->findText(value.toString());
      // findText gives -1 for an entry not in the list, and index -1 would deselect the current
      // one.
      if (index >= 0) list->setCurrentIndex(index);
    }
  }
}

}  // namespace velmora::ui
