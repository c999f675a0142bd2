#pragma once

#include <string_view>

// Matches a file name against a wildcard pattern ("*" any run, "?" one
// character) the way Windows does: ASCII letters without case; "*.*" and any
// pattern ending in ".*" also match names without a dot; a pattern whose
// extension has exactly three characters also matches longer extensions that
// begin with them ("*.htm" finds "a.html").
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name);
