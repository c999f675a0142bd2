// Draws the program's numbered pictures (500-549) as PNG files: flat shapes
// on a transparent background. Only the engines' marks hold text, their
// names, written in the interface's font (WenQuanYi Micro Hei, which the
// program needs anyway) so that they read alike on every machine that
// builds it. Run at build time: draw_pictures <output folder>.

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

namespace {

// Glyphs are drawn in a white just off pure white, because some buttons
// leave pure white out of their pictures.
const QColor kGlyph(0xFE, 0xFE, 0xFE);

// A new QImage holds uninitialised pixels, so the fill is what makes the background transparent.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// Starts every picture without a pen, so filled shapes get no outline until Stroke or setPen
// selects one.
void Begin(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
}

// Clears the pen itself, because a caller such as Question or ClockFace may have a stroke pen set
// before or after, and a leftover one would outline the disc.
void Disc(QPainter& p, QRectF r, QColor c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(r);
}

// Leaves the painter with a pen and no brush, so an ellipse drawn next is a ring. Code that fills
// shapes afterwards has to set its brush and drop the pen again. The round caps lengthen each line
// by half the pen width at both ends.
void Stroke(QPainter& p, QColor c, double width) {
  QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

void Plus(QPainter& p, QRectF r, QColor c) {
  Stroke(p, c, r.width() / 7);
  QPointF m = r.center();
  double a = r.width() * 0.26;
  p.drawLine(QPointF(m.x() - a, m.y()), QPointF(m.x() + a, m.y()));
  p.drawLine(QPointF(m.x(), m.y() - a), QPointF(m.x(), m.y() + a));
}

void Cross(QPainter& p, QRectF r, QColor c) {
  Stroke(p, c, r.width() / 7);
  QPointF m = r.center();
  // Measured along each axis, so a diagonal arm is about 0.28 of the width long, close to the 0.26
  // of Plus.
  double a = r.width() * 0.2;
  p.drawLine(QPointF(m.x() - a, m.y() - a), QPointF(m.x() + a, m.y() + a));
  p.drawLine(QPointF(m.x() - a, m.y() + a), QPointF(m.x() + a, m.y() - a));
}

void Check(QPainter& p, QRectF r, QColor c) {
  Stroke(p, c, r.width() / 7);
  QPolygonF tick;
  tick << QPointF(r.left() + r.width() * 0.27, r.top() + r.height() * 0.52)
       << QPointF(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68)
       << QPointF(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34);
  // A polyline stays open; a polygon would join the tick's two ends.
  p.drawPolyline(tick);
}

void Play(QPainter& p, QRectF r, QColor c) {
  QPolygonF tri;
  // The corners' x values average (0.38 + 0.74 + 0.38) / 3 = 0.5, which puts the triangle's centre
  // of mass on the disc's centre although its box lies to the right.
  tri << QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.28)
      << QPointF(r.left() + r.width() * 0.74, r.top() + r.height() * 0.5)
      << QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.72);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(tri);
}

void Question(QPainter& p, QRectF r, QColor c) {
  Stroke(p, c, r.width() / 9);
  QPainterPath path;
  double cx = r.center().x(), top = r.top() + r.height() * 0.25;
  double rad = r.width() * 0.14;
  path.arcMoveTo(QRectF(cx - rad, top, 2 * rad, 2 * rad), 160);
  // Qt counts angles anticlockwise from three o'clock. Starting at 160 degrees, upper left, and
  // sweeping 250 clockwise ends at -90, the bottom of the circle. That point lies at cx, so the
  // line that follows drops straight down as the stem.
  path.arcTo(QRectF(cx - rad, top, 2 * rad, 2 * rad), 160, -250);
  path.lineTo(cx, r.top() + r.height() * 0.6);
  p.drawPath(path);
  // The dot comes last because Disc replaces the stroke pen and brush the hook was drawn with.
  Disc(p,
       QRectF(cx - r.width() * 0.06, r.top() + r.height() * 0.68, r.width() * 0.12,
              r.width() * 0.12),
       c);
}

void ClockFace(QPainter& p, QRectF r, QColor face, QColor hands) {
  Disc(p, r, face);
  Stroke(p, hands, r.width() / 10);
  QPointF m = r.center();
  // The upright hand is 0.28 of the size long and the one pointing right 0.22, so the face reads
  // three o'clock.
  p.drawLine(m, QPointF(m.x(), r.top() + r.height() * 0.22));
  p.drawLine(m, QPointF(r.left() + r.width() * 0.72, m.y()));
}

