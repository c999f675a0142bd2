// The whole translation pipeline on any document, with an engine that hands
// every text back as it came: the document must come back whole, that is
// equal to its source once character references are read on both sides (the
// pipeline writes decoded text back, escaping «&», «"», «<» and «>»).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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

// The code of the reference at text[at] as a browser reads it ("&name;",
// "&#n;", "&#xh;", the ";" optional), or -1; `length` receives its length.
// A browser reads a numeric reference without its ";" too; 0, surrogates and
// codes past U+10FFFF as U+FFFD; 0x80-0x9F as code page 1252. Names without
// ";" are read from the pipeline's table alike, as the pipeline reads them at
// a text's end.
int64_t ReferenceAt(std::u16string_view text, size_t at, size_t& length) {
  auto isAlnum = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
  };
  size_t j = at + 1;
  if (j < text.size() && text[j] == u'#') {
    const bool hex = j + 1 < text.size() && (text[j + 1] | 0x20) == u'x';
    j += hex ? 2 : 1;
    const size_t digits = j;
    int64_t code = 0;
    for (; j < text.size(); ++j) {
      const char16_t c = text[j];
      int digit = c >= u'0' && c <= u'9' ? c - u'0' : -1;
      if (hex && digit < 0 && (c | 0x20) >= u'a' && (c | 0x20) <= u'f')
        digit = (c | 0x20) - u'a' + 10;
      if (digit < 0) break;
      code = std::min<int64_t>(code * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (j == digits) return -1;
    if (j < text.size() && text[j] == u';') ++j;
    length = j - at;
    if (code >= 0x80 && code <= 0x9F) {
      // Code page 1252's characters, its five gaps as they are.
      static constexpr char16_t kC1[32] = {
          0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
      return kC1[code - 0x80];
    }
    return code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ? 0xFFFD : code;
  }
  while (j < text.size() && isAlnum(text[j])) ++j;
  if (j == at + 1) return -1;
  const int64_t code = HtmlEntityCode(CWString(text.substr(at + 1, j - at - 1)));
  if (code < 0) return -1;
  if (j < text.size() && text[j] == u';') ++j;
  length = j - at;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rg_CorvaneFanYiLei* translator = [] {
    ResetAppValues();
    TranslationSettings.engineIndex = 3;  // a free engine: no keys needed
    auto* t = new rg_CorvaneFanYiLei();
    t->SetEngineSeam(Identity);
    return t;
  }();
  const CWString document = FuzzText(FuzzBytes(data, size));
  CWString text = document;
  int32_t charCount = 0;
  double fee = 0;
  translator->Translate(text, charCount, fee, -1);
  if (Shown(text.View()) != Shown(document.View())) {
    // Written whole: the texts may hold NUL.
    const std::string source = document.ToUtf8(), result = text.ToUtf8();
    std::fprintf(stderr, "source: ");
    std::fwrite(source.data(), 1, source.size(), stderr);
    std::fprintf(stderr, "\nresult: ");
    std::fwrite(result.data(), 1, result.size(), stderr);
    std::fprintf(stderr, "\n");
  }
  FUZZ_CHECK(Shown(text.View()) == Shown(document.View()));
  return 0;
}
