// The desktop program as the front end of a run: the output-files dialog, and
// whether the main window's editor is empty as the dialog's opener tells it,
// seen through the engine's RunHost.
//
// The run keeps control of the user-interface thread from Start to its last
// message, so the host draws the two status lines itself (an explicit repaint)
// instead of waiting for the event loop. The row caption is told of every row;
// it is drawn at most every rowDrawInterval, and always for a row that ends a
// pass, for an emptied caption and before a message, so drawing never
// dominates a large run and the caption never stands at a stale row.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/run_host.h"

class QWidget;

namespace velmora::ui {

class OutputFilesDialog;

class DialogRunHost : public RunHost {
 public:
  // The shortest time between two drawings of the row caption.
  static constexpr std::chrono::milliseconds rowDrawInterval{30};

  // `dialog` must outlive the host; the host is made for one Start.
  // `editorIsEmpty` tells whether the main window's editor holds no text;
  // empty when there is no editor.
  DialogRunHost(OutputFilesDialog& dialog, std::function<bool()> editorIsEmpty);

  // Returns the dialog's four names, as UTF-8, and the selected measure.
  RunInputs runInputs() override;
  // Returns true when the main window's editor is empty, or when there is no editor.
  bool editorIsEmpty() override;
  // Draws the row caption last told, then shows and paints `text` as the stage caption.
  void setStageCaption(std::string_view text) override;
  // Takes `text` as the row caption; paints it unless the last drawing is too recent.
  void setRowCaption(std::string_view text, RowProgress progress) override;
  // Enables or disables Start and Cancel.
  void setButtonsEnabled(bool enabled) override;
  // Shows the busy pointer over every window of the program, or the arrow.
  void setBusyPointer(bool busy) override;
  // Shows `text` over the dialog, or over its owner once the dialog is closed.
  void showMessage(std::string_view text) override;
  // Shows the completion message as any other message.
  void showSuccess(std::string_view text) override;
  // Draws the row caption last told and closes the dialog (its modal loop ends).
  void closeDialog() override;

 private:
  // Draws the row caption last told, unless it is drawn already.
  void drawRowCaption();
  // Returns the window a message box stands in front of.
  QWidget* messageOwner() const;

  OutputFilesDialog& m_dialog;
  std::function<bool()> m_editorIsEmpty;
  std::string m_rowText;    // the row caption last told
  bool m_rowDrawn = true;   // m_rowText is the text on the screen
  std::chrono::steady_clock::time_point m_lastRowDraw{};
};

}  // namespace velmora::ui
