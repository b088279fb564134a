#include "app/about_access.h"

namespace velmora::app {

// Placeholder until the About box lands.
void showAboutBoxFromMenu(QWidget*) {}

}  // namespace velmora::app
