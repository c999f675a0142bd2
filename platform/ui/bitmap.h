#pragma once

#include <cstdint>
#include <memory>

#include "base/object.h"
#include "base/wstring.h"
#include "platform/ui/window_types.h"

struct CBitmapData;

// A picture: a bitmap shared by reference between copies; empty means no
// picture. Equality compares the shared bitmap; the stream form is the
// width, the height and the pixels (0xAARRGGBB, little-endian).
class rg_WeiTuDuiXiangLei : public CObjectOf<rg_WeiTuDuiXiangLei> {
 public:
  static constexpr const char* kClassName = "rg_WeiTuDuiXiangLei";
  static constexpr auto Fields() {
    return std::make_tuple(
        fields::With<fields::kCopy | fields::kComparePointee>(&rg_WeiTuDuiXiangLei::bitmap_));
  }

  rg_WeiTuDuiXiangLei() = default;
  explicit rg_WeiTuDuiXiangLei(std::shared_ptr<const CBitmapData> data)
      : bitmap_(std::move(data)) {}

  bool IsEmpty() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  // Decodes BMP, PNG or GIF data; false (and empty) when it is none of them.
  bool LoadFromBytes(const uint8_t* data, size_t size);
  bool LoadFromFile(const CWString& path);
  bool SaveToFile(const CWString& path) const;  // PNG
  // A new bitmap of the size, filled with one colour.
  static rg_WeiTuDuiXiangLei Filled(int32_t width, int32_t height, ColorRef colour);
  void Release() { bitmap_.reset(); }
  // The colour of a pixel, 0xFFFFFFFF outside the bitmap; alpha of it.
  ColorRef GetPixel(int32_t x, int32_t y) const;
  int32_t GetAlpha(int32_t x, int32_t y) const;
  // A part of the bitmap as a bitmap of its own (empty when outside).
  rg_WeiTuDuiXiangLei Crop(int32_t x, int32_t y, int32_t width, int32_t height) const;

  void ReadFromStream(CDataStream* stream) override;
  void WriteToStream(CDataStream* stream) const override;

  const CBitmapData* Data() const { return bitmap_.get(); }

 private:
  std::shared_ptr<const CBitmapData> bitmap_;
};
