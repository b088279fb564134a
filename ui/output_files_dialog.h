// The output-files dialog, opened modally by "2-Level" and "3-Level": where
// the user names the output files and starts a run.
#pragma once

#include <QDialog>

class QPushButton;

namespace velmora::ui {

class OutputFilesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OutputFilesDialog(QWidget* parent = nullptr);

 private:
  QPushButton* m_cancelButton = nullptr;
};

}  // namespace velmora::ui
