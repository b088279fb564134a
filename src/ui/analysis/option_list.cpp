// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/option_list.h"

#include <QComboBox>

namespace velmora::ui {

// Adds the entries in the order given, so the first becomes the current choice; no items leave the
// box without one.
QComboBox* optionList(QWidget* dialog, const char* name, const std::vector<std::pair<QString, QString>>& items) {
  auto* list = new QComboBox(dialog);
  list->setObjectName(QLatin1String(name));
  for (const auto& [shown, value] : items) list->addItem(shown, value);
  return list;
}

}  // namespace velmora::ui
