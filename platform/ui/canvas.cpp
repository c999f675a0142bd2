/*
 * Draws shapes, text and pictures into an off-screen image that the canvas window copies to the
 * screen when it paints. Each drawing method finds the host widget, brings the buffer to the
 * window's size, draws with the current pen, brush or text settings, and asks for a repaint if
 * redraw is on. Without a host, drawing is dropped and reading a pixel gives 0xFFFFFFFF. Between
 * BeginRedraw and EndRedraw the buffer still changes, and the end shows the result in one go.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QResizeEvent>

#include "platform/ui/bitmap_data.h"
#include "platform/ui/colours.h"
#include "platform/ui/font_text.h"
#include "platform/ui/host_widgets.h"

namespace {

// The window of a canvas: shows its back buffer.
class CCanvasHost : public THost<QWidget> {
 public:
  explicit CCanvasHost(QWidget* parent) : THost<QWidget>(parent) {
    // paintEvent covers the whole window with the buffer, so the toolkit need not erase it first,
    // which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
  }
  bool IsPlainHost() const override { return true; }

  QImage buffer;
  // Colour given to areas that appear when the buffer grows.
  QColor fill = QColor(0xF0, 0xF0, 0xF0);
  CWString fontText;
  bool hasFont = false;
  QFont font;
  bool fontValid = false;

  // Keeps the buffer as large as the window, its content in place.
  void EnsureBuffer() {
    // At least 1 by 1, because an image without area is null and cannot be painted on.
    QSize s = size().expandedTo(QSize(1, 1));
    if (buffer.size() == s) return;
    // A smaller window cuts the content for good; growing again brings back the fill colour there.
    // PlotLine relies on the 32-bit pixels.
    QImage next(s, QImage::Format_RGB32);
    next.fill(fill);
    if (!buffer.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, buffer);
    }
    buffer = next;
  }

  // Building a font from its text is repeated just when the body's font settings differ from those
  // of the cached one.
  const QFont& FontFor(const CWindowBody& body) {
    if (!fontValid || hasFont != body.hasFont || fontText != body.fontText) {
      hasFont = body.hasFont;
      fontText = body.fontText;
      font = hasFont ? FontFromText(fontText) : DefaultFont();
      fontValid = true;
    }
    return font;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    EnsureBuffer();
    QPainter p(this);
    p.drawImage(0, 0, buffer);
  }
  void resizeEvent(QResizeEvent* e) override {
    EnsureBuffer();
    QWidget::resizeEvent(e);
  }
};

// Null until the window exists, which callers take as nothing to draw on.
CCanvasHost* CanvasHostOf(const CWinControl& c) {
  return dynamic_cast<CCanvasHost*>(c.HostWidget());
}

// Drops the top byte, so flag values there do not reach the colour conversion.
QColor Solid(ColorRef c) { return ToQColor(c & 0x00FFFFFF); }

// Pixels of a one-pixel line from (x1, y1) to (x2, y2), the end point left
// out; dotted lines set every other pixel.
void PlotLine(QImage& img, int x1, int y1, int x2, int y2, QRgb colour, bool dotted) {
  // Bresenham's method: err weighs the steps in x and y against each other, with dy kept negative.
  // From (0, 0) to (3, 1) it sets (0, 0), (1, 0) and (2, 1). Equal start and end points set
  // nothing.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  bool on = true;
  const int w = img.width(), h = img.height();
  while (x != x2 || y != y2) {
    // Scan lines are written directly, without the toolkit's clipping, so each pixel is checked
    // here. Pixels outside still advance the dot pattern, which keeps it tied to the start point.
    if (on && x >= 0 && y >= 0 && x < w && y < h) {
      reinterpret_cast<QRgb*>(img.scanLine(y))[x] = colour;
    }
    if (dotted) on = !on;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    // Both tests use the same e2, so one pass can step in x and y together, a diagonal move.
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

QPen PenOf(ColorRef colour, int32_t style, int32_t width) {
  if (style == rg_HuaBan::kPenNull) return QPen(Qt::NoPen);
  QPen pen(Solid(colour));
  // Flat caps and mitred joins keep line ends from growing past their points and corners square.
  // Styles other than null, dot and dash stay solid.
  pen.setWidth(std::max(1, width));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (style == rg_HuaBan::kPenDot) pen.setStyle(Qt::DotLine);
  if (style == rg_HuaBan::kPenDash) pen.setStyle(Qt::DashLine);
  return pen;
}

}  // namespace

QWidget* rg_HuaBan::CreateHostWidget(QWidget* parent) { return new CCanvasHost(parent); }

void rg_HuaBan::OnHostCreated() {
  if (CCanvasHost* h = CanvasHostOf(*this)) {
    // The colour must be set before the first buffer is made, since EnsureBuffer fills with it.
    h->fill = ToQColor(ResolveBackgroundColour(background_));
    h->EnsureBuffer();
  }
}

void rg_HuaBan::SetBackgroundColour(ColorRef colour) {
  background_ = colour;
  // Pixels already drawn keep their colour until Clear.
  if (CCanvasHost* h = CanvasHostOf(*this)) h->fill = ToQColor(ResolveBackgroundColour(colour));
}

void rg_HuaBan::Clear() {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h) return;
  h->fill = ToQColor(ResolveBackgroundColour(background_));
  h->EnsureBuffer();
  h->buffer.fill(h->fill);
  if (Body()->redraw) h->update();
}

void rg_HuaBan::DrawRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h) return;
  h->EnsureBuffer();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left <= 0 || bottom - top <= 0) return;
  QImage& img = h->buffer;
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (brushStyle_ == kBrushSolid) {
    p.fillRect(QRect(left, top, right - left, bottom - top), Solid(brushColour_));
  }
  // The painter must let go of the image before PlotLine writes to its memory.
  p.end();
  if (penStyle_ == kPenNull) return;
  QRgb c = Solid(penColour_).rgb();
  bool dotted = penStyle_ == kPenDot || penStyle_ == kPenDash;
  // Wide pens grow inwards; each band is a one-pixel frame.
  for (int32_t i = 0; i < penWidth_; ++i) {
    // For (10, 10, 20, 15) the first band runs from column 10 to 19 and row 10 to 14. The lines go
    // to r + 1 and b + 1 because PlotLine leaves out the end point.
    int32_t l = left + i, t = top + i, r = right - 1 - i, b = bottom - 1 - i;
    // Stops once the bands meet in the middle: a height of 5 has room for three, however wide the
    // pen is.
    if (l > r || t > b) break;
    PlotLine(img, l, t, r + 1, t, c, dotted);
    PlotLine(img, l, b, r + 1, b, c, dotted);
    PlotLine(img, l, t, l, b + 1, c, dotted);
    PlotLine(img, r, t, r, b + 1, c, dotted);
  }
  if (Body()->redraw) h->update();
}

void rg_HuaBan::DrawRoundRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   int32_t ellipseWidth, int32_t ellipseHeight) {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h) return;
  h->EnsureBuffer();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left <= 1 || bottom - top <= 1) return;
  QPainter p(&h->buffer);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(PenOf(penColour_, penStyle_, 1));
  p.setBrush(brushStyle_ == kBrushSolid ? QBrush(Solid(brushColour_)) : QBrush(Qt::NoBrush));
  // The toolkit's outline reaches one pixel past the width and height given, hence the - 1. It
  // takes radii where the caller gives full ellipse sizes, so 5 becomes 2.5.
  p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0,
                    ellipseHeight / 2.0);
  if (Body()->redraw) h->update();
}

void rg_HuaBan::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h || penStyle_ == kPenNull) return;
  h->EnsureBuffer();
  if (penWidth_ <= 1) {
    // Thin lines are plotted by hand to leave out the end point exactly; wide ones go to the
    // painter.
    PlotLine(h->buffer, x1, y1, x2, y2, Solid(penColour_).rgb(),
             penStyle_ == kPenDot || penStyle_ == kPenDash);
  } else {
    QPainter p(&h->buffer);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(PenOf(penColour_, penStyle_, penWidth_));
    p.drawLine(x1, y1, x2, y2);
  }
  if (Body()->redraw) h->update();
}

void rg_HuaBan::DrawPolygon(const std::vector<WinPoint>& points) {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h || points.size() < 2) return;
  h->EnsureBuffer();
  QPolygon poly;
  for (const WinPoint& pt : points) poly << QPoint(pt.x, pt.y);
  QPainter p(&h->buffer);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(PenOf(penColour_, penStyle_, penWidth_));
  p.setBrush(brushStyle_ == kBrushSolid ? QBrush(Solid(brushColour_)) : QBrush(Qt::NoBrush));
  // The painter joins the last point to the first and fills by the odd-even rule, so areas covered
  // twice stay open.
  p.drawPolygon(poly);
  if (Body()->redraw) h->update();
}

void rg_HuaBan::DrawText(int32_t x, int32_t y, const CWString& text) {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h || text.IsEmpty()) return;
  h->EnsureBuffer();
  const QFont& font = h->FontFor(*Body());
  QFontMetrics fm(font);
  QString s = ToQString(text);
  QPainter p(&h->buffer);
  p.setFont(font);
  int32_t angle = Body()->hasFont ? ParseFontText(Body()->fontText, ScreenDpi()).angle : 0;
  p.translate(x, y);
  // Moving the origin first makes the text turn about (x, y). The angle is in tenths of a degree
  // and the toolkit turns clockwise, so 900 becomes -90, a quarter turn to the left.
  if (angle != 0) p.rotate(-angle / 10.0);
  if (textOpaque_) {
    // Filled after the rotation is set, so the background turns with the text.
    p.fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), Solid(textBackColour_));
  }
  p.setPen(Solid(textColour_));
  // The painter places text by its baseline; going down by the ascent puts the top of the cell at
  // the origin.
  p.drawText(QPointF(0, fm.ascent()), s);
  if (Body()->redraw) h->update();
}

int32_t rg_HuaBan::MeasureTextWidth(const CWString& text) const {
  if (!QGuiApplication::instance()) return 0;  // no fonts without the application object
  CCanvasHost* h = CanvasHostOf(*this);
  QFont font =
      h ? h->FontFor(*Body()) : (Body()->hasFont ? FontFromText(Body()->fontText) : DefaultFont());
  return QFontMetrics(font).horizontalAdvance(ToQString(text));
}

int32_t rg_HuaBan::MeasureTextHeight(const CWString&) const {
  if (!QGuiApplication::instance()) return 0;
  CCanvasHost* h = CanvasHostOf(*this);
  QFont font =
      h ? h->FontFor(*Body()) : (Body()->hasFont ? FontFromText(Body()->fontText) : DefaultFont());
  return QFontMetrics(font).height();
}

void rg_HuaBan::DrawPicture(const rg_WeiTuDuiXiangLei& picture, int32_t x, int32_t y, int32_t width,
                            int32_t height, ColorRef transparent) {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h || picture.IsEmpty()) return;
  h->EnsureBuffer();
  const QImage& src = picture.Data()->image;
  // Each side is chosen on its own, so giving just one of them stretches the picture in that
  // direction.
  QSize target(width > 0 ? width : src.width(), height > 0 ? height : src.height());
  QImage img = target == src.size()
                   ? src
                   : src.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (transparent != 0 && transparent != 0xFFFFFFFFu) {
    // Pixels of the colour key are left out.
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison.
    QRgb key = Solid(transparent).rgb() & 0x00FFFFFF;
    for (int yy = 0; yy < img.height(); ++yy) {
      // scanLine gives img its own pixels if it still shares them, so the caller's picture is not
      // changed.
      QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
      for (int xx = 0; xx < img.width(); ++xx) {
        // Zero is fully transparent, so the canvas shows through there.
        if ((line[xx] & 0x00FFFFFF) == key) line[xx] = 0;
      }
    }
  }
  QPainter p(&h->buffer);
  p.drawImage(x, y, img);
  if (Body()->redraw) h->update();
}

void rg_HuaBan::BeginRedraw() { SetRedraw(false); }

void rg_HuaBan::EndRedraw() {
  SetRedraw(true);
  Invalidate();
}

ColorRef rg_HuaBan::GetPixel(int32_t x, int32_t y) const {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h) return 0xFFFFFFFF;
  // Brings a buffer older than the last size change up to date before the bounds test.
  h->EnsureBuffer();
  if (!h->buffer.valid(x, y)) return 0xFFFFFFFF;
  return FromQColor(QColor::fromRgb(h->buffer.pixel(x, y)));
}

rg_WeiTuDuiXiangLei rg_HuaBan::Snapshot() const {
  CCanvasHost* h = CanvasHostOf(*this);
  if (!h) return rg_WeiTuDuiXiangLei();
  h->EnsureBuffer();
  auto d = std::make_shared<CBitmapData>();
  // A copy of its own, so later drawing does not alter the snapshot; the buffer has no alpha, so
  // its pixels come out opaque.
  d->image = h->buffer.copy(QRect(QPoint(0, 0), h->size())).convertToFormat(QImage::Format_ARGB32);
  return rg_WeiTuDuiXiangLei(d);
}
