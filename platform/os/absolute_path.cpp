/*
 * Puts the working folder before a relative path, without doubling the slash when that folder is
 * the root.
 */
#include "platform/os/absolute_path.h"

#include <unistd.h>

#include <cstdlib>

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd;
  if (char* c = getcwd(nullptr, 0)) {
    cwd = c;
    free(c);
  }
  if (cwd.empty()) return std::string();
  return cwd + (cwd.back() == '/' ? "" : "/") + path;
}
