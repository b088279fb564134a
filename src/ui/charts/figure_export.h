// Save Figure of the results windows: a figure drawn at the size the user
// asks for into a PNG or SVG file, on white.
//
// A Figure is a name and a way to draw itself on any painter at any size, so
// the same drawing goes to the screen, to an image and to Qt SVG's
// generator. The Save Figure dialog asks which figure (when the window has
// several), its width and height in pixels and the format, then the Save As
// dialog asks where. The name typed there decides the format when it ends in
// .png or .svg (in any case); any other name gets the chosen format's
// extension appended. An existing file is replaced only after "Overwrite
// existing file?" is answered Yes. Files are written whole or not at all.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace velmora::ui {

class FileDialog;

struct Figure {
  QString name;                // as the dialog lists it
  QSize defaultSize{1600, 1200};  // the size the dialog proposes
  std::function<void(QPainter& painter, const QSizeF& size)> paint;
};

enum class FigureFormat { png, svg };

// The largest side of a figure, in pixels.
inline constexpr int largestFigureSide = 10000;

// Writes `figure` drawn at `size` to `path` as `format`; returns "" when
// written, else what went wrong.
QString writeFigure(const Figure& figure, const QString& path, FigureFormat format, const QSize& size);

// Runs Save Figure over `owner` for `figures` (at least one), the Save As
// dialog being `fileDialog`; says in a message box when the file could not be written.
void saveFigureInteractively(QWidget* owner, const QList<Figure>& figures, FileDialog& fileDialog);

}  // namespace velmora::ui
