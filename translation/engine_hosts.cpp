/*
 * Resolves an engine's base address from its row in the engine table, with a usable environment
 * variable taking precedence over the default host.
 */
#include "translation/engine_hosts.h"

#include <cstdlib>
#include <string_view>

#include "translation/engine_tables.h"

const char* EngineBaseUrlVariable(int32_t engineIndex) {
  return IsEngineIndex(engineIndex) ? EngineFactsOf(engineIndex).urlVariable : nullptr;
}

CWString DefaultEngineBaseUrl(int32_t engineIndex) {
  return IsEngineIndex(engineIndex) ? CWString(EngineFactsOf(engineIndex).defaultUrl) : CWString();
}

CWString EngineBaseUrl(int32_t engineIndex) {
  // Must come first: EngineFactsOf clamps, so index 7 would otherwise get Bing's address.
  if (!IsEngineIndex(engineIndex)) return CWString();
  const char* value = std::getenv(EngineFactsOf(engineIndex).urlVariable);
  std::string_view text = value ? std::string_view(value) : std::string_view();
  // Blanks and trailing slashes are dropped so that paths join cleanly.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == '/')) {
    text.remove_suffix(1);
  }
  // A variable holding only blanks or slashes counts as unset.
  if (text.empty()) return DefaultEngineBaseUrl(engineIndex);
  return CWString::FromUtf8(text);
}
