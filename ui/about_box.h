// The About box: VELMORA's title display.
//
// At start-up it is the first window: loading it records the program's
// directory, shows the main window and stands in front of it, non-modal, until
// its 7-second timer or the first click closes it. From Help > About it is
// shown modally and stays until it is clicked. Every opening builds the box
// afresh; closing releases it (Qt::WA_DeleteOnClose).
//
// Before the box closes, for whatever reason, it hands the close reason to the
// program's close routine (exitOnUserClose), so a close through the window
// system ends the whole program while a click or the timer does not.
#pragma once

#include <functional>

#include <QWidget>

#include "ui/close_reason.h"

class QLabel;
class QTimer;

namespace velmora::ui {

class AboutBox : public QWidget {
  Q_OBJECT

 public:
  // What the box calls before it closes, with the close reason.
  using CloseRoutine = std::function<void(CloseReason reason)>;

  // Loads the box: records programDirectory while aboutFromMenu is 0, shows the
  // main window (creating it at start-up), centres itself and starts the timer.
  // `parent` is the window it stands in front of; without one, the main window.
  explicit AboutBox(QWidget* parent = nullptr);
  ~AboutBox() override;

  // Returns the interval of the closing timer in milliseconds (7000).
  static constexpr int closingInterval() { return 7000; }

  // Stops the timed closing; the box then stays until it is clicked.
  void stopTimedClosing();

  // Returns true while the timer may still close the box.
  bool timedClosingActive() const;

  // Replaces the routine called before every close (exitOnUserClose) and
  // returns the one it replaces; tests watch the close reasons through it.
  static CloseRoutine setCloseRoutine(CloseRoutine routine);

 signals:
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

  QTimer* m_timer = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_releaseDate = nullptr;
  QSize m_centredOuterSize;  // the outer size the box was last centred with
};

}  // namespace velmora::ui
