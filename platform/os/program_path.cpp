#include "platform/os/program_path.h"

#include <unistd.h>

#include <string>

CWString ProgramPath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return CWString();
    // A result that fills the buffer may have been cut short.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return CWString::FromUtf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}
