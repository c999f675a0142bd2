#pragma once

#include <optional>
#include <string>

// Sets an environment variable, or removes it (value nullptr), for the
// lifetime of the object, then restores what was there before. With a name
// alone it only restores: the test may change the variable freely.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name);
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};
