// SPDX-License-Identifier: GPL-3.0-or-later
// A list of a dialog's choices, each shown in words and read as the word the
// command line takes for it.
#pragma once

#include <QString>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;

namespace velmora::ui {

// Returns a list named `name` on `dialog` of `items`, each shown as its first
// text and read (its item data) as its second.
QComboBox* optionList(QWidget* dialog, const char* name, const std::vector<std::pair<QString, QString>>& items);

}  // namespace velmora::ui
