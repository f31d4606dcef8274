// Paints the launcher's background picture (our own artwork) into a PNG:
//   korvane_make_splash <out.png> [width height]
// The build draws it at the size the launcher shows and at twice that; both
// carry the same mark, by which the launcher knows the larger for a copy of
// the smaller.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

#include "qtui/picture_mark.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s out.png [width height]\n", argv[0]);
    return 2;
  }
  const int w = argc >= 4 ? std::atoi(argv[2]) : 510;
  const int h = argc >= 4 ? std::atoi(argv[3]) : 402;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);

  // Sky to earth.
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(0x1d, 0x3f, 0x6e));
  sky.setColorAt(0.55, QColor(0x5d, 0x8c, 0xb8));
  sky.setColorAt(0.56, QColor(0x8a, 0x6a, 0x45));
  sky.setColorAt(1.0, QColor(0x4a, 0x36, 0x22));
  p.fillRect(img.rect(), sky);

  // Soil layers below the ground line.
  const double ground = h * 0.555;
  const QColor layers[] = {QColor(0x9b, 0x7b, 0x52), QColor(0x7e, 0x62, 0x40),
                           QColor(0x6b, 0x55, 0x3a), QColor(0x57, 0x44, 0x2e)};
  double top = ground;
  for (int i = 0; i < 4; ++i) {
    QPainterPath band;
    const double bottom = ground + (h - ground) * (i + 1) / 4.0;
    band.moveTo(0, top);
    for (int x = 0;; x += 8) {
      const int xe = x < w ? x : w;
      band.lineTo(xe, top + 4 * std::sin(xe / 37.0 + i * 1.7));
      if (xe == w) break;
    }
    band.lineTo(w, bottom + 6);
    band.lineTo(0, bottom + 6);
    band.closeSubpath();
    p.fillPath(band, layers[i]);
    top = bottom;
  }

  // A highway on an embankment across the horizon.
  QPainterPath road;
  road.moveTo(0, ground - 6);
  road.cubicTo(w * 0.3, ground - 26, w * 0.7, ground - 2, w, ground - 22);
  road.lineTo(w, ground - 12);
  road.cubicTo(w * 0.7, ground + 8, w * 0.3, ground - 16, 0, ground + 4);
  road.closeSubpath();
  p.fillPath(road, QColor(0x3a, 0x3a, 0x40));
  p.setPen(QPen(QColor(0xf0, 0xd0, 0x60), 1.5, Qt::DashLine));
  QPainterPath mid;
  mid.moveTo(0, ground - 1);
  mid.cubicTo(w * 0.3, ground - 21, w * 0.7, ground + 3, w, ground - 17);
  p.drawPath(mid);

  // A penetration curve rising from the depth on the right.
  p.setPen(QPen(QColor(0xff, 0xee, 0xcc, 200), 2));
  QPainterPath curve;
  const double cx = w * 0.86;
  curve.moveTo(cx, ground);
  for (int i = 1; i <= 40; ++i) {
    const double y = ground + (h - ground - 10) * i / 40.0;
    curve.lineTo(cx - 18 - 14 * std::sin(i / 3.0) - i * 0.6, y);
  }
  p.drawPath(curve);
  p.setPen(QPen(QColor(0xee, 0xee, 0xee), 3));
  p.drawLine(QPointF(cx, ground - 30), QPointF(cx, h - 8));

  // A soft glow behind the buttons.
  QRadialGradient glow(w / 2.0, h * 0.45, w * 0.45);
  glow.setColorAt(0, QColor(255, 255, 255, 70));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(img.rect(), glow);

  // The name in the top band.
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(h / 12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(255, 255, 255, 230));
  p.drawText(QRectF(0, h * 0.04, w, h * 0.14), Qt::AlignCenter, QStringLiteral("Korvane"));
  p.end();
  img.setText(QString::fromLatin1(kv::qtui::kPictureMark), QStringLiteral("Korvane launcher"));
  return img.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
