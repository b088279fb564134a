/*
 * Builds a dialog with a Cancel button that rejects it, and enters the dialog in the window
 * registry.
 */
#include "ui/output_files_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_registry.h"

namespace velmora::ui {

OutputFilesDialog::OutputFilesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("outputFilesDialog"));
  setWindowTitle(QStringLiteral("Output Files"));
  m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_cancelButton);
  // The entry holds one dialog, so constructing another replaces the earlier one here.
  app::windowRegistry().outputFilesDialog = this;
}

}  // namespace velmora::ui
