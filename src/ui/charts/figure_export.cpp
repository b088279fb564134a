// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/figure_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include "ui/charts/figure_export_dialog.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/message_box.h"

namespace velmora::ui {

namespace {

const QString programTitle = QStringLiteral("VELMORA");

// The file a typed name stands for, and the format it is written in.
struct FigureFile {
  QString path;
  FigureFormat format;
};

// The extension the user typed decides the format: .png or .svg in any case;
// any other name keeps what it has and gets the chosen format's extension.
FigureFile figureFileFor(const QString& typed, FigureFormat chosen) {
  const QString suffix = QFileInfo(typed).suffix();
  if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) return {typed, FigureFormat::png};
  if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) return {typed, FigureFormat::svg};
  const QString extension = chosen == FigureFormat::png ? QStringLiteral("png") : QStringLiteral("svg");
  // "figure." would become "figure..png".
  return {typed + (typed.endsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension), chosen};
}

}  // namespace

QString writeFigure(const Figure& figure, const QString& path, FigureFormat format, const QSize& size,
                    const QString& title) {
  if (size.width() < 1 || size.height() < 1 || size.width() > largestFigureSide || size.height() > largestFigureSide)
    return QStringLiteral("a figure is from 1 to %1 pixels wide and high").arg(largestFigureSide);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (format == FigureFormat::png) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return QStringLiteral("not enough memory for an image of %1 x %2 pixels").arg(size.width()).arg(size.height());
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      figure.paint(painter, QSizeF(size), title);
    }
    if (!image.save(&file, "PNG")) return QStringLiteral("the image could not be written");
  } else {
    QBuffer drawing;
    drawing.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&drawing);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title.isEmpty() ? figure.name : title);
    generator.setDescription(QStringLiteral("Made by VELMORA"));
    {
      QPainter painter(&generator);
      painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
      figure.paint(painter, QSizeF(size), title);
    }
    // The generator gives the size in millimetres at its own resolution, which
    // readers take at theirs; in pixels every reader draws the size asked for.
    QByteArray bytes = drawing.data();
    static const QRegularExpression outerSize(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
    const QRegularExpressionMatch match = outerSize.match(QString::fromLatin1(bytes.left(512)));
    if (match.hasMatch()) {
      bytes.replace(match.capturedStart(), match.capturedLength(),
                    QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height()).toLatin1());
    }
    if (file.write(bytes) != bytes.size()) return file.errorString();
  }
  if (!file.commit()) return file.errorString();
  return {};
}

void saveFigureInteractively(QWidget* owner, const QList<Figure>& figures, FileDialog& fileDialog) {
  if (figures.isEmpty()) return;
  FigureExportDialog dialog(figures, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  const FigureFormat chosenFormat = dialog.format();
  fileDialog.setFilter(chosenFormat == FigureFormat::png ? QStringLiteral("PNG Images (*.png)|*.png|All Files (*.*)|*.*")
                                                         : QStringLiteral("SVG Images (*.svg)|*.svg|All Files (*.*)|*.*"));
  fileDialog.setFilterIndex(1);
  const std::optional<QString> chosen = fileDialog.showSaveAs(owner);
  if (!chosen) return;
  const auto [path, format] = figureFileFor(*chosen, chosenFormat);
  // The next Save As starts with the file's real name.
  fileDialog.setFileName(path);
  if (!MessageBox::mayOverwrite(owner, path, programTitle)) return;
  const QString problem =
      writeFigure(figures.at(dialog.figureIndex()), path, format, dialog.figureSize(), dialog.figureTitle());
  if (!problem.isEmpty()) {
    MessageBox::show(owner, QStringLiteral("The figure could not be saved."), programTitle, MessageBox::Buttons::ok,
                     MessageBox::Icon::exclamation, path + QStringLiteral(": ") + problem);
  }
}

}  // namespace velmora::ui
