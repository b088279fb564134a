// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon: 32 x 32 pixels in the 16 standard VGA colours, three
// gel lanes of present and absent marker bands.
#pragma once

#include <QIcon>

namespace velmora::ui {

// Returns the program's icon. Needs a QGuiApplication.
QIcon programIcon();

}  // namespace velmora::ui