void Folder(QPainter& p, QRectF r, QColor back, QColor front) {
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  // The tab spans 0.12 to 0.42 of the height and overlaps the back panel, which starts at 0.22, so
  // the two merge into one shape of the same colour.
  p.drawRoundedRect(
      QRectF(r.left(), r.top() + r.height() * 0.12, r.width() * 0.45, r.height() * 0.3),
      r.width() * 0.06, r.width() * 0.06);
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.66),
                    r.width() * 0.08, r.width() * 0.08);
  p.setBrush(front);
  // Front and back both end at 0.88 of the height. The front starts 0.12 lower than the back, and
  // that strip is what stays visible of the back panel.
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.34, r.width(), r.height() * 0.54),
                    r.width() * 0.08, r.width() * 0.08);
}

void Sheet(QPainter& p, QRectF r, QColor paper, QColor lines) {
  p.setPen(Qt::NoPen);
  p.setBrush(paper);
  p.drawRoundedRect(r, r.width() * 0.1, r.width() * 0.1);
  p.setBrush(lines);
  for (int i = 0; i < 3; ++i) {
    // The three lines start at 0.28, 0.46 and 0.64 of the height. The lower limit keeps a line one
    // pixel thick on sheets less than 12.5 pixels high.
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * (0.28 + 0.18 * i),
                      r.width() * 0.6, std::max(1.0, r.height() * 0.08)));
  }
}

// An engine's mark: a rounded band of its colour with a small disc of a
// second colour and the engine's name, as large as the band lets it be.
QImage EngineMark(int w, int h, QColor band, QColor accent, const QString& name) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  Begin(p);
  p.setBrush(band);
  p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), h * 0.25, h * 0.25);
  const double d = h * 0.3;
  const QRectF dot(h * 0.28, (h - d) / 2, d, d);
  Disc(p, dot, accent);
  // The name gets what is left between the disc and the right margin. For a 134 x 42 band the disc
  // ends at 24.36, the text starts at 31.08 and is 92.84 wide.
  const QRectF text(dot.right() + h * 0.16, 0, w - dot.right() - h * 0.16 - h * 0.24, h);
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setBold(true);
  int px = static_cast<int>(h * 0.7);
  // Tries sizes downwards from 0.7 of the height and stops at the first that fits. With a height
  // of 42 it starts at 29; four characters as wide as the font size would fit 92.84 at 23. If
  // nothing fits, the last size tried, 9, stays set and the name may overrun its area.
  for (; px > 8; --px) {
    font.setPixelSize(px);
    if (QFontMetricsF(font).horizontalAdvance(name) <= text.width()) break;
  }
  p.setFont(font);
  // Text is drawn with the pen, which Begin had switched off.
  p.setPen(kGlyph);
  p.drawText(text, Qt::AlignCenter, name);
  return img;
}

// The disc is inset by one pixel so that its smoothed edge is not cut off by the canvas. The glyph
// receives the disc's rectangle, not the canvas, so its proportions refer to size - 2.
QImage DiscIcon(int size, QColor disc, const std::function<void(QPainter&, QRectF)>& glyph) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  Begin(p);
  QRectF r(1, 1, size - 2, size - 2);
  Disc(p, r, disc);
  glyph(p, r);
  return img;
}

// A switch of the check box: a rounded track with a knob.
QImage Switch(bool on) {
  QImage img = Canvas(60, 29);
  QPainter p(&img);
  Begin(p);
  QRectF track(4, 4, 52, 21);
  p.setBrush(on ? QColor(0x2E, 0x9E, 0x5B) : QColor(0xB4, 0xB4, 0xB4));
  // The radius is half the track's height of 21, which makes both ends half circles.
  p.drawRoundedRect(track, 10.5, 10.5);
  // The knob keeps 2 pixels from the track on every side: off, it starts at 4 + 2 = 6; on, it ends
  // at 37 + 17 = 54, 2 short of the track's end at 56.
  QRectF knob(on ? 37 : 6, 6, 17, 17);
  Disc(p, knob, QColor(0xFA, 0xFA, 0xFA));
  return img;
}

