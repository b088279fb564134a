// SPDX-License-Identifier: GPL-3.0-or-later
// The labels of the dialogs' fields.
#include "ui/analysis/field_label.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace velmora::ui {

QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(field);
  // Qt would read the label's text with its colon.
  if (field->accessibleName().isEmpty()) {
    QString name = text;
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    field->setAccessibleName(name);
  }
  return label;
}

}  // namespace velmora::ui
