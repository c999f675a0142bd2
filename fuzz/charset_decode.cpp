// Charset detection and conversion on any bytes: detection names a charset
// that converts (unless a page's meta tag names another), with a byte-order mark of 2 or 3 bytes or
// none; in every charset, a text that encodes cleanly decodes back to itself; converting to
// UTF-16LE (UTF-8 from the UTF-16 charsets, which copy their bytes) gives the decoded text's own
// code units.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/text_encoding.h"

namespace {

void CheckRoundTrip(std::string_view bytes, const CWString& charset) {
  CharsetConversionReport decoded;
  const CWString text = BytesToText(bytes, charset, &decoded);
  FUZZ_CHECK(!decoded.unknownCharset);
  CharsetConversionReport encoded;
  const std::string again = TextToBytes(text, charset, &encoded);
  if (!encoded.Clean()) return;
  FUZZ_CHECK(BytesToText(again, charset) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool htmlRule = (data[0] & 1) != 0;
  const std::string_view bytes = FuzzBytes(data + 1, size - 1);

  int32_t bomLength = -7;
  CWString detected = DetectCharset(bytes, htmlRule, bomLength);
  FUZZ_CHECK(bomLength == -7 || bomLength == 2 || bomLength == 3);
  // Only a page's meta tag can name a charset nobody converts.
  if (!IsKnownCharset(detected)) {
    FUZZ_CHECK(htmlRule);
    return 0;
  }
  const size_t skip = bomLength > 0 ? static_cast<size_t>(bomLength) : 0;
  CheckRoundTrip(bytes.substr(skip), detected);

  const CWString decoded = BytesToText(bytes.substr(skip), detected);
  CWString folded = detected;
  const bool fromUtf16 = folded.ToUpperAscii().Left(6) == u"UTF-16";
  CWString from = detected, to = fromUtf16 ? u"UTF-8" : u"UTF-16LE";
  const CByteBuffer converted =
      ConvertCharset(CByteBuffer(bytes), from, to, static_cast<int32_t>(skip));
  FUZZ_CHECK(converted.View() == (fromUtf16 ? decoded.ToUtf8() : decoded.ToUtf16LE()));

  static const char16_t* const kCharsets[] = {
      u"UTF-8",      u"UTF-16",       u"UTF-16BE", u"ANSI",           u"big5",
      u"Shift_JIS",  u"x-sjis",       u"euc-jp",   u"_autodetect",    u"iso-2022-jp",
      u"hz-gb-2312", u"windows-1252", u"koi8-r",   u"ks_c_5601-1987", u"iso-8859-8-i",
  };
  for (const char16_t* charset : kCharsets) CheckRoundTrip(bytes, charset);
  return 0;
}
