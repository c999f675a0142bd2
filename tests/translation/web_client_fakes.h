#pragma once

// Small pieces shared by the tests of the web engine clients and their fake
// services: environment overrides, form decoding and JSON writing done with
// a real JSON library (never with the client's own escaping).

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Decodes one form value: "%XX" and "+" for a blank.
inline std::string FormDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%') {
      auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
      };
      const int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        out += s[i];
        continue;
      }
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The fields of a form body in their order, names and values decoded; a
// trailing "&" leaves no field.
inline std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string piece = body.substr(start, end - start);
    if (!piece.empty()) {
      const size_t eq = piece.find('=');
      fields.emplace_back(FormDecode(piece.substr(0, eq)), eq == std::string::npos
                                                               ? std::string()
                                                               : FormDecode(piece.substr(eq + 1)));
    }
    start = end + 1;
  }
  return fields;
}

// The names of a form's fields in order.
inline std::vector<std::string> FormFieldNames(const std::string& body) {
  std::vector<std::string> names;
  for (const auto& f : FormFields(body)) names.push_back(f.first);
  return names;
}

// The text a rapidjson writer made.
template <typename Build>
std::string WriteJson(Build build) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  build(w);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Splits at every occurrence of `sep`, keeping empty pieces; "" gives one piece.
inline std::vector<std::string> SplitAt(const std::string& s, const std::string& sep) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    if (at == std::string::npos) {
      pieces.push_back(s.substr(start));
      return pieces;
    }
    pieces.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

// Makes a fake serve one request at a time, each on a connection of its own,
// on a single worker: ThreadSanitizer cannot see how the uninstrumented
// HTTP library synchronises its own workers, and the clients under test are
// what the threads tests are about.
inline void ServeOneRequestAtATime(httplib::Server& server) {
  server.new_task_queue = [] { return new httplib::ThreadPool(1); };
  server.set_keep_alive_max_count(1);
}
