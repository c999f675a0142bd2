#include "resources/pictures.h"

#include <mutex>

#include <QtCore/qglobal.h>

// Outside any namespace, as the resource system requires.
static void InitPicturesOnce() { Q_INIT_RESOURCE(pictures); }

void InitPictureResources() {
  static std::once_flag once;
  std::call_once(once, InitPicturesOnce);
}
