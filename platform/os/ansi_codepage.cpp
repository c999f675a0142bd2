/*
 * Converts between UTF-16 text and the bytes of one process-wide code page through ICU. Both
 * directions take the calling thread's cached converter, which is reopened when the page number
 * differs from the one it was opened for. The number is atomic, so a change made on one thread
 * reaches the others at their next conversion.
 */
#include "platform/os/ansi_codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

std::atomic<int32_t> g_codePage{936};

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

// One converter per thread and code page; ICU converters are not thread-safe.
UConverter* Converter() {
  thread_local ConverterPtr conv;
  thread_local int32_t convPage = 0;
  int32_t page = g_codePage.load();
  if (!conv || convPage != page) {
    UErrorCode err = U_ZERO_ERROR;
    std::string name = page == 936 ? "windows-936-2000" : "windows-" + std::to_string(page);
    conv.reset(ucnv_open(name.c_str(), &err));
    if (U_FAILURE(err) || !conv) {
      err = U_ZERO_ERROR;
      conv.reset(ucnv_open("GBK", &err));
    }
    // Recorded even when the fallback was opened, so a page ICU does not know is not looked up
    // again on each call.
    convPage = page;
  }
  // Drops any half-converted character an earlier call left in the cached converter.
  ucnv_reset(conv.get());
  return conv.get();
}

}  // namespace

int32_t AnsiCodePage() { return g_codePage.load(); }
void SetAnsiCodePage(int32_t codePage) { g_codePage = codePage; }

std::string TextToAnsiBytes(const CWString& text, bool withTerminator, bool* lossy) {
  if (lossy) *lossy = false;
  std::string out;
  UConverter* conv = Converter();
  if (!text.IsEmpty() && conv) {
    // Substitute "?" for what the code page cannot hold, and notice it.
    UErrorCode err = U_ZERO_ERROR;
    // With the stop callback ICU returns an error at a character it cannot map, instead of writing
    // its own substitute; the loop below relies on that to set lossy.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    const UChar* src = reinterpret_cast<const UChar*>(text.Data());
    const UChar* srcEnd = src + text.Length();
    out.resize(static_cast<size_t>(text.Length()) * 2 + 16);
    char* dst = out.data();
    for (;;) {
      err = U_ZERO_ERROR;
      char* dstEnd = out.data() + out.size();
      ucnv_fromUnicode(conv, &dst, dstEnd, &src, srcEnd, nullptr, true, &err);
      // ICU has advanced src and dst past what it converted, so the loop resumes there. Resizing
      // can move the buffer, hence dst is rebuilt from its offset.
      if (err == U_BUFFER_OVERFLOW_ERROR) {
        size_t used = static_cast<size_t>(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        continue;
      }
      // src already stands behind the failing character, so "a", an emoji and "b" give "a?b" in
      // page 936: one "?" for the whole surrogate pair.
      if (U_FAILURE(err)) {
        // An unmappable or lone surrogate code unit: write "?" and go on.
        if (lossy) *lossy = true;
        size_t used = static_cast<size_t>(dst - out.data());
        if (used + 1 >= out.size()) out.resize(out.size() * 2);
        dst = out.data() + used;
        *dst++ = '?';
        ucnv_reset(conv);
        ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        err = U_ZERO_ERROR;
        if (src >= srcEnd) break;
        continue;
      }
      break;
    }
    out.resize(static_cast<size_t>(dst - out.data()));
  }
  if (withTerminator) out.push_back('\0');
  return out;
}

CWString AnsiBytesToText(std::string_view bytes) {
  if (bytes.empty()) return CWString();
  UConverter* conv = Converter();
  if (!conv) return CWString::FromAscii(bytes);
  std::u16string out(bytes.size() + 1, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n =
      ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow n is the full length needed; the extra unit holds ICU's terminator, which the
    // last resize cuts off.
    out.assign(static_cast<size_t>(n) + 1, u'\0');
    err = U_ZERO_ERROR;
    n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  }
  if (U_FAILURE(err)) return CWString();
  out.resize(static_cast<size_t>(n));
  return CWString(std::move(out));
}
