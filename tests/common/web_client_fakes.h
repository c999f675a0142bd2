#pragma once

// Small pieces shared by the tests of the web engine clients and their fake
// services: JSON writing done with a real JSON library (never with the
// client's own escaping), splitting, one request at a time.

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "tests/common/form_decoding.h"
#include "tests/common/scoped_env.h"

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
