// SPDX-License-Identifier: GPL-3.0-or-later
// Save Figure of the results windows: a figure drawn at the size the user
// asks for into a PNG or SVG file, on white.
//
// A Figure is a name and a way to draw itself on any painter at any size
// under any title, so the same drawing goes to the screen, to an image and to
// Qt SVG's generator. A saved figure carries its title alone: the notes a
// window shows under a chart's title (how the program drew it) stay on the
// screen. The Save Figure dialog asks which figure (when the window has
// several), its title, its width and height in pixels and the format, then
// the Save As dialog asks where; it remembers the format, and the size of
// each kind of figure, from one use to the next (settings_store.h). The name typed there decides the format when it ends in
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
  QString name;                   // as the dialog lists it
  QString kind;                   // the key of its remembered size: "pcoaScatter", ...
  QSize defaultSize{1600, 1200};  // the size the dialog proposes before one is remembered
  // The title the dialog proposes, plain text (figureTitleHtml() draws it); empty: none.
  QString title;
  // Draws the figure over `size` under `title` (plain text; empty: no title).
  std::function<void(QPainter& painter, const QSizeF& size, const QString& title)> paint;
};

enum class FigureFormat { png, svg };

// The largest side of a figure, in pixels.
inline constexpr int largestFigureSide = 10000;

// Writes `figure` drawn at `size` under `title` to `path` as `format`;
// returns "" when written, else what went wrong.
QString writeFigure(const Figure& figure, const QString& path, FigureFormat format, const QSize& size,
                    const QString& title);

// Runs Save Figure over `owner` for `figures` (at least one), the Save As
// dialog being `fileDialog`; says in a message box when the file could not be written.
void saveFigureInteractively(QWidget* owner, const QList<Figure>& figures, FileDialog& fileDialog);

}  // namespace velmora::ui
