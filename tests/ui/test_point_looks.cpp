// SPDX-License-Identifier: GPL-3.0-or-later
// The looks of the PCoA scatter's groups: the colours computed apart in
// CIEDE2000 (Sharma, Wu and Dalal 2005, checked against their pairs) under
// normal vision and, simulated with the matrices of Machado, Oliveira and
// Fernandes (2009, severity 1), under deuteranopia and protanopia; distinct
// (colour, shape) pairs for the first 63 groups, shapes apart for any seven
// in a row (what tells them apart in grey); every shape of the area of its
// circle.
#include <QPolygonF>
#include <QtTest>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "ui/charts/point_looks.h"

using velmora::ui::PointShape;

namespace {

// Checks the palette, the shapes and the order in which groups receive them. A colour travels from
// rgbOf through simulated, if a colour vision deficiency is tested, to labOf, and ciede2000 then
// measures two such Lab values against each other. That formula is itself tested on published
// pairs, because the palette's threshold means nothing if the distance is wrong. The shapes are
// measured as filled polygons, by area and by farthest corner.
struct Lab {
  double l, a, b;
};

// Undoes the sRGB transfer curve, with its straight piece near black. For example 0.5 becomes
// ((0.5 + 0.055) / 1.055) to the power 2.4, about 0.214. Matrices for mixing light must be applied
// to such linear values.
double linear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// The inverse of linear(). It clamps first, because a simulated colour can leave the range: pure
// blue under deuteranopia gives -0.228 for red, and a negative base has no real fractional power.
double encoded(double linearValue) {
  const double c = std::clamp(linearValue, 0.0, 1.0);
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

using Rgb = std::array<double, 3>;  // sRGB, 0..1
using Matrix = std::array<Rgb, 3>;

// Machado et al. 2009, severity 1.0, on linear RGB.
const Matrix deuteranopia{{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413},
                           {-0.011820, 0.042940, 0.968881}}};
const Matrix protanopia{{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216},
                         {-0.003882, -0.048116, 1.051998}}};

// Multiplies the matrix with the linear colour and encodes the result again. Each matrix row sums
// to about 1, so greys stay grey.
Rgb simulated(const Rgb& colour, const Matrix& matrix) {
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) sum += matrix[i][j] * linear(colour[j]);
    out[i] = encoded(sum);
  }
  return out;
}

