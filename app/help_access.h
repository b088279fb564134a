// Help access: opens the program's help file at its table of contents.
#pragma once

class QWidget;

namespace velmora::app {

// Opens "velmora.hlp" in programDirectory at the topic filed under the keyword
// "table of contents", in the help window; `owner` is the window asking.
// Never fails: a missing file or keyword is reported in the help window.
void showHelpContents(QWidget* owner);

}  // namespace velmora::app
