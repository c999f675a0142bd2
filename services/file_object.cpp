/*
 * Opens files through open(2) and closes each descriptor once the last object sharing its body
 * goes.
 */
#include "services/file_object.h"

#include <fcntl.h>
#include <unistd.h>

CFileBody::~CFileBody() {
  if (fd_ >= 0) ::close(fd_);
}

bool rg_WenJianDouXieLei::Open(const CWString& path, int flags, int mode) {
  Close();
  int fd = ::open(path.ToUtf8().c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return false;
  body_.ResetBody(std::make_shared<CFileBody>(fd));
  return true;
}
