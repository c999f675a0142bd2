#include "platform/ui/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/application.h"

TEST(PictureTest, EveryNumberedPictureLoadsAtTheSizeItsUsersExpect) {
  struct Size {
    int id, w, h;
  };
  const Size sizes[] = {
      {500, 134, 42}, {501, 117, 30}, {502, 157, 42}, {503, 48, 48},  {504, 45, 45},
      {505, 48, 48},  {506, 40, 40},  {507, 160, 39}, {508, 40, 40},  {509, 24, 24},
      {510, 24, 24},  {511, 24, 24},  {516, 24, 24},  {517, 32, 32},  {522, 32, 32},
      {523, 32, 32},  {524, 60, 29},  {525, 60, 29},  {526, 60, 29},  {527, 60, 29},
      {528, 32, 32},  {529, 252, 21}, {535, 195, 66}, {536, 195, 66}, {537, 64, 64},
      {542, 64, 64},  {543, 32, 32},  {546, 32, 32},  {547, 24, 24},  {548, 32, 32},
      {549, 32, 32},
  };
  for (const Size& s : sizes) {
    rg_WeiTuDuiXiangLei p = CAppInstance::LoadPictureResource(s.id);
    EXPECT_EQ(p.GetWidth(), s.w) << s.id;
    EXPECT_EQ(p.GetHeight(), s.h) << s.id;
  }
  // The size table skips some numbers, such as 512; this loop demands a picture for the whole
  // range without gaps.
  for (int id = 500; id <= 549; ++id) {
    rg_WeiTuDuiXiangLei p = CAppInstance::LoadPictureResource(id);
    ASSERT_FALSE(p.IsEmpty()) << id;
    // Flat pictures on a transparent ground, with no pure white that a
    // white colour key would eat.
    int white = 0;
    // Pixels with zero alpha are left out, since their colour is not seen even if it is white.
    for (int y = 0; y < p.GetHeight(); ++y)
      for (int x = 0; x < p.GetWidth(); ++x)
        white += p.GetAlpha(x, y) > 0 && p.GetPixel(x, y) == 0xFFFFFFu;
    EXPECT_EQ(white, 0) << id;
    EXPECT_EQ(p.GetAlpha(0, 0), 0) << id;
  }
}

namespace {

// The near-white writing of a picture, row by row.
using Mask = std::vector<std::vector<bool>>;
Mask WritingOf(const rg_WeiTuDuiXiangLei& p) {
  Mask mask(p.GetHeight(), std::vector<bool>(p.GetWidth()));
  for (int y = 0; y < p.GetHeight(); ++y)
    for (int x = 0; x < p.GetWidth(); ++x) {
      const ColorRef c = p.GetPixel(x, y);
      mask[y][x] = p.GetAlpha(x, y) >= 0x80 && (c & 0xFF) >= 0xD0 && ((c >> 8) & 0xFF) >= 0xD0 &&
                   ((c >> 16) & 0xFF) >= 0xD0;
    }
  return mask;
}

// Separate pieces of the writing (side by side counts as touching) of at
// least three pixels.
int PiecesOf(Mask mask) {
  int pieces = 0;
  for (size_t y0 = 0; y0 < mask.size(); ++y0)
    for (size_t x0 = 0; x0 < mask[y0].size(); ++x0) {
      if (!mask[y0][x0]) continue;
      int size = 0;
      std::vector<std::pair<size_t, size_t>> todo{{y0, x0}};
      mask[y0][x0] = false;
      while (!todo.empty()) {
        const auto [y, x] = todo.back();
        todo.pop_back();
        ++size;
        const std::pair<size_t, size_t> next[] = {{y - 1, x}, {y + 1, x}, {y, x - 1}, {y, x + 1}};
        for (const auto& [ny, nx] : next) {
          if (ny < mask.size() && nx < mask[ny].size() && mask[ny][nx]) {
            mask[ny][nx] = false;
            todo.emplace_back(ny, nx);
          }
        }
      }
      pieces += size >= 3;
    }
  return pieces;
}

// Pixels where exactly one of two writings shows, the two pictures laid
// centre on centre.
int Difference(const Mask& a, const Mask& b) {
  const int h = static_cast<int>(std::min(a.size(), b.size()));
  const int w = static_cast<int>(std::min(a[0].size(), b[0].size()));
  const int ay = (static_cast<int>(a.size()) - h) / 2, by = (static_cast<int>(b.size()) - h) / 2;
  const int ax = (static_cast<int>(a[0].size()) - w) / 2;
  const int bx = (static_cast<int>(b[0].size()) - w) / 2;
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += a[ay + y][ax + x] != b[by + y][bx + x];
  return n;
}

}  // namespace