// The classic square look, kept with the check box.
QImage Square(bool on) {
  // The canvas has the same size as that of Switch, so either look can stand in the same place.
  QImage img = Canvas(60, 29);
  QPainter p(&img);
  Begin(p);
  QRectF box(20, 4, 21, 21);
  p.setBrush(on ? QColor(0x1E, 0x6F, 0xD9) : QColor(0xFA, 0xFA, 0xFA));
  p.setPen(QPen(QColor(0x6A, 0x6A, 0x6A), 1.5));
  p.drawRoundedRect(box, 3, 3);
  // Check comes after the box because it replaces the border's pen and the fill brush.
  if (on) Check(p, box, kGlyph);
  return img;
}

QImage House(int size, QColor c) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  Begin(p);
  QPolygonF roof;
  roof << QPointF(size * 0.5, size * 0.12) << QPointF(size * 0.9, size * 0.5)
       << QPointF(size * 0.1, size * 0.5);
  p.setBrush(c);
  p.drawPolygon(roof);
  // The walls begin at 0.48, slightly above the roof's lower edge at 0.5; the overlap avoids a
  // faint seam between two smoothed edges.
  p.drawRect(QRectF(size * 0.22, size * 0.48, size * 0.56, size * 0.4));
  p.setBrush(kGlyph);
  // The door ends at 0.62 + 0.26 = 0.88, level with the bottom of the walls.
  p.drawRect(QRectF(size * 0.43, size * 0.62, size * 0.14, size * 0.26));
  return img;
}

QImage Envelope(int size, QColor c) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  Begin(p);
  QRectF r(size * 0.1, size * 0.24, size * 0.8, size * 0.52);
  p.setBrush(c);
  p.drawRoundedRect(r, size * 0.05, size * 0.05);
  Stroke(p, kGlyph, size / 16.0);
  QPolygonF flap;
  // At size 64 the pen is 4 wide, so moving the flap's ends in by 2 pixels keeps half the pen's
  // width inside the envelope's edge.
  flap << QPointF(r.left() + 2, r.top() + 2) << QPointF(r.center().x(), r.center().y())
       << QPointF(r.right() - 2, r.top() + 2);
  p.drawPolyline(flap);
  return img;
}

