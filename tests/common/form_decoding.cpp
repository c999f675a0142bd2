/*
 * Decodes form-encoded request bodies into fields for tests. A body is cut at "&" and then at the
 * first "=" while still encoded, and only then is each half decoded, so an escaped separator such
 * as %26 stays inside its field.
 */
#include "tests/common/form_decoding.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FormDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 &&
               HexValue(s[i + 2]) >= 0) {
      // "%4a" gives 4 * 16 + 10 = 74, the letter J. With fewer than two characters after it, a "%"
      // fails the bounds test and is copied alone.
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<FormField> FormFields(std::string_view body) {
  std::vector<FormField> fields;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view piece = body.substr(start, end - start);
    if (!piece.empty()) {
      const size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        fields.push_back({FormDecode(piece), std::string()});
      } else {
        fields.push_back({FormDecode(piece.substr(0, eq)), FormDecode(piece.substr(eq + 1))});
      }
    }
    start = end + 1;
  }
  return fields;
}

std::vector<std::string> FormFieldNames(std::string_view body) {
  std::vector<std::string> names;
  for (FormField& f : FormFields(body)) names.push_back(std::move(f.name));
  return names;
}