// The engine buttons' pictures (Baidu, Youdao, Sogou, Google) are written
// with their names, four characters each, and no two read alike.
TEST(PictureTest, TheEngineMarksAreWrittenAndDifferPairwise) {
  const int ids[] = {500, 501, 502, 507};
  std::vector<Mask> writing;
  for (int id : ids) {
    writing.push_back(WritingOf(CAppInstance::LoadPictureResource(id)));
    EXPECT_GE(PiecesOf(writing.back()), 4) << id;
  }
  for (size_t i = 0; i < writing.size(); ++i)
    for (size_t j = i + 1; j < writing.size(); ++j) {
      int smaller = 0;
      for (const Mask* m : {&writing[i], &writing[j]}) {
        int n = 0;
        for (const auto& row : *m) n += static_cast<int>(std::count(row.begin(), row.end(), true));
        smaller = smaller == 0 ? n : std::min(smaller, n);
      }
      EXPECT_GT(Difference(writing[i], writing[j]), smaller / 4) << ids[i] << " " << ids[j];
    }
}

TEST(PictureTest, MissingNumbersGiveAnEmptyPicture) {
  // 499 and 550 lie directly outside the valid range.
  for (int id : {0, -1, 499, 550, 999}) {
    EXPECT_TRUE(CAppInstance::LoadPictureResource(id).IsEmpty()) << id;
  }
  EXPECT_TRUE(CAppInstance::LoadPictureResource(524, 1).IsEmpty());  // not a bitmap kind
  rg_WeiTuDuiXiangLei p;
  const uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(p.LoadFromBytes(junk, sizeof junk));
  EXPECT_TRUE(p.IsEmpty());
}

TEST(PictureTest, CopiesShareTheBitmapAndEqualityComparesIt) {
  rg_WeiTuDuiXiangLei a = CAppInstance::LoadPictureResource(525);
  rg_WeiTuDuiXiangLei b = a;
  EXPECT_EQ(a.Data(), b.Data());
  EXPECT_TRUE(a.IsEqual(b));
  rg_WeiTuDuiXiangLei c = CAppInstance::LoadPictureResource(525);
  EXPECT_FALSE(a.IsEqual(c));  // the same picture, another bitmap
  // Reset drops b's hold on the bitmap; a still has it.
  b.Reset();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_FALSE(a.IsEmpty());
}

TEST(PictureTest, StreamRoundTripAndShortRead) {
  rg_WeiTuDuiXiangLei a = CAppInstance::LoadPictureResource(524);
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    a.WriteToStream(&out);
    // An empty picture still writes its 8-byte size, so a reader stays in step with what follows.
    rg_WeiTuDuiXiangLei().WriteToStream(&out);
  }
  // 8 bytes of size, 60 * 29 * 4 = 6960 bytes of pixels, then 8 for the empty picture: 6976 in
  // all.
  EXPECT_EQ(dev.Bytes().size(), 8u + 60 * 29 * 4 + 8u);
  CMemoryStreamDevice in(dev.Bytes());
  CDataStream s(&in);
  // Starts with a 2x2 bitmap, so ending up empty proves that reading a zero size clears the old
  // content.
  rg_WeiTuDuiXiangLei b, empty = rg_WeiTuDuiXiangLei::Filled(2, 2, 0);
  b.ReadFromStream(&s);
  empty.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), 0);
  ASSERT_EQ(b.GetWidth(), 60);
  EXPECT_TRUE(empty.IsEmpty());
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 60; ++x) {
      ASSERT_EQ(b.GetPixel(x, y), a.GetPixel(x, y));
      ASSERT_EQ(b.GetAlpha(x, y), a.GetAlpha(x, y));
    }

  // A stream that ends inside the pixels leaves the old picture.
  std::vector<uint8_t> cut(dev.Bytes().begin(), dev.Bytes().begin() + 500);
  // 500 bytes hold the size and 492 of the 6960 pixel bytes.
  CMemoryStreamDevice shortDev(cut);
  CDataStream ss(&shortDev);
  rg_WeiTuDuiXiangLei kept = rg_WeiTuDuiXiangLei::Filled(3, 3, 0x00FF00);
  kept.ReadFromStream(&ss);
  EXPECT_EQ(ss.Error(), CDataStream::kReadError);
  EXPECT_EQ(kept.GetWidth(), 3);
  // A size beyond reason is refused before anything is allocated.
  CMemoryStreamDevice huge(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0});
  // The width bytes are little-endian 0x7FFFFFFF, that is 2147483647, with a height of 1.
  CDataStream hs(&huge);
  kept.ReadFromStream(&hs);
  EXPECT_EQ(hs.Error(), CDataStream::kReadError);
  EXPECT_EQ(kept.GetWidth(), 3);
  // So is a negative width, and the bytes after the size stay unread.
  CMemoryStreamDevice negative(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 7, 7});
  CDataStream ns(&negative);
  kept.ReadFromStream(&ns);
  EXPECT_EQ(ns.Error(), CDataStream::kReadError);
  // Ten bytes less the 8 of the size leave two.
  EXPECT_EQ(negative.Remaining(), 2u);
  EXPECT_EQ(kept.GetWidth(), 3);
}
