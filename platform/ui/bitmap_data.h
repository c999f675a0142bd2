#pragma once

// The toolkit side of a bitmap (platform/ui only).

#include <QImage>

struct CBitmapData {
  QImage image;  // Format_ARGB32
};
