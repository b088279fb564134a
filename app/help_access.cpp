#include "app/help_access.h"

namespace velmora::app {

// Placeholder until the help viewer lands.
void showHelpContents(QWidget*) {}

}  // namespace velmora::app