QImage Strip() {
  // Twelve 21 x 21 icons side by side for the tree box, in the order of the
  // directory tree's image numbers.
  QImage img = Canvas(252, 21);
  QPainter p(&img);
  Begin(p);
  const QColor folderBack(0xE0, 0xA8, 0x30), folderFront(0xF6, 0xC8, 0x52);
  // Shared by both drive icons. It leaves the brush in the colour of the small lamp, so whoever
  // draws on after it must choose a brush again.
  auto drive = [&](const QRectF& r) {
    p.setBrush(QColor(0x80, 0x80, 0x88));
    p.drawRoundedRect(QRectF(r.left(), r.top() + 5, 17, 8), 2, 2);
    Disc(p, QRectF(r.left() + 12, r.top() + 7, 3, 3), QColor(0x3C, 0xD0, 0x4A));
  };
  for (int k = 0; k < 12; ++k) {
    // Each cell is 21 wide and holds a 17 pixel picture with 2 pixels around it. The last one, k =
    // 11, runs from 233 to 250 on the 252 wide canvas. The case number is the cell's place in the
    // strip, so reordering cases changes which image a number shows.
    QRectF r(k * 21 + 2, 2, 17, 17);
    switch (k) {
      case 0:  // a file
        Sheet(p, QRectF(r.left() + 2, r.top(), 13, 17), QColor(0xB0, 0xB8, 0xC4), kGlyph);
        break;
      case 1:  // a program: a window
        p.setBrush(QColor(0x3F, 0x51, 0xB5));
        p.drawRoundedRect(r, 2, 2);
        p.setBrush(kGlyph);
        p.drawRect(QRectF(r.left() + 2, r.top() + 5, 13, 10));
        break;
      case 2: {  // favourites group: a star
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
          // Ten corners, 36 degrees apart, alternate between radius 8.4 and 3.6. The first angle
          // is -90 degrees, which points up because y grows downwards.
          double a = -M_PI / 2 + i * M_PI / 5, rad = i % 2 ? 3.6 : 8.4;
          star << QPointF(r.center().x() + rad * std::cos(a),
                          r.center().y() + 1 + rad * std::sin(a));
        }
        p.setBrush(QColor(0xF2, 0xB7, 0x05));
        p.drawPolygon(star);
        break;
      }
      case 3:  // system folder or favourite
        Folder(p, r, folderBack, folderFront);
        break;
      case 4:  // selected folder: open
        Folder(p, r, folderBack, QColor(0xFB, 0xDD, 0x88));
        break;
      case 5:  // folder of the file system
        // The same drawing as case 3; the two image numbers differ but look alike.
        Folder(p, r, folderBack, folderFront);
        break;
      case 6:  // computer
        p.setBrush(QColor(0x60, 0x6C, 0x7A));
        p.drawRoundedRect(QRectF(r.left(), r.top() + 1, 17, 11), 2, 2);
        p.setBrush(QColor(0x9C, 0xD3, 0xF7));
        p.drawRect(QRectF(r.left() + 2, r.top() + 3, 13, 7));
        p.setBrush(QColor(0x60, 0x6C, 0x7A));
        p.drawRect(QRectF(r.left() + 4, r.top() + 14, 9, 2));
        break;
      case 7:  // documents
        Sheet(p, QRectF(r.left() + 2, r.top(), 13, 17), QColor(0x5A, 0x8F, 0xD8), kGlyph);
        break;
      case 8:  // system-folder group: three bars
        p.setBrush(QColor(0x2F, 0x8F, 0x83));
        for (int i = 0; i < 3; ++i)
          p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 2 + 5 * i, 15, 3), 1, 1);
        break;
      case 9:  // the system's drive: a drive with a blue mark
        drive(r);
        p.setBrush(QColor(0x3A, 0x7B, 0xD5));
        // The mark ends at top + 5, exactly where the drive's body begins, so it sits on top of
        // it.
        p.drawRect(QRectF(r.left() + 2, r.top() + 1, 5, 4));
        break;
      case 10:  // any other drive
        drive(r);
        break;
      // With k below 12 this is reached for 11 alone.
      default:  // desktop: a screen
        p.setBrush(QColor(0x3A, 0x7B, 0xD5));
        p.drawRoundedRect(QRectF(r.left(), r.top() + 1, 17, 12), 2, 2);
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawRect(QRectF(r.left() + 6, r.top() + 13, 5, 3));
        break;
    }
  }
  return img;
}

// Hovering changes colours only; every shape keeps its place, so swapping the two pictures causes
// no jump.
QImage Logo(bool hover) {
  QImage img = Canvas(195, 66);
  QPainter p(&img);
  Begin(p);
  QLinearGradient g(0, 0, 195, 0);
  g.setColorAt(0, hover ? QColor(0x2F, 0x80, 0xED) : QColor(0x1E, 0x5A, 0xB4));
  g.setColorAt(1, hover ? QColor(0x56, 0xCC, 0xF2) : QColor(0x2F, 0x9B, 0xD6));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2, 2, 191, 62), 14, 14);
  Disc(p, QRectF(12, 13, 40, 40), kGlyph);
  // Both discs have their centre at 32, 33, which leaves a ring 10 pixels wide.
  Disc(p, QRectF(22, 23, 20, 20), hover ? QColor(0xF2, 0x99, 0x4A) : QColor(0xEB, 0x57, 0x57));
  p.setBrush(kGlyph);
  p.drawRoundedRect(QRectF(64, 18, 110, 10), 5, 5);
  p.drawRoundedRect(QRectF(64, 38, 76, 10), 5, 5);
  return img;
}

