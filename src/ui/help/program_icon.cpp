// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/program_icon.h"

#include <QImage>
#include <QPixmap>

namespace velmora::ui {

// Draws the icon as colour-table indices, a white field with a black border and three grey lanes
// under their coloured bands, and wraps the result in a QIcon.
QIcon programIcon() {
  // Indexed 16-colour image, drawn pixel by pixel so it stays exact at 32 x 32.
  QImage image(32, 32, QImage::Format_Indexed8);
  const QList<QRgb> palette = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),
                               qRgb(128, 128, 0),   qRgb(0, 0, 128),   qRgb(128, 0, 128),
                               qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 128, 128),
                               qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
                               qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255),
                               qRgb(255, 255, 255)};
  image.setColorTable(palette);
  constexpr int black = 0, navy = 4, grey = 8, white = 15, yellow = 11;
  // A new QImage has uninitialised pixels, so the fill must come before any drawing.
  image.fill(white);
  for (int i = 0; i < 32; ++i) {
    image.setPixel(i, 0, black);
    image.setPixel(i, 31, black);
    image.setPixel(0, i, black);
    image.setPixel(31, i, black);
  }
  // Three lanes; a band is a marker present, a gap a marker absent.
  const int bands[3][6] = {{1, 0, 1, 1, 0, 1}, {1, 1, 0, 1, 0, 0}, {0, 1, 1, 1, 1, 0}};
  for (int lane = 0; lane < 3; ++lane) {
    // Lanes are 7 pixels wide and 2 apart: they start at x = 4, 13 and 22, and the last ends at
    // 28, inside the border.
    const int left = 4 + lane * 9;
    for (int y = 3; y < 29; ++y)
      for (int x = left; x < left + 7; ++x) image.setPixel(x, y, grey);
    for (int band = 0; band < 6; ++band) {
      if (!bands[lane][band]) continue;
      // Bands start 4 rows apart and are 2 high: band 5 covers rows 25 and 26, within the lane's
      // last row, 28.
      const int top = 5 + band * 4;
      for (int y = top; y < top + 2; ++y)
        for (int x = left + 1; x < left + 6; ++x) image.setPixel(x, y, lane == 1 ? yellow : navy);
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace velmora::ui
