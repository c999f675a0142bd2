/*
 * Holds pictures as shared, constant bitmaps and loads, saves, crops and streams them. Loading,
 * filling, cropping and stream reading all pass their image through Wrap, which settles the pixel
 * format and turns an unusable image into a null pointer, the one sign of an empty picture. A
 * changed picture gets a new bitmap, so copies that share the old one keep their content.
 */
#include "platform/ui/bitmap.h"

#include <vector>

#include <QByteArray>
#include <QFile>

#include "platform/ui/bitmap_data.h"
#include "platform/ui/host_widgets.h"

namespace {

std::shared_ptr<const CBitmapData> Wrap(QImage image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return nullptr;
  auto d = std::make_shared<CBitmapData>();
  // The stream code reads scan lines as 32-bit QRgb values, so the format must be the same
  // whatever the source was.
  d->image = image.convertToFormat(QImage::Format_ARGB32);
  return d;
}

// Largest width or height accepted from a stream.
constexpr int32_t kMaxSide = 65535;

}  // namespace

bool rg_WeiTuDuiXiangLei::IsEmpty() const { return !bitmap_; }
int32_t rg_WeiTuDuiXiangLei::GetWidth() const { return bitmap_ ? bitmap_->image.width() : 0; }
int32_t rg_WeiTuDuiXiangLei::GetHeight() const { return bitmap_ ? bitmap_->image.height() : 0; }

bool rg_WeiTuDuiXiangLei::LoadFromBytes(const uint8_t* data, size_t size) {
  QImage img;
  if (data && size) {
    img.loadFromData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  }
  // A failed load also drops the picture held before.
  bitmap_ = Wrap(img);
  return bitmap_ != nullptr;
}

bool rg_WeiTuDuiXiangLei::LoadFromFile(const CWString& path) {
  QImage img(ToQString(path));
  bitmap_ = Wrap(img);
  return bitmap_ != nullptr;
}

bool rg_WeiTuDuiXiangLei::SaveToFile(const CWString& path) const {
  return bitmap_ && bitmap_->image.save(ToQString(path), "PNG");
}

rg_WeiTuDuiXiangLei rg_WeiTuDuiXiangLei::Filled(int32_t width, int32_t height, ColorRef colour) {
  if (width <= 0 || height <= 0) return rg_WeiTuDuiXiangLei();
  QImage img(width, height, QImage::Format_ARGB32);
  img.fill(ToQColor(colour));
  return rg_WeiTuDuiXiangLei(Wrap(img));
}

ColorRef rg_WeiTuDuiXiangLei::GetPixel(int32_t x, int32_t y) const {
  if (!bitmap_ || !bitmap_->image.valid(x, y)) return 0xFFFFFFFF;
  return FromQColor(QColor::fromRgba(bitmap_->image.pixel(x, y)));
}

int32_t rg_WeiTuDuiXiangLei::GetAlpha(int32_t x, int32_t y) const {
  if (!bitmap_ || !bitmap_->image.valid(x, y)) return 0;
  return qAlpha(bitmap_->image.pixel(x, y));
}

rg_WeiTuDuiXiangLei rg_WeiTuDuiXiangLei::Crop(int32_t x, int32_t y, int32_t width,
                                              int32_t height) const {
  if (!bitmap_) return rg_WeiTuDuiXiangLei();
  // The part outside is cut off: on a 10 by 10 bitmap, Crop(-2, 3, 5, 20) gives columns 0 to 2 and
  // rows 3 to 9, a 3 by 7 picture.
  QRect r = QRect(x, y, width, height).intersected(bitmap_->image.rect());
  if (r.isEmpty()) return rg_WeiTuDuiXiangLei();
  return rg_WeiTuDuiXiangLei(Wrap(bitmap_->image.copy(r)));
}

void rg_WeiTuDuiXiangLei::WriteToStream(CDataStream* stream) const {
  if (!stream || stream->Error() != 0) return;
  int32_t w = GetWidth(), h = GetHeight();
  stream->Write(w);
  stream->Write(h);
  // An empty picture is just the two zeros, which ReadFromStream turns back into an empty one.
  if (!bitmap_) return;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (int32_t y = 0; y < h && stream->Error() == 0; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(bitmap_->image.constScanLine(y));
    for (int32_t x = 0; x < w; ++x) {
      QRgb p = line[x];
      // Lowest byte first on any machine: 0x80FF2010 is written as 10 20 FF 80.
      for (int k = 0; k < 4; ++k) row[x * 4 + k] = static_cast<uint8_t>(p >> (8 * k));
    }
    stream->WriteBytes(row.data(), row.size());
  }
}

// The new bitmap is put in place at the very end, so a failed read leaves the old picture as it
// was.
void rg_WeiTuDuiXiangLei::ReadFromStream(CDataStream* stream) {
  if (!stream || stream->Error() != 0) return;
  int32_t w = 0, h = 0;
  if (!stream->Read(w) || !stream->Read(h)) return;
  // Checked before the sizes are used; the row buffer is then at most 65535 * 4 = 262140 bytes.
  if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) {
    stream->SetError(CDataStream::kReadError);
    return;
  }
  if (w == 0 || h == 0) {
    bitmap_.reset();
    return;
  }
  // Row by row, so that a stream that ends early costs no large allocation.
  QImage img;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (int32_t y = 0; y < h; ++y) {
    if (!stream->ReadBytes(row.data(), row.size())) return;
    if (img.isNull()) {
      img = QImage(w, h, QImage::Format_ARGB32);
      // QImage reports a failed allocation by being null, and scanLine needs a real image.
      if (img.isNull()) {
        stream->SetError(CDataStream::kReadError);
        return;
      }
    }
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int32_t x = 0; x < w; ++x) {
      QRgb p = 0;
      for (int k = 0; k < 4; ++k) p |= static_cast<QRgb>(row[x * 4 + k]) << (8 * k);
      line[x] = p;
    }
  }
  bitmap_ = Wrap(img);
}