// Builds every picture under its number, which main uses as the file name. EngineMark measures
// text, so the application object must exist before this is called.
std::map<int, QImage> AllPictures() {
  std::map<int, QImage> m;
  m[500] = EngineMark(134, 42, QColor(0x29, 0x32, 0xE1), QColor(0xFF, 0xB0, 0x20),
                      QStringLiteral("百度翻译"));
  m[501] = EngineMark(117, 30, QColor(0xE0, 0x3C, 0x31), QColor(0x2B, 0x2B, 0x2B),
                      QStringLiteral("有道翻译"));
  m[502] = EngineMark(157, 42, QColor(0xF5, 0x7C, 0x00), QColor(0x5D, 0x40, 0x37),
                      QStringLiteral("搜狗翻译"));
  m[503] =
      DiscIcon(48, QColor(0x2E, 0x9E, 0x5B), [](QPainter& p, QRectF r) { Play(p, r, kGlyph); });
  m[504] = DiscIcon(45, QColor(0x60, 0x7D, 0x8B), [](QPainter& p, QRectF r) {
    Stroke(p, kGlyph, r.width() / 9);
    p.drawEllipse(r.adjusted(r.width() * 0.3, r.width() * 0.3, -r.width() * 0.3, -r.width() * 0.3));
    for (int i = 0; i < 8; ++i) {
      // The teeth start at 0.27 of the width, while the ring's outer edge lies at about 0.2 +
      // 0.056 = 0.256. Their round caps reach back over that gap, so ring and teeth join without a
      // break.
      double a = i * M_PI / 4, r1 = r.width() * 0.27, r2 = r.width() * 0.38;
      p.drawLine(QPointF(r.center().x() + r1 * std::cos(a), r.center().y() + r1 * std::sin(a)),
                 QPointF(r.center().x() + r2 * std::cos(a), r.center().y() + r2 * std::sin(a)));
    }
  });
  m[505] = [] {
    QImage img = Canvas(48, 48);
    QPainter p(&img);
    Begin(p);
    Folder(p, QRectF(3, 5, 42, 38), QColor(0xE0, 0xA8, 0x30), QColor(0xF6, 0xC8, 0x52));
    return img;
  }();
  m[506] = DiscIcon(40, QColor(0x7E, 0x57, 0xC2), [](QPainter& p, QRectF r) {
    Stroke(p, kGlyph, r.width() / 10);
    double l = r.left() + r.width() * 0.25, rr = r.right() - r.width() * 0.25;
    double y1 = r.top() + r.height() * 0.38, y2 = r.top() + r.height() * 0.62;
    // The upper arrow points right and the lower one left, each with half a head. The heads are a
    // fixed 5 pixels, not a share of the width, so another icon size needs another value.
    p.drawLine(QPointF(l, y1), QPointF(rr, y1));
    p.drawLine(QPointF(rr - 5, y1 - 5), QPointF(rr, y1));
    p.drawLine(QPointF(l, y2), QPointF(rr, y2));
    p.drawLine(QPointF(l + 5, y2 + 5), QPointF(l, y2));
  });
  m[507] = EngineMark(160, 39, QColor(0x42, 0x85, 0xF4), QColor(0x34, 0xA8, 0x53),
                      QStringLiteral("谷歌翻译"));
  m[508] = DiscIcon(40, QColor(0x00, 0x89, 0x7B), [](QPainter& p, QRectF r) {
    // The lines take the disc's own colour, so they look like slits cut through the sheet.
    Sheet(p, r.adjusted(r.width() * 0.28, r.width() * 0.22, -r.width() * 0.28, -r.width() * 0.22),
          kGlyph, QColor(0x00, 0x89, 0x7B));
  });
  m[509] =
      DiscIcon(24, QColor(0x45, 0x5A, 0x64), [](QPainter& p, QRectF r) { Plus(p, r, kGlyph); });
  m[510] =
      DiscIcon(24, QColor(0x45, 0x5A, 0x64), [](QPainter& p, QRectF r) { Cross(p, r, kGlyph); });
  for (int id : {511, 513}) {
    QImage img = Canvas(24, 24);
    QPainter p(&img);
    Begin(p);
    // The two pictures differ only in the colour of the paper.
    Sheet(p, QRectF(4, 2, 16, 20), id == 511 ? QColor(0x5A, 0x8F, 0xD8) : QColor(0x2E, 0x9E, 0x5B),
          kGlyph);
    m[id] = img;
  }
  m[512] = [] {
    QImage img = Canvas(24, 24);
    QPainter p(&img);
    Begin(p);
    p.setBrush(QColor(0xCF, 0xD8, 0xDC));
    p.drawRoundedRect(QRectF(2, 8, 20, 8), 3, 3);
    p.setBrush(QColor(0x29, 0x79, 0xFF));
    // The filled part covers 13 of the track's 20 pixels and shares its left edge and corner
    // radius, so the left ends coincide.
    p.drawRoundedRect(QRectF(2, 8, 13, 8), 3, 3);
    return img;
  }();
  // The inner disc is 22 - 16 = 6 pixels wide.
  m[514] = DiscIcon(24, QColor(0x9E, 0x9E, 0x9E),
                    [](QPainter& p, QRectF r) { Disc(p, r.adjusted(8, 8, -8, -8), kGlyph); });
  m[515] =
      DiscIcon(24, QColor(0x2E, 0x9E, 0x5B), [](QPainter& p, QRectF r) { Check(p, r, kGlyph); });
  m[516] =
      DiscIcon(24, QColor(0xD3, 0x2F, 0x2F), [](QPainter& p, QRectF r) { Cross(p, r, kGlyph); });
  m[517] = DiscIcon(32, QColor(0x02, 0x88, 0xD1), [](QPainter& p, QRectF r) {
    Stroke(p, kGlyph, 3);
    QRectF a = r.adjusted(8, 8, -8, -8);
    // Qt takes arc angles in sixteenths of a degree. The arc starts at the top and runs 270
    // degrees anticlockwise to three o'clock, leaving the upper right quarter open for the two
    // strokes of the arrow head.
    p.drawArc(a, 90 * 16, 270 * 16);
    p.drawLine(QPointF(a.center().x(), a.top()), QPointF(a.center().x() + 4, a.top() - 3));
    p.drawLine(QPointF(a.center().x(), a.top()), QPointF(a.center().x() + 4, a.top() + 3));
  });
  m[518] = DiscIcon(32, QColor(0xF5, 0x7C, 0x00), [](QPainter& p, QRectF r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    // The can is 11 wide and the lid 15, so the lid stands out by 2 on each side, with a gap of 1
    // pixel between them.
    p.drawRoundedRect(QRectF(r.left() + 10, r.top() + 11, 11, 12), 2, 2);
    p.drawRect(QRectF(r.left() + 8, r.top() + 8, 15, 2));
  });
  m[519] = DiscIcon(32, QColor(0x00, 0x89, 0x7B), [](QPainter& p, QRectF r) {
    Sheet(p, r.adjusted(9, 7, -9, -7), kGlyph, QColor(0x00, 0x89, 0x7B));
  });
  m[520] =
      DiscIcon(32, QColor(0x5C, 0x6B, 0xC0), [](QPainter& p, QRectF r) { Plus(p, r, kGlyph); });
  m[521] =
      DiscIcon(32, QColor(0x5C, 0x6B, 0xC0), [](QPainter& p, QRectF r) { Play(p, r, kGlyph); });
  m[522] =
      DiscIcon(32, QColor(0x2E, 0x9E, 0x5B), [](QPainter& p, QRectF r) { Check(p, r, kGlyph); });
  m[523] =
      DiscIcon(32, QColor(0xD3, 0x2F, 0x2F), [](QPainter& p, QRectF r) { Cross(p, r, kGlyph); });
  m[524] = Switch(false);
  m[525] = Switch(true);
  m[526] = Square(false);
  m[527] = Square(true);
  m[528] = [] {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    Begin(p);
    Folder(p, QRectF(2, 4, 28, 24), QColor(0xE0, 0xA8, 0x30), QColor(0xF6, 0xC8, 0x52));
    Disc(p, QRectF(16, 16, 15, 15), QColor(0x2E, 0x9E, 0x5B));
    // Disc and plus use the same rectangle, so they stay centred on each other; drawn after the
    // folder, they cover its lower right corner.
    Plus(p, QRectF(16, 16, 15, 15), kGlyph);
    return img;
  }();
  m[529] = Strip();
  const QColor spare[] = {QColor(0x78, 0x90, 0x9C), QColor(0x8D, 0x6E, 0x63),
                          QColor(0x26, 0xA6, 0x9A), QColor(0xAB, 0x47, 0xBC),
                          QColor(0xFF, 0xA7, 0x26)};
  // The count must match the number of colours above. The loop fills 530 to 534, and a sixth turn
  // would take number 535, which the logo uses.
  for (int i = 0; i < 5; ++i) {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    Begin(p);
    p.setBrush(spare[i]);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 6, 6);
    m[530 + i] = img;
  }
  m[535] = Logo(false);
  m[536] = Logo(true);
  // Numbers 537 to 542 form pairs of the same shape and size, the second in a lighter tone.
  m[537] = House(64, QColor(0x1E, 0x88, 0xE5));
  m[538] = House(64, QColor(0x42, 0xA5, 0xF5));
  m[539] = Envelope(64, QColor(0xF5, 0x7C, 0x00));
  m[540] = Envelope(64, QColor(0xFF, 0xA7, 0x26));
  m[541] =
      DiscIcon(64, QColor(0x7E, 0x57, 0xC2), [](QPainter& p, QRectF r) { Question(p, r, kGlyph); });
  m[542] =
      DiscIcon(64, QColor(0x95, 0x75, 0xCD), [](QPainter& p, QRectF r) { Question(p, r, kGlyph); });
  m[543] = [] {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    Begin(p);
    ClockFace(p, QRectF(1, 1, 30, 30), QColor(0x42, 0x85, 0xF4), kGlyph);
    return img;
  }();
  m[544] =
      DiscIcon(32, QColor(0x4F, 0xC3, 0xF7), [](QPainter& p, QRectF r) { Plus(p, r, kGlyph); });
  m[545] =
      DiscIcon(32, QColor(0xE5, 0x39, 0x35), [](QPainter& p, QRectF r) { Cross(p, r, kGlyph); });
  m[546] =
      DiscIcon(32, QColor(0x8E, 0x24, 0xAA), [](QPainter& p, QRectF r) { Question(p, r, kGlyph); });
  m[547] = [] {
    QImage img = Canvas(24, 24);
    QPainter p(&img);
    Begin(p);
    ClockFace(p, QRectF(1, 1, 22, 22), QColor(0x00, 0x89, 0x7B), kGlyph);
    return img;
  }();
  m[548] =
      DiscIcon(32, QColor(0x2E, 0xA0, 0x43), [](QPainter& p, QRectF r) { Play(p, r, kGlyph); });
  m[549] = [] {
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    Begin(p);
    // The pen is 4 wide and centred on the ellipse's edge, so the ring reaches from 1 to 31 on the
    // 32 pixel canvas.
    Stroke(p, QColor(0x1E, 0x6F, 0xD9), 4);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // Without this the square would get the ring's thick pen as an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x6F, 0xD9));
    p.drawRoundedRect(QRectF(11, 11, 10, 10), 1.5, 1.5);
    return img;
  }();
  return m;
}

