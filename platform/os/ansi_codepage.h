#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/wstring.h"

// The system's ANSI code page: 936 (GBK), converted by ICU.
int32_t AnsiCodePage();
void SetAnsiCodePage(int32_t codePage);  // a setting of the platform layer

// The text's bytes in the ANSI code page, plus one zero byte when asked. A
// character the code page cannot hold becomes "?" and sets *lossy when given.
std::string TextToAnsiBytes(const CWString& text, bool withTerminator = false,
                            bool* lossy = nullptr);
// Bytes in the ANSI code page to text; an invalid sequence becomes U+FFFD.
CWString AnsiBytesToText(std::string_view bytes);
