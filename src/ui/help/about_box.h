// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: VELMORA's title display.
//
// At start-up it is the first window: loading it records the program's
// directory, and it stands in front of the main window, non-modal, until its
// 7-second timer or the first click closes it. From Help > About it is shown
// modally and stays until it is clicked. Every opening builds the box afresh;
// closing releases it (Qt::WA_DeleteOnClose). The box never creates or shows
// the main window: the start-up sequence (app/) does.
//
// Before the box closes, for whatever reason, it emits closing() with the
// close reason; whoever opens the box connects it to the main window's
// exitOnUserClose, so a close through the window system ends the whole
// program while a click or the timer does not. A close guard, when set, is
// asked first and may keep the box open (the main window asks to save
// unsaved changes before a close that ends the program).
//
// The box is a dialog with the main window as its transient parent and asks
// the window manager for no minimise or maximise button; a window manager
// that minimises it anyway cannot hide it, nor the main window behind it
// (ModalWindowKeeper).
#pragma once

#include <QWidget>
#include <functional>

#include "ui/platform/close_reason.h"

class QLabel;
class QTimer;

namespace velmora::ui {

struct SharedSettings;

class AboutBox : public QWidget {
  Q_OBJECT

 public:
  // Loads the box in front of `parent` (the main window; may be null): records
  // programDirectory in `settings` while aboutFromMenu is 0, centres itself and
  // starts the timer, whose tick closes the box while aboutFromMenu is 0.
  // `settings` must outlive the box.
  AboutBox(SharedSettings& settings, QWidget* parent);
  ~AboutBox() override;

  // Stops the timed closing; the box then stays until it is clicked.
  void stopTimedClosing();

  // Asked with the close reason before the box closes; returns false to keep
  // the box open. The timed closing waits while it asks. Empty: always closes.
  using CloseGuard = std::function<bool(CloseReason reason)>;
  void setCloseGuard(CloseGuard guard) { m_closeGuard = std::move(guard); }

 signals:
  // Emitted before the box closes, whatever the reason, with that reason.
  void closing(velmora::ui::CloseReason reason);
  // Emitted once the box has accepted its closing.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Creates the labels at their places, in their fonts and colours.
  void buildLabels();
  // Timer tick: closes the start-up display; a box shown from the menu stays.
  void onTimerTick();
  // Moves the box to the middle of its screen.
  void centreOnScreen();

  SharedSettings& m_settings;
  CloseGuard m_closeGuard;
  QTimer* m_timer = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_releaseDate = nullptr;
  QSize m_centredOuterSize;  // the outer size the box was last centred with
};

}  // namespace velmora::ui
