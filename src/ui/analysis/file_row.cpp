// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/file_row.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/analysis/field_label.h"

namespace velmora::ui {

FileRow addFileRow(QWidget* dialog, QFormLayout* form, const char* name, const QString& label, QList<QWidget*>& inputs) {
  FileRow row;
  row.field = new QLineEdit(dialog);
  row.field->setObjectName(QLatin1String(name) + QStringLiteral("Field"));
  row.field->setMinimumWidth(360);
  row.browse = new QPushButton(QStringLiteral("Browse..."), dialog);
  row.browse->setObjectName(QLatin1String(name) + QStringLiteral("Browse"));
  row.browse->setAutoDefault(false);
  auto* line = new QHBoxLayout;
  line->addWidget(row.field, 1);
  line->addWidget(row.browse);
  // A label of its own, so that its Alt key reaches the field and a screen reader names it.
  QLabel* caption = fieldLabel(label, row.field, dialog);
  row.browse->setAccessibleName(QStringLiteral("Browse for the ") + row.field->accessibleName().toLower());
  form->addRow(caption, line);
  inputs << row.field << row.browse;
  return row;
}

}  // namespace velmora::ui
