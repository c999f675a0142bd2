/*
 * Wraps ICU regular expressions for searching and replacing in CWString text. The engine keeps its
 * switches and pattern and compiles again when one that affects compilation is set. Test and
 * Replace each run a fresh matcher over the compiled pattern, so no match position survives a
 * call. Replace copies the unmatched stretches itself and lets AppendExpansion write what stands
 * for a match.
 */
#include "text/regular_expression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// Makes a read-only alias of the characters without copying them, so the CWString must outlive the
// result. The matcher in turn refers to this string and does not copy it, which is why callers
// keep it in a local declared before the matcher.
icu::UnicodeString Alias(const CWString& text) {
  return icu::UnicodeString(false, text.Data(), text.Length());
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void AppendGroup(const icu::RegexMatcher& m, const CWString& source, int32_t group,
                 std::u16string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t s = m.start(group, status);
  const int32_t e = m.end(group, status);
  if (U_FAILURE(status) || s < 0 || e < s) return;  // a group that took no part gives ""
  // ICU offsets count UTF-16 units, as the view's do, so they index it directly.
  out.append(source.View().substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
}

// Writes the replacement for the current match, resolving its references.
void AppendExpansion(const icu::RegexMatcher& m, const CWString& source,
                     const CWString& replacement, int32_t matchStart, int32_t matchEnd,
                     std::u16string& out) {
  const std::u16string_view r = replacement.View();
  const int32_t groups = m.groupCount();
  for (size_t i = 0; i < r.size(); ++i) {
    const char16_t c = r[i];
    if (c != u'$' || i + 1 >= r.size()) {
      out += c;
      continue;
    }
    const char16_t n = r[i + 1];
    if (n == u'$') {
      out += u'$';
      ++i;
    } else if (n == u'&') {
      out.append(source.View().substr(static_cast<size_t>(matchStart),
                                      static_cast<size_t>(matchEnd - matchStart)));
      ++i;
    } else if (n == u'`') {
      out.append(source.View().substr(0, static_cast<size_t>(matchStart)));
      ++i;
    } else if (n == u'\'') {
      out.append(source.View().substr(static_cast<size_t>(matchEnd)));
      ++i;
    } else if (IsDigit(n)) {
      // Two digits when they name a group, else one, else the text as it is.
      const int32_t one = n - u'0';
      int32_t two = -1;
      // With one group, "$12" gives two = 12, which is too high, so group 1 is written and "2"
      // follows as text; "$01" gives two = 1 and names group 1.
      if (i + 2 < r.size() && IsDigit(r[i + 2])) two = one * 10 + (r[i + 2] - u'0');
      if (two >= 1 && two <= groups) {
        AppendGroup(m, source, two, out);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        AppendGroup(m, source, one, out);
        i += 1;
      } else {
        // Only the "$" is written and i stays on it, so the next round copies the digit: "$0"
        // comes out as "$0".
        out += c;
      }
    } else {
      out += c;
    }
  }
}

}  // namespace

CRegExpEngine::CRegExpEngine() = default;
CRegExpEngine::~CRegExpEngine() = default;

// The switch becomes a flag of the compiled pattern, so setting it needs a new compile; global_ is
// no such flag and needs none.
void CRegExpEngine::SetIgnoreCase(bool on) {
  ignoreCase_ = on;
  Compile();
}

void CRegExpEngine::SetMultiline(bool on) {
  multiline_ = on;
  Compile();
}

void CRegExpEngine::SetGlobal(bool on) { global_ = on; }

void CRegExpEngine::SetPattern(const CWString& pattern) {
  pattern_ = pattern;
  Compile();
}

void CRegExpEngine::Compile() {
  // Dropped first, so that a pattern that fails to compile leaves the engine invalid and not still
  // running on the former one.
  compiled_.reset();
  uint32_t flags = 0;
  if (ignoreCase_) flags |= UREGEX_CASE_INSENSITIVE;
  if (multiline_) flags |= UREGEX_MULTILINE;
  UParseError parseError;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
      icu::UnicodeString(pattern_.Data(), pattern_.Length()), flags, parseError, status));
  if (U_SUCCESS(status)) compiled_ = std::move(p);
}

bool CRegExpEngine::Test(const CWString& text) const {
  if (!compiled_) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = Alias(text);
  std::unique_ptr<icu::RegexMatcher> m(compiled_->matcher(input, status));
  if (U_FAILURE(status)) return false;
  const bool found = m->find(status);
  return U_SUCCESS(status) && found;
}

CWString CRegExpEngine::Replace(const CWString& source, const CWString& replacement) const {
  if (!compiled_) return source;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = Alias(source);
  std::unique_ptr<icu::RegexMatcher> m(compiled_->matcher(input, status));
  if (U_FAILURE(status)) return source;
  std::u16string out;
  out.reserve(static_cast<size_t>(source.Length()));
  int32_t copied = 0;
  while (m->find(status) && U_SUCCESS(status)) {
    const int32_t s = m->start(status);
    const int32_t e = m->end(status);
    if (U_FAILURE(status)) return source;
    // Text since the previous match goes in first: "abc" with "b" replaced by "[$&]" is built as
    // "a", "[b]", and "c" after the loop.
    out.append(source.View().substr(static_cast<size_t>(copied), static_cast<size_t>(s - copied)));
    AppendExpansion(*m, source, replacement, s, e, out);
    copied = e;
    if (!global_) break;
  }
  // find also gives false when matching itself fails, so the status decides here, and the part
  // built so far is dropped.
  if (U_FAILURE(status)) return source;
  out.append(source.View().substr(static_cast<size_t>(copied)));
  return CWString(std::move(out));
}

bool rg_CorvaneZhengZeBiaoDaShiLei::Create(const CWString& pattern) {
  auto engine = std::make_shared<CRegExpEngine>();
  engine->SetIgnoreCase(true);
  engine->SetMultiline(true);
  engine->SetGlobal(true);
  engine->SetPattern(pattern);
  RegExp.ResetBody(engine);
  return engine->IsValid();
}

CWString rg_CorvaneZhengZeBiaoDaShiLei::Replace(const CWString& source,
                                                const CWString& replacement) const {
  return RegExp ? RegExp->Replace(source, replacement) : source;
}

bool rg_CorvaneZhengZeBiaoDaShiLei::Test(const CWString& text) const {
  return RegExp && RegExp->Test(text);
}
