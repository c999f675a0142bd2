#pragma once

#include <string>
#include <string_view>

// The one percent encoder: each byte that the set does not keep becomes "%XX"
// with upper-case hex digits.
//  - kPath keeps the unreserved bytes (ASCII letters and digits, "-", ".",
//    "_", "~") and "/": file URIs and trash records.
//  - kFormValue encodes bytes from 0x80 on and space, "%", "+", CR, LF, "&",
//    "=" and "?", and keeps every other byte: the form values the
//    translation services read.
enum class PercentSet { kPath, kFormValue };

std::string PercentEncode(std::string_view bytes, PercentSet set);
