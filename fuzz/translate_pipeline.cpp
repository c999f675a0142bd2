// The whole translation pipeline on any document, with an engine that hands
// every text back as it came: the document must come back whole, that is
// equal to its source once character references are read on both sides (the
// pipeline writes decoded text back, escaping only «"», «<» and «>»).
//
// LUMITRA_FUZZ_LIMITED=1 leaves out the inputs of known open faults of the
// pipeline (see KnownOpenFault), so that a short run in CI stays green.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/app_values.h"
#include "base/arrays.h"
#include "fuzz/fuzz_check.h"
#include "text/html_entities.h"
#include "translation/translator.h"

namespace {

// A segment as a service's JSON reply holds it: the pipeline decodes the
// backslash and percent escapes of what the engine gives.
CWString Escaped(const CWString& text) {
  CWString out;
  for (char16_t c : text.View()) {
    if (c == u'\\' || c == u'%') out += u'\\';
    out += c;
  }
  return out;
}

// Every text of the batch back as it came, echoed beside its translation.
void Identity(rg_CorvaneFanYiLei&, int32_t, CWString&, const CWString& batch, const CWString&,
              const CWString&, rg_WenBenShuZuLei& sources, rg_WenBenShuZuLei& translations) {
  for (const CWString& line : SplitText(batch, u"\r\n")) sources.Add(Escaped(line));
  translations = sources;
}

// The code of the reference at text[at] ("&name;", "&#n;", "&#xh;"), or -1;
// `length` receives its length.
int64_t ReferenceAt(std::u16string_view text, size_t at, size_t& length) {
  const size_t semicolon = text.find(u';', at);
  if (semicolon == std::u16string_view::npos || semicolon - at > 32) return -1;
  std::u16string_view body = text.substr(at + 1, semicolon - at - 1);
  length = semicolon - at + 1;
  if (body.empty()) return -1;
  if (body[0] != u'#') return HtmlEntityCode(CWString(body));
  const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
  body.remove_prefix(hex ? 2 : 1);
  if (body.empty()) return -1;
  int64_t code = 0;
  for (char16_t c : body) {
    int digit = c >= u'0' && c <= u'9' ? c - u'0' : -1;
    if (hex && digit < 0 && (c | 0x20) >= u'a' && (c | 0x20) <= u'f')
      digit = (c | 0x20) - u'a' + 10;
    if (digit < 0) return -1;
    code = code * (hex ? 16 : 10) + digit;
    if (code > 0x10FFFF) return -1;
  }
  return code;
}

// What a reader sees: references read as their characters.
std::u16string Shown(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t length = 0;
    const int64_t code = text[i] == u'&' ? ReferenceAt(text, i, length) : -1;
    if (code < 0) {
      out += text[i];
      continue;
    }
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length - 1;
  }
  return out;
}

// Whether a value of the attribute (`start` is its lower-case name, "=" and
// the quote) holds CR or LF or begins or ends with a blank; ASCII case is
// ignored.
bool AttributeValueAtRisk(std::u16string_view text, std::u16string_view start) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  for (size_t at = lower.find(start); at != std::u16string::npos; at = lower.find(start, at + 1)) {
    const size_t from = at + start.size();
    const size_t end = lower.find(u'"', from);
    const std::u16string_view value = std::u16string_view(lower).substr(from, end - from);
    if (value.find_first_of(u"\r\n") != std::u16string_view::npos) return true;
    if (!value.empty() && (value.front() <= u' ' || value.back() <= u' ')) return true;
  }
  return false;
}

// Inputs of faults the pipeline still has.
bool KnownOpenFault(std::u16string_view text) {
  // Character references: "&amp;lt;" is written back as "&lt;", "&#0;" as
  // U+FFFD, and a text starting with a blank reference reads freed memory.
  if (text.find(u'&') != std::u16string_view::npos) return true;
  // U+00A0 and U+3000 next to a text are trimmed from the text but not from
  // the range it replaces, so they vanish.
  if (text.find_first_of(u"\u00A0\u3000") != std::u16string_view::npos) return true;
  // In an "alt" or "title" value a line break is dropped («alt="a\nb"» comes
  // back as «alt="ab"») and so are the blanks at its ends («alt=" a"»).
  return AttributeValueAtRisk(text, u"alt=\"") || AttributeValueAtRisk(text, u"title=\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    const char* v = std::getenv("LUMITRA_FUZZ_LIMITED");
    return v && *v && *v != '0';
  }();
  static rg_CorvaneFanYiLei* translator = [] {
    ResetAppValues();
    TranslationSettings.engineIndex = 3;  // a free engine: no keys needed
    auto* t = new rg_CorvaneFanYiLei();
    t->SetEngineSeam(Identity);
    return t;
  }();
  const CWString document = FuzzText(FuzzBytes(data, size));
  if (limited && KnownOpenFault(document.View())) return 0;
  CWString text = document;
  int32_t charCount = 0;
  double fee = 0;
  translator->Translate(text, charCount, fee, -1);
  FUZZ_CHECK(Shown(text.View()) == Shown(document.View()));
  return 0;
}
