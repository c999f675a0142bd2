/*
 * Encodes a string byte by byte, with Keeps deciding for the chosen set which bytes pass
 * unchanged.
 */
#include "platform/os/percent_encoding.h"

namespace {

bool Keeps(PercentSet set, unsigned char c) {
  switch (set) {
    case PercentSet::kPath:
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
             c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    case PercentSet::kFormValue:
      return c < 0x80 && c != ' ' && c != '%' && c != '+' && c != '\r' && c != '\n' && c != '&' &&
             c != '=' && c != '?';
  }
  return false;
}

}  // namespace

std::string PercentEncode(std::string_view bytes, PercentSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // Plain char may be signed, and a negative value would pass as below 0x80 and index outside
    // kHex. Byte 0xE4 gives indexes 14 and 4, so "%E4".
    const auto c = static_cast<unsigned char>(ch);
    if (Keeps(set, c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}
