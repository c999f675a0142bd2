#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sync.h"
#include "platform/ui/canvas.h"
#include "platform/ui/colours.h"
#include "platform/ui/window_types.h"

// Receives component events and writes them down.
class EventLog : public CBaseObject {
 public:
  std::vector<std::string> events;
  CSelfPointer self{this};
  const CObjectPointer& Ptr() const { return self.Pointer(); }
};

template <char K>
int32_t LogEvent(CBaseObject* r, CBaseObject*, intptr_t) {
  static_cast<EventLog*>(r)->events.push_back(std::string(1, K));
  return 0;
}

// Whether two colours are within `tolerance` on every channel.
inline bool Near(ColorRef a, ColorRef b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance) {
      return false;
    }
  }
  return true;
}

struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right, bottom exclusive
  int count = 0;
  bool Empty() const { return count == 0; }
};

// The pixels of a canvas region that differ from `background`.
inline InkBox FindInk(const rg_HuaBan& c, ColorRef background, int l, int t, int r, int b) {
  InkBox box;
  for (int y = t; y < b; ++y) {
    for (int x = l; x < r; ++x) {
      if (c.GetPixel(x, y) == background) continue;
      ++box.count;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// Whether a region holds a pixel close to a colour (text is antialiased;
// the cores of its strokes carry the text colour).
inline bool HasColour(const rg_HuaBan& c, ColorRef colour, int l, int t, int r, int b,
                      int tolerance = 48) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      if (Near(c.GetPixel(x, y), colour, tolerance)) return true;
  return false;
}
