#include "translation/engine_hosts.h"

#include <cstdlib>
#include <string_view>

namespace {

struct EngineHost {
  const char* variable;
  const char16_t* defaultUrl;
};

// Sogou's API is reached over plain HTTP; the other services over HTTPS.
constexpr EngineHost kHosts[] = {
    {"LUMITRA_SOGOU_URL", u"http://fanyi.sogou.com"},
    {"LUMITRA_BAIDU_URL", u"https://fanyi-api.baidu.com"},
    {"LUMITRA_YOUDAO_URL", u"https://openapi.youdao.com"},
    {"LUMITRA_GOOGLE_URL", u"https://translate.google.com"},
    {"LUMITRA_BING_URL", u"https://www.bing.com"},
};

bool ValidIndex(int32_t engineIndex) {
  return engineIndex >= 0 && engineIndex < static_cast<int32_t>(sizeof(kHosts) / sizeof(kHosts[0]));
}

}  // namespace

const char* EngineBaseUrlVariable(int32_t engineIndex) {
  return ValidIndex(engineIndex) ? kHosts[engineIndex].variable : nullptr;
}

CWString DefaultEngineBaseUrl(int32_t engineIndex) {
  return ValidIndex(engineIndex) ? CWString(kHosts[engineIndex].defaultUrl) : CWString();
}

CWString EngineBaseUrl(int32_t engineIndex) {
  if (!ValidIndex(engineIndex)) return CWString();
  const char* value = std::getenv(kHosts[engineIndex].variable);
  std::string_view text = value ? std::string_view(value) : std::string_view();
  // Blanks and trailing slashes are dropped so that paths join cleanly.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == '/')) {
    text.remove_suffix(1);
  }
  if (text.empty()) return DefaultEngineBaseUrl(engineIndex);
  return CWString::FromUtf8(text);
}