// sRGB to CIELAB under D65.
Lab labOf(const Rgb& colour) {
  const double r = linear(colour[0]), g = linear(colour[1]), b = linear(colour[2]);
  // x and z are divided by the white point, and the divisor of y is 1. White (1, 1, 1) thus gives
  // 1 for all three, which is L = 100 with a and b at 0.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  // The cube root is replaced by a straight line near zero, where its slope has no bound. The two
  // pieces meet at 216/24389, where both give 6/29.
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double radians(double degreesValue) { return degreesValue * std::numbers::pi / 180.0; }

double ciede2000(const Lab& first, const Lab& second) {
  const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
  const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
  // Stretches the a axis for weak colours: g is 0.5 at zero chroma and goes towards 0 for strong
  // ones. The constant 25 to the seventh power also keeps the denominator above zero.
  const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * first.a, a2 = (1.0 + g) * second.a;
  const double c1p = std::hypot(a1, first.b), c2p = std::hypot(a2, second.b);
  // Gives the hue angle from 0 up to 360 degrees, and 0 for a grey, which has no hue.
  auto hue = [](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double h1 = hue(first.b, a1), h2 = hue(second.b, a2);
  const double dL = second.l - first.l, dC = c2p - c1p;
  double dh = 0.0;
  if (c1p * c2p != 0.0) {
    dh = h2 - h1;
    // Takes the shorter way round the circle: from 350 to 10 degrees the raw difference is -340,
    // which becomes +20.
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
  }
  // Turns the hue angle into a distance at the geometric mean of the chromas; it is 0 if either
  // colour is grey.
  const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2.0));
  const double lMean = (first.l + second.l) / 2.0, cMean = (c1p + c2p) / 2.0;
  // If one colour is grey its hue is 0, so the sum is simply the other colour's hue and must not
  // be halved.
  double hMean = h1 + h2;
  if (c1p * c2p != 0.0) {
    if (std::fabs(h1 - h2) <= 180.0) {
      hMean = (h1 + h2) / 2.0;
    } else {
      // Averages across the 0 degree mark. Hues 340 and 10 sum to 350 and give (350 + 360) / 2 =
      // 355; hues 350 and 20 sum to 370 and give (370 - 360) / 2 = 5. A plain mean would point to
      // the opposite side.
      hMean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
  }
  const double t = 1.0 - 0.17 * std::cos(radians(hMean - 30.0)) + 0.24 * std::cos(radians(2.0 * hMean)) +
                   0.32 * std::cos(radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(radians(4.0 * hMean - 63.0));
  // A bell around hue 275 that reaches 30 there; through rt it makes chroma and hue differences
  // interact in the blues and hardly elsewhere.
  const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
  const double cMeanP7 = std::pow(cMean, 7.0);
  const double rc = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
  const double sl = 1.0 + 0.015 * std::pow(lMean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2.0));
  const double sc = 1.0 + 0.045 * cMean;
  const double sh = 1.0 + 0.015 * cMean * t;
  const double rt = -std::sin(radians(2.0 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                   rt * (dC / sc) * (dH / sh));
}

Rgb rgbOf(QRgb colour) { return {qRed(colour) / 255.0, qGreen(colour) / 255.0, qBlue(colour) / 255.0}; }

// Returns the area of the polygon `polygon` (shoelace).
double areaOf(const QPolygonF& polygon) {
  double twice = 0.0;
  for (qsizetype i = 0; i < polygon.size(); ++i) {
    const QPointF& p = polygon[i];
    // The modulo joins the last corner to the first. A polygon that already repeats its first
    // corner gains an edge of no length, which adds nothing.
    const QPointF& q = polygon[(i + 1) % polygon.size()];
    twice += p.x() * q.y() - q.x() * p.y();
  }
  // The sign of the sum tells only the direction of the outline, so it is dropped.
  return std::fabs(twice) / 2.0;
}

}  // namespace

// Lets PointShape be the type of a test data column.
Q_DECLARE_METATYPE(PointShape)

class TestPointLooks : public QObject {
  Q_OBJECT

 private slots:
  void ciede2000MatchesSharmasPairs_data();
  void ciede2000MatchesSharmasPairs();
  void everyTwoColoursAreApart_data();
  void everyTwoColoursAreApart();
  void theFirstGroupsLookApart();
  void everyShapeHasTheCirclesArea_data();
  void everyShapeHasTheCirclesArea();
};

void TestPointLooks::ciede2000MatchesSharmasPairs_data() {
  QTest::addColumn<QList<double>>("pair");  // L a b of both
  QTest::addColumn<double>("distance");
  QTest::newRow("1") << QList<double>{50, 2.6772, -79.7751, 50, 0, -82.7485} << 2.0425;
  QTest::newRow("2") << QList<double>{50, 3.1571, -77.2803, 50, 0, -82.7485} << 2.8615;
  QTest::newRow("7: grey and a chroma") << QList<double>{50, 0, 0, 50, -1, 2} << 2.3669;
  // The hues lie about 179.998 degrees apart, just within the limit of 180, so this row shows that
  // the plain mean is taken on that side of the limit.
  QTest::newRow("13: hues across the axis") << QList<double>{50, 2.49, -0.001, 50, -2.49, 0.0009} << 7.1792;
  QTest::newRow("17: lightness") << QList<double>{50, 2.5, 0, 73, 25, -18} << 27.1492;
  QTest::newRow("22") << QList<double>{50, 2.5, 0, 50, 3.1736, 0.5854} << 1.0;
  QTest::newRow("25") << QList<double>{60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387} << 1.2644;
}

void TestPointLooks::ciede2000MatchesSharmasPairs() {
  QFETCH(QList<double>, pair);
  QFETCH(double, distance);
  const Lab first{pair[0], pair[1], pair[2]}, second{pair[3], pair[4], pair[5]};
  QVERIFY(std::fabs(ciede2000(first, second) - distance) < 1e-4);
  // The distance must not depend on the order of the two colours; an error in a hue sign or in the
  // mean would tend to show here.
  QVERIFY(std::fabs(ciede2000(second, first) - distance) < 1e-4);
}

void TestPointLooks::everyTwoColoursAreApart_data() {
  QTest::addColumn<int>("vision");  // 0 normal, 1 deuteranopia, 2 protanopia
  QTest::newRow("normal vision") << 0;
  QTest::newRow("deuteranopia") << 1;
  QTest::newRow("protanopia") << 2;
}

// At least 10 apart for every pair, under each vision; the smallest is stated.
void TestPointLooks::everyTwoColoursAreApart() {
  QFETCH(int, vision);
  std::vector<Lab> seen;
  for (QRgb colour : velmora::ui::mutedColours) {
    const Rgb rgb = rgbOf(colour);
    seen.push_back(labOf(vision == 0 ? rgb : simulated(rgb, vision == 1 ? deuteranopia : protanopia)));
  }
  double least = 1e9;
  std::size_t a = 0, b = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const double distance = ciede2000(seen[i], seen[j]);
      // Keeps the indices together with the distance, so that the message below can name the
      // closest pair.
      if (distance < least) std::tie(least, a, b) = std::tuple(distance, i, j);
    }
  }
  qInfo("smallest CIEDE2000 distance: %.2f, between #%06X and #%06X", least,
        velmora::ui::mutedColours[a] & 0xFFFFFF, velmora::ui::mutedColours[b] & 0xFFFFFF);
  // Fails below 10; the message line above has by then named the two colours to change.
  QVERIFY2(least >= 10.0, qPrintable(QString::number(least)));
}

