#include "app/help_access.h"

#include "app/shared_settings.h"
#include "ui/help_viewer.h"

namespace velmora::app {

void showHelpContents(QWidget* owner) {
  // Built from programDirectory, so the same file opens whatever the working directory is.
  const QString path = sharedSettings().programDirectory + "/" + ui::helpFileName;
  ui::HelpViewer::open(owner, path, ui::contentsKeyword);
}

}  // namespace velmora::app
