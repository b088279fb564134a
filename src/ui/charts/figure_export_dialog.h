// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog of Save Figure: which figure (when a window has several), its
// title, its width and height in pixels, and PNG or SVG. OK takes the choice,
// Cancel or Escape drops it. Modal over its results window, it comes back
// when the window manager minimises it (ModalWindowKeeper).
//
// The title starts as the figure's own and may be edited or emptied; it is
// not remembered. The format, and the size of each kind of figure, are: the
// next dialog, also after a restart of the program, proposes those of the
// last OK.
#pragma once

#include <QDialog>
#include <QList>
#include <QSize>

#include "ui/charts/figure_export.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace velmora::ui {

class FigureExportDialog : public QDialog {
  Q_OBJECT

 public:
  // Offers `figures` (at least one), the first chosen at its remembered or default size.
  explicit FigureExportDialog(const QList<Figure>& figures, QWidget* parent = nullptr);

  // Returns the index of the figure chosen.
  int figureIndex() const;
  // Returns the title typed, trimmed.
  QString figureTitle() const;
  // Returns the size chosen, in pixels.
  QSize figureSize() const;
  // Returns the format chosen.
  FigureFormat format() const;

 public slots:
  // Takes the choice and remembers its format and size.
  void accept() override;

 private:
  // Proposes the title and the size of figure `index`.
  void propose(int index);

  QList<Figure> m_figures;
  QComboBox* m_figureList = nullptr;
  QLineEdit* m_titleField = nullptr;
  QSpinBox* m_widthBox = nullptr;
  QSpinBox* m_heightBox = nullptr;
  QComboBox* m_formatList = nullptr;
};

}  // namespace velmora::ui