void TestPointLooks::theFirstGroupsLookApart() {
  std::set<std::pair<QRgb, int>> pairs;
  // Walks through the looks before the first repetition and checks for each the palette, the pair
  // of colour and shape, and the shapes just before it.
  for (int k = 0; k < velmora::ui::distinctLookCount; ++k) {
    const velmora::ui::PointLook look = velmora::ui::pointLook(k);
    // QColor::rgb() sets the alpha byte, while the palette is listed without one, so it is masked
    // off before the search.
    QVERIFY(std::find(velmora::ui::mutedColours.begin(), velmora::ui::mutedColours.end(), look.colour.rgb() & 0xFFFFFF) !=
            velmora::ui::mutedColours.end());
    // insert() reports false for a pair already in the set, so the message gives the first group
    // that repeats an earlier look.
    QVERIFY2(pairs.insert({look.colour.rgb(), static_cast<int>(look.shape)}).second, qPrintable(QString::number(k)));
    // In grey: seven in a row never share a shape.
    for (int before = std::max(0, k - velmora::ui::shapeCount + 1); before < k; ++before)
      QVERIFY(velmora::ui::pointLook(before).shape != look.shape);
  }
  QVERIFY(velmora::ui::distinctLookCount >= 60);
  // Beyond, the looks come round again.
  QCOMPARE(velmora::ui::pointLook(velmora::ui::distinctLookCount).colour, velmora::ui::pointLook(0).colour);
  QCOMPARE(velmora::ui::pointLook(velmora::ui::distinctLookCount).shape, velmora::ui::pointLook(0).shape);
}

void TestPointLooks::everyShapeHasTheCirclesArea_data() {
  QTest::addColumn<PointShape>("shape");
  QTest::newRow("circle") << PointShape::circle;
  QTest::newRow("triangle") << PointShape::triangle;
  QTest::newRow("square") << PointShape::square;
  QTest::newRow("diamond") << PointShape::diamond;
  QTest::newRow("inverted triangle") << PointShape::invertedTriangle;
  QTest::newRow("cross") << PointShape::cross;
  QTest::newRow("star") << PointShape::star;
}

void TestPointLooks::everyShapeHasTheCirclesArea() {
  QFETCH(PointShape, shape);
  constexpr double diameter = 40.0;
  const QPointF centre(100.0, 50.0);
  const QPainterPath path = velmora::ui::pointPath(shape, centre, diameter);
  const QList<QPolygonF> polygons = path.toFillPolygons();
  // The shape has to be one closed outline; a cross built from two overlapping bars, for instance,
  // could count its middle twice in the area.
  QCOMPARE(polygons.size(), 1);
  // With a diameter of 40 this is about 1256.6, so the one per cent allowed below is about 12.6.
  // The slack covers curves that the polygon approximates by straight edges.
  const double circle = std::numbers::pi * diameter * diameter / 4.0;
  QVERIFY2(std::fabs(areaOf(polygons.first()) - circle) < circle * 0.01,
           qPrintable(QString::number(areaOf(polygons.first()))));
  // The reach is the farthest point of the outline, so that no point is cut.
  double farthest = 0.0;
  for (const QPointF& corner : polygons.first()) farthest = std::max(farthest, std::hypot(corner.x() - centre.x(), corner.y() - centre.y()));
  // pointReach() is a fraction of the diameter: a circle of diameter 40 reaches 20 from its
  // centre, a fraction of 0.5.
  QVERIFY2(std::fabs(farthest - velmora::ui::pointReach(shape) * diameter) < 0.01 * diameter,
           qPrintable(QString("%1 against %2").arg(farthest).arg(velmora::ui::pointReach(shape) * diameter)));
  QVERIFY(path.contains(centre));
}

// No application object is created, as colours and painter paths need neither a screen nor an
// event loop.
QTEST_APPLESS_MAIN(TestPointLooks)
#include "test_point_looks.moc"