// Rounding while blending can still reach pure white: keep it off by one.
QImage WithoutPureWhite(QImage img) {
  // The loop reads each pixel as a QRgb, which needs this 32-bit format. Its colours are not
  // multiplied by alpha, so a half transparent white still compares as white.
  img = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Fully transparent pixels are left alone, as their colour does not show. A pixel 0x80FFFFFF
      // becomes 0x80FEFEFE: one step darker, with the same alpha.
      if (qAlpha(line[x]) > 0 && (line[x] & 0x00FFFFFF) == 0x00FFFFFF) {
        line[x] = qRgba(0xFE, 0xFE, 0xFE, qAlpha(line[x]));
      }
    }
  }
  return img;
}

}  // namespace

// Returns 2 for a wrong call, 1 when the folder or a picture cannot be written, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures <output folder>\n");
    return 2;
  }
  // Text needs the toolkit's fonts, which need an application; it shows
  // nothing, so no display is asked for, and the build's output is spared
  // the platform's remark about a missing runtime folder.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static so that the lambda can use it without a capture; a capturing lambda would not convert
  // to the plain function pointer Qt expects.
  static QtMessageHandler toolkitHandler = nullptr;
  // Qt returns the handler that was installed before, and every other message is passed on to it.
  // Installing this ahead of the application also covers messages from its startup.
  toolkitHandler = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& where, const QString& text) {
        if (!text.startsWith(QStringLiteral("QStandardPaths:"))) toolkitHandler(type, where, text);
      });
  QGuiApplication app(argc, argv);
  QDir out(QString::fromLocal8Bit(argv[1]));
  // Creates the folder with any missing parents and also succeeds when it already exists.
  if (!out.mkpath(QStringLiteral("."))) return 1;
  // Goes through the numbers in ascending order and stops at the first failure, leaving the files
  // already written in place.
  for (const auto& [id, img] : AllPictures()) {
    if (!WithoutPureWhite(img).save(out.filePath(QStringLiteral("%1.png").arg(id)), "PNG")) {
      std::fprintf(stderr, "cannot write picture %d\n", id);
      return 1;
    }
  }
  return 0;
}
