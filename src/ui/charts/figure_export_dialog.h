// The dialog of Save Figure: which figure (when a window has several), its
// width and height in pixels, and PNG or SVG. OK takes the choice, Cancel or
// Escape drops it. Modal over its results window, it comes back when the
// window manager minimises it (ModalWindowKeeper).
#pragma once

#include <QDialog>
#include <QList>
#include <QSize>

#include "ui/charts/figure_export.h"

class QComboBox;
class QSpinBox;

namespace velmora::ui {

class FigureExportDialog : public QDialog {
  Q_OBJECT

 public:
  // Offers `figures` (at least one), the first chosen at its default size.
  explicit FigureExportDialog(const QList<Figure>& figures, QWidget* parent = nullptr);

  // Returns the index of the figure chosen.
  int figureIndex() const;
  // Returns the size chosen, in pixels.
  QSize figureSize() const;
  // Returns the format chosen.
  FigureFormat format() const;

 private:
  QList<Figure> m_figures;
  QComboBox* m_figureList = nullptr;
  QSpinBox* m_widthBox = nullptr;
  QSpinBox* m_heightBox = nullptr;
  QComboBox* m_formatList = nullptr;
};

}  // namespace velmora::ui
