/*
 * Saves a variable at construction and restores it on destruction, telling unset from empty by the
 * optional.
 */
#include "tests/common/scoped_env.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(const char* name) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = std::string(old);
}

// Delegating first saves the old value before it is overwritten.
ScopedEnv::ScopedEnv(const char* name, const char* value) : ScopedEnv(name) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}
