/*
 * Converts text between byte encodings, names the charsets of Windows code pages and guesses the
 * charset of raw bytes. A conversion folds the charset names, turns them into a Resolved value,
 * then has Decode produce UTF-16 text and Encode turn that text into target bytes. UTF-8 and
 * UTF-16 are handled without ICU, the system's ANSI charset goes to the platform code page
 * functions, and other names go to ICU converters opened per call. Problems are collected in an
 * optional report whose flags are set here but not cleared, so one report can gather the results
 * of several steps. The parsed code page rows and the alias map are built once and shared by later
 * calls.
 */
#include "text/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "base/boxed_int.h"
#include "platform/os/ansi_codepage.h"
#include "text/text_helpers.h"

// The raw table, one row per line: code page number, charset name and description, separated by
// tabs.
std::string_view CodePageTableData();

namespace {

struct CodePageRow {
  int32_t codePage;
  CWString name;
  CWString description;
};

// Parsed once, on first use, so that lookups work during static initialisation.
const std::vector<CodePageRow>& CodePageRows() {
  static const std::vector<CodePageRow> rows = [] {
    std::vector<CodePageRow> out;
    std::string_view data = CodePageTableData();
    while (!data.empty()) {
      size_t eol = data.find('\n');
      std::string_view line = data.substr(0, eol);
      data = eol == std::string_view::npos ? std::string_view() : data.substr(eol + 1);
      // Takes off the CR of a CR LF line end, which would otherwise become part of the
      // description.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      size_t t1 = line.find('\t');
      // A missing first tab is carried over into t2, so the one test below drops empty lines and
      // lines with fewer than two tabs.
      size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
      if (t2 == std::string_view::npos) continue;
      CodePageRow row;
      row.codePage = CWString::FromAscii(line.substr(0, t1)).ToInt();
      row.name = CWString::FromUtf8(line.substr(t1 + 1, t2 - t1 - 1));
      // The description is the rest of the line, including further tabs.
      row.description = CWString::FromUtf8(line.substr(t2 + 1));
      out.push_back(std::move(row));
    }
    return out;
  }();
  return rows;
}

// Builds the table as text, one "number,name,description" row per line. The leading CR LF puts a
// line break in front of the first row too, so a search for CR LF, the number and a comma finds a
// row at its start and not inside another number.
CWString BuildCodePageTable() {
  CWString text(u"\r\n");
  for (const CodePageRow& row : CodePageRows()) {
    text += CWString::FromInt(row.codePage) + u"," + row.name + u"," + row.description + u"\r\n";
  }
  return text;
}

// Brings a charset name to ASCII upper case. Names are compared in this form, so literals they are
// compared with, and the keys of AliasMap, must be upper case.
CWString Folded(const CWString& name) { return name.UpperAscii(); }

// Replaces a name that folds to "ANSI" by the folded ANSI charset name.
void ResolveAnsi(CWString& name) {
  // If the ANSI code page has no row in the table, the name becomes empty here, and Resolve then
  // reports it as unknown.
  if (Folded(name) == u"ANSI") name = Folded(AnsiCharsetName());
}

// The route a conversion takes. kJapaneseAuto detects the charset when reading and uses
// ISO-2022-JP when writing; kUnknown makes the conversion fail.
enum class Kind { kAnsi, kUtf8, kUtf16LE, kUtf16BE, kIcu, kJapaneseAuto, kUnknown };

// The route for a charset name. icuName is filled for kIcu and stays empty for the other kinds.
struct Resolved {
  Kind kind = Kind::kUnknown;
  std::string icuName;
};

// Names ICU would read differently from Windows, or does not know.
const std::unordered_map<std::u16string, const char*>& AliasMap() {
  // The keys are looked up in folded form. Mapping ISO-8859-1 to windows-1252 matters for bytes
  // 0x80 to 0x9F: 0x80 reads as the euro sign U+20AC instead of a control character.
  static const std::unordered_map<std::u16string, const char*> map = {
      {u"ISO-8859-1", "windows-1252"},
      {u"ISO8859-1", "windows-1252"},
      {u"ISO_8859-1", "windows-1252"},
      {u"LATIN1", "windows-1252"},
      {u"L1", "windows-1252"},
      {u"US-ASCII", "windows-1252"},
      {u"ASCII", "windows-1252"},
      {u"ISO-8859-9", "windows-1254"},
      {u"ISO8859-9", "windows-1254"},
      {u"ISO_8859-9", "windows-1254"},
      {u"LATIN5", "windows-1254"},
      {u"ISO-8859-11", "windows-874"},
      {u"TIS-620", "windows-874"},
      {u"GB2312", "windows-936-2000"},
      {u"GB_2312-80", "windows-936-2000"},
      {u"CSGB2312", "windows-936-2000"},
      {u"X-GBK", "windows-936-2000"},
      {u"EUC-CN", "windows-936-2000"},
      {u"X-EUC-CN", "windows-936-2000"},
      {u"CN-GB", "windows-936-2000"},
      {u"CHINESE", "windows-936-2000"},
      {u"KS_C_5601-1987", "windows-949-2000"},
      {u"KS_C_5601-1989", "windows-949-2000"},
      {u"KSC_5601", "windows-949-2000"},
      {u"KSC5601", "windows-949-2000"},
      {u"EUC-KR", "windows-949-2000"},
      {u"CSEUCKR", "windows-949-2000"},
      {u"KOREAN", "windows-949-2000"},
      {u"KOI8-RU", "KOI8-U"},
      {u"X-SJIS", "windows-932"},
  };
  return map;
}

// Picks the route for a name. The ANSI comparison comes first, so the system's own charset goes to
// the platform code page even if its name is also in the alias map or known to ICU.
Resolved Resolve(const CWString& name) {
  Resolved r;
  CWString f = Folded(name);
  CWString ansi = Folded(AnsiCharsetName());
  // Without the emptiness test, an empty name would count as ANSI on a system whose code page is
  // not in the table.
  if (!ansi.IsEmpty() && f == ansi) {
    r.kind = Kind::kAnsi;
  } else if (f == u"UTF-8") {
    r.kind = Kind::kUtf8;
  } else if (f == u"UTF-16" || f == u"UTF-16LE" || f == u"UNICODE") {
    r.kind = Kind::kUtf16LE;
  } else if (f == u"UTF-16BE" || f == u"UNICODEFFFE") {
    r.kind = Kind::kUtf16BE;
  } else if (f == u"_AUTODETECT") {
    r.kind = Kind::kJapaneseAuto;
  } else if (!f.IsEmpty()) {
    auto it = AliasMap().find(f.Str());
    // The alias wins over the given name; a name without an alias goes to ICU as it was written.
    std::string icu = it != AliasMap().end() ? std::string(it->second) : name.ToUtf8();
    UErrorCode err = U_ZERO_ERROR;
    // Opened as a trial, to learn whether ICU knows the name. The name is kept and the converter
    // closed again, so no shift state passes from one conversion to another.
    UConverter* c = ucnv_open(icu.c_str(), &err);
    if (c && U_SUCCESS(err)) {
      r.kind = Kind::kIcu;
      r.icuName = std::move(icu);
    }
    if (c) ucnv_close(c);
  }
  return r;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Opens a converter owned by the returned pointer; null when ICU cannot open the name.
ConverterPtr OpenConverter(const std::string& name) {
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(name.c_str(), &err));
  if (U_FAILURE(err)) c.reset();
  return c;
}

// ICU's Shift_JIS tables (IBM's, behind "Shift_JIS", "x-sjis" and
// "windows-932") rotate the control bytes 0x1A, 0x1C and 0x7F among U+001C,
// U+007F and U+001A; the code page maps each to itself.
bool RotatesControls(UConverter* conv) {
  UErrorCode err = U_ZERO_ERROR;
  const char* name = ucnv_getName(conv, &err);
  // Tests the name ICU reports for the open converter, not the one asked for, so different aliases
  // of the same table are recognised alike.
  return U_SUCCESS(err) && name && std::string_view(name).starts_with("ibm-943");
}

// Undoes the rotation on decoded text.
void UnrotateDecoded(std::u16string& text) {
  // The three cases must stay one else-if chain. Separate replacement passes would move a
  // character more than once: 0x1C would become 0x1A and then go on to 0x7F.
  for (char16_t& c : text) {
    if (c == 0x1C) {
      c = 0x1A;
    } else if (c == 0x7F) {
      c = 0x1C;
    } else if (c == 0x1A) {
      c = 0x7F;
    }
  }
}

// Applies the rotation before encoding, so that each control comes out as
// its own byte.
void RotateForEncoding(std::u16string& text) {
  // The exact inverse of UnrotateDecoded: 0x1A becomes 0x1C here, and 0x1C becomes 0x1A there.
  for (char16_t& c : text) {
    if (c == 0x1A) {
      c = 0x1C;
    } else if (c == 0x1C) {
      c = 0x7F;
    } else if (c == 0x7F) {
      c = 0x1A;
    }
  }
}

// Bytes ICU cannot decode become U+FFFD, whatever the converter's own
// substitute would be, and are counted.
void SubstituteReplacementChar(const void* context, UConverterToUnicodeArgs* args, const char*,
                               int32_t, UConverterCallbackReason reason, UErrorCode* err) {
  // Larger reasons are the reset, close and clone notices, which carry no bad input. This return
  // must come before context is used: in IcuDecode the counter is declared after the converter, so
  // it is already gone when the converter closes.
  if (reason > UCNV_IRREGULAR) return;
  ++*static_cast<int*>(const_cast<void*>(context));
  static const UChar kReplacement = 0xFFFD;
  *err = U_ZERO_ERROR;
  // The error had to be cleared first, because ICU calls do nothing while err holds a failure; the
  // cleared error also lets the conversion go on behind the bad bytes.
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

// Counts of what could not be encoded, kept apart because Encode reports them differently:
// unassigned as unrepresentable, illegal as malformed.
struct FromUContext {
  int unassigned = 0;
  int illegal = 0;
};

// Characters the target cannot hold become "?" and are counted.
void SubstituteQuestionMark(const void* context, UConverterFromUnicodeArgs* args,
                            const UChar* codeUnits, int32_t length, UChar32 codePoint,
                            UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  auto* ctx = static_cast<FromUContext*>(const_cast<void*>(context));
  // Unassigned is a valid character the charset lacks; the other reasons mean broken UTF-16, such
  // as a lone surrogate.
  if (reason == UCNV_UNASSIGNED)
    ++ctx->unassigned;
  else
    ++ctx->illegal;
  // With a null context, ICU's callback substitutes for illegal input as well as for unassigned
  // characters. It writes the converter's substitute, which IcuEncode sets to "?".
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, err);
}

// Decodes with ICU; returns the number of malformed or unmapped sequences.
int IcuDecode(const std::string& icuName, std::string_view bytes, std::u16string& out) {
  out.clear();
  ConverterPtr conv = OpenConverter(icuName);
  // A result of -1 means the converter did not open, as distinct from 0, a decoding without
  // errors.
  if (!conv) return -1;
  int bad = 0;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), SubstituteReplacementChar, &bad, nullptr, nullptr, &err);
  // A first guess of one UTF-16 unit per byte plus some room; 100 bytes start with 116 units, and
  // the loop doubles that if it is not enough.
  out.resize(bytes.size() + 16);
  const char* src = bytes.data();
  const char* srcEnd = src + bytes.size();
  size_t used = 0;
  for (;;) {
    // The pointers are computed anew on each pass, since resize may move the buffer. src keeps its
    // place, so decoding resumes where the full buffer stopped it.
    UChar* dst = reinterpret_cast<UChar*>(out.data()) + used;
    UChar* dstEnd = reinterpret_cast<UChar*>(out.data()) + out.size();
    err = U_ZERO_ERROR;
    // The flush argument is true because all input is present; a sequence cut off at the end is
    // therefore reported as bad instead of being held back for more bytes.
    ucnv_toUnicode(conv.get(), &dst, dstEnd, &src, srcEnd, nullptr, true, &err);
    used = static_cast<size_t>(dst - reinterpret_cast<UChar*>(out.data()));
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    break;
  }
  out.resize(used);
  if (RotatesControls(conv.get())) UnrotateDecoded(out);
  return bad;
}

// Encodes with ICU, "?" for what the charset cannot hold.
std::string IcuEncode(const std::string& icuName, std::u16string_view text, FromUContext& ctx) {
  std::string out;
  ConverterPtr conv = OpenConverter(icuName);
  if (!conv) return out;
  std::u16string rotated;
  if (RotatesControls(conv.get())) {
    rotated.assign(text);
    RotateForEncoding(rotated);
    // text now views rotated, which is why rotated is declared outside this block: it must live
    // until the loop is done.
    text = rotated;
  }
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), "?", 1, &err);
  // Cleared so that a charset refusing "?" as its substitute does not keep the callback from being
  // installed.
  err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv.get(), SubstituteQuestionMark, &ctx, nullptr, nullptr, &err);
  out.resize(text.size() * 2 + 16);
  const UChar* src = reinterpret_cast<const UChar*>(text.data());
  const UChar* srcEnd = src + text.size();
  size_t used = 0;
  for (;;) {
    // As in IcuDecode, the write position is rebuilt from used after the buffer has grown, while
    // src continues where it was.
    char* dst = out.data() + used;
    char* dstEnd = out.data() + out.size();
    err = U_ZERO_ERROR;
    ucnv_fromUnicode(conv.get(), &dst, dstEnd, &src, srcEnd, nullptr, true, &err);
    used = static_cast<size_t>(dst - out.data());
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    break;
  }
  out.resize(used);
  return out;
}

// ICU leaves an HZ text that ends in GB mode open; Windows closes it with
// "~}". Encoding one ASCII character more makes ICU close it.
std::string IcuEncodeClosed(const std::string& icuName, std::u16string_view text,
                            FromUContext& ctx) {
  // Opened just to learn the converter's type; charsets other than HZ, and empty text, take the
  // plain path.
  ConverterPtr conv = OpenConverter(icuName);
  if (!conv || ucnv_getType(conv.get()) != UCNV_HZ || text.empty())
    return IcuEncode(icuName, text, ctx);
  std::u16string closed(text);
  // For the single character U+4E2D the output is "~{VP~}" and a line feed; removing that line
  // feed below leaves the closed "~{VP~}".
  closed += u'\n';
  std::string out = IcuEncode(icuName, closed, ctx);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Which of the Japanese charsets the bytes are in: an ISO-2022-JP escape
// decides at once; otherwise the one of EUC-JP and Shift_JIS that decodes with
// fewer errors, EUC-JP on a tie only when no byte lies outside its lead range.
std::string DetectJapanese(std::string_view bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    // ESC followed by "$" or "(" starts a character set switch in ISO-2022-JP.
    if (bytes[i] == '\x1B' && (bytes[i + 1] == '$' || bytes[i + 1] == '(')) return "ISO-2022-JP";
  }
  std::u16string scratch;
  int euc = IcuDecode("euc-jp", bytes, scratch);
  int sjis = IcuDecode("windows-932", bytes, scratch);
  // Fewer undecodable sequences win; the byte ranges below matter just for equal counts.
  if (euc != sjis) return euc < sjis ? "euc-jp" : "windows-932";
  bool eucRange = true, anyHigh = false;
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) continue;
    anyHigh = true;
    // EUC-JP characters use bytes from 0xA1 up, after an optional 0x8E or 0x8F prefix. A byte such
    // as 0x82, a common Shift_JIS lead, rules EUC-JP out.
    if (b < 0xA1 && b != 0x8E && b != 0x8F) eucRange = false;
  }
  // Pure ASCII has no high byte and ends as windows-932.
  return anyHigh && eucRange ? "euc-jp" : "windows-932";
}

// Whether the bytes are well-formed UTF-8 (the rules CWString::FromUtf8 reads by).
bool IsWellFormedUtf8(std::string_view in) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The sequence length follows from the lead byte. 0xC0 and 0xC1 could only begin overlong
    // forms and 0xF5 and above would pass U+10FFFF, so they get length 0, as do stray continuation
    // bytes.
    size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                 : c >= 0xE0 && c <= 0xEF ? 3
                 : c >= 0xF0 && c <= 0xF4 ? 4
                                          : 0;
    // A sequence running past the end counts as malformed; the check also keeps the reads below
    // inside the input.
    if (len == 0 || i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    unsigned char c1 = p[i + 1];
    // Some lead bytes narrow the range of the second byte: after 0xE0 and 0xF0 low values are
    // overlong, after 0xED high ones are surrogates (ED A0 80 would be U+D800), and after 0xF4
    // they exceed U+10FFFF.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
      return false;
    i += len;
  }
  return true;
}

// True when a surrogate lacks its partner. A high one followed by a low one is stepped over as a
// pair, so a low one met by the loop itself is alone.
bool HasLoneSurrogate(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

// Joins byte pairs into code units. A byte order mark is not removed but stays as U+FEFF, unless
// the caller has skipped it.
std::u16string Utf16FromBytes(std::string_view bytes, bool bigEndian,
                              CharsetConversionReport* report) {
  std::u16string out(bytes.size() / 2, u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned lo = p[2 * i], hi = p[2 * i + 1];
    // lo is the first byte of the pair and hi the second, whatever the order: big-endian 4E 2D and
    // little-endian 2D 4E both give U+4E2D.
    out[i] = static_cast<char16_t>(bigEndian ? (lo << 8) | hi : (hi << 8) | lo);
  }
  if (bytes.size() % 2 != 0) {
    // Half a code unit at the end cannot be read.
    out += u'\uFFFD';
    if (report) report->malformed = true;
  }
  return out;
}

// Writes the code units as they are, without adding a byte order mark; lone surrogates pass
// through unreported.
std::string Utf16ToBytes(std::u16string_view text, bool bigEndian) {
  std::string out(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out[2 * i] = bigEndian ? hi : lo;
    out[2 * i + 1] = bigEndian ? lo : hi;
  }
  return out;
}

// A name that resolves to nothing makes the conversion empty.
bool Decode(std::string_view bytes, const Resolved& from, std::u16string& out,
            CharsetConversionReport* report) {
  switch (from.kind) {
    case Kind::kAnsi: {
      out = AnsiBytesToText(bytes).Str();
      // The legacy code pages have no U+FFFD of their own: one in the text
      // stands for bytes that did not decode.
      if (report && out.find(u'\uFFFD') != std::u16string::npos) report->malformed = true;
      return true;
    }
    case Kind::kUtf8:
      out = CWString::FromUtf8(bytes).Str();
      // FromUtf8 returns just the text, so the bytes are checked separately, and that extra pass
      // is made only when a report is wanted.
      if (report && !IsWellFormedUtf8(bytes)) report->malformed = true;
      return true;
    case Kind::kUtf16LE:
      out = Utf16FromBytes(bytes, false, report);
      return true;
    case Kind::kUtf16BE:
      out = Utf16FromBytes(bytes, true, report);
      return true;
    case Kind::kIcu:
    case Kind::kJapaneseAuto: {
      std::string name = from.kind == Kind::kIcu ? from.icuName : DetectJapanese(bytes);
      int bad = IcuDecode(name, bytes, out);
      // Leaves the switch for the shared failure exit below, which clears the text and marks the
      // charset as unknown.
      if (bad < 0) break;
      if (report && bad > 0) report->malformed = true;
      return true;
    }
    case Kind::kUnknown:
      break;
  }
  out.clear();
  if (report) report->unknownCharset = true;
  return false;
}

// The counterpart of Decode, with the same contract: false, empty output and the unknownCharset
// flag for a name that did not resolve; lossy output still returns true.
bool Encode(std::u16string_view text, const Resolved& to, std::string& out,
            CharsetConversionReport* report) {
  switch (to.kind) {
    case Kind::kAnsi: {
      bool lossy = false;
      out = TextToAnsiBytes(CWString(text), false, &lossy);
      if (report && lossy) report->unrepresentable = true;
      return true;
    }
    case Kind::kUtf8:
      out = CWString(text).ToUtf8();
      if (report && HasLoneSurrogate(text)) report->malformed = true;
      return true;
    case Kind::kUtf16LE:
      out = Utf16ToBytes(text, false);
      return true;
    case Kind::kUtf16BE:
      out = Utf16ToBytes(text, true);
      return true;
    case Kind::kIcu:
    case Kind::kJapaneseAuto: {
      // "_autodetect" writes ISO-2022-JP, the Japanese mail and web form.
      FromUContext ctx;
      out = IcuEncodeClosed(to.kind == Kind::kIcu ? to.icuName : std::string("ISO-2022-JP"), text,
                            ctx);
      if (report && ctx.unassigned > 0) report->unrepresentable = true;
      if (report && ctx.illegal > 0) report->malformed = true;
      return true;
    }
    case Kind::kUnknown:
      break;
  }
  out.clear();
  if (report) report->unknownCharset = true;
  return false;
}

std::string_view AsView(const CByteBuffer& b) { return b.View(); }

// Drops the first skip bytes. Zero or a negative value drops nothing, and a skip past the end
// leaves an empty view. The result points into the caller's bytes.
std::string_view Skipped(std::string_view bytes, int32_t skip) {
  if (skip <= 0) return bytes;
  if (static_cast<size_t>(skip) >= bytes.size()) return std::string_view();
  return bytes.substr(static_cast<size_t>(skip));
}

// The offset of the first "<meta" (ASCII case ignored), or npos.
size_t FindMetaTag(std::string_view bytes) {
  static constexpr std::string_view kMeta = "meta";
  for (size_t i = bytes.find('<'); i != std::string_view::npos; i = bytes.find('<', i + 1)) {
    // "<meta" takes 5 bytes; a later "<" would have even fewer behind it, so the search can stop.
    if (bytes.size() - i < 5) break;
    bool match = true;
    for (size_t k = 0; k < kMeta.size() && match; ++k) {
      char c = bytes[i + 1 + k];
      match = (c >= 'A' && c <= 'Z' ? c + 32 : c) == kMeta[k];
    }
    if (match) return i;
  }
  return std::string_view::npos;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Filled during dynamic initialisation, so initialisers of other translation units may run before
// it; CodePageCharsetName does not depend on it.
const CWString g_CodePageTable = BuildCodePageTable();

// The first row with the number wins; an unlisted code page gives an empty name.
CWString CodePageCharsetName(int32_t codePage) {
  for (const CodePageRow& row : CodePageRows()) {
    if (row.codePage == codePage) return row.name;
  }
  return CWString();
}

// Empty when the ANSI code page is not in the table; DetectCharset and DeclaredCharsetOfAsciiPage
// then fall back to GBK.
CWString AnsiCharsetName() { return CodePageCharsetName(AnsiCodePage()); }

// Looks for text among the separated pieces, case-sensitively. Pieces are trimmed but text is not,
// and empty pieces are passed over, so an empty text is not found.
bool TextInList(const CWString& text, const CWString& list, char16_t separator) {
  const std::u16string& s = list.Str();
  size_t begin = 0;
  // With "a,b" begin takes the values 0, 2 and 4; 4 is past the size of 3 and ends the loop.
  while (begin <= s.size()) {
    size_t end = s.find(separator, begin);
    if (end == std::u16string::npos) end = s.size();
    CWString piece(std::u16string_view(s).substr(begin, end - begin));
    piece.Trim();
    if (!piece.IsEmpty() && piece == text) return true;
    begin = end + 1;
  }
  return false;
}

// The mark to write in front of text in the charset; an empty buffer for other names, and for
// UTF-8 unless utf8Bom asks for it.
CByteBuffer CharsetBom(const CWString& charset, bool utf8Bom) {
  CWString f = Folded(charset);
  if (f == u"UTF-8") return utf8Bom ? CByteBuffer(std::string_view("\xEF\xBB\xBF")) : CByteBuffer();
  if (f == u"UTF-16" || f == u"UTF-16LE") return CByteBuffer(std::string_view("\xFF\xFE"));
  if (f == u"UTF-16BE") return CByteBuffer(std::string_view("\xFE\xFF"));
  return CByteBuffer();
}

CWString DetectCharset(const CByteBuffer& bytes, bool htmlRule, int32_t& bomLength) {
  return DetectCharset(bytes.View(), htmlRule, bomLength);
}

// Tries the evidence from strongest to weakest: byte order mark, zero bytes, the page's own
// declaration, then a UTF-8 scan. bomLength is written when a mark is found and otherwise keeps
// the caller's value.
CWString DetectCharset(std::string_view bytes, bool htmlRule, int32_t& bomLength) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    bomLength = 3;
    return u"UTF-8";
  }
  if (StartsWith(bytes, "\xFF\xFE")) {
    bomLength = 2;
    return u"UTF-16";
  }
  if (StartsWith(bytes, "\xFE\xFF")) {
    bomLength = 2;
    return u"UTF-16BE";
  }
  // Without a mark, a zero byte in the first pair hints at UTF-16 with a Latin character: "A" is
  // 41 00 little-endian and 00 41 big-endian.
  if (bytes.size() > 1 && bytes[1] == '\0') return u"UTF-16";
  if (bytes.size() > 1 && bytes[0] == '\0') return u"UTF-16BE";
  if (htmlRule) {
    // Read as ANSI text up to the first zero byte. The ANSI code pages keep
    // ASCII as it is and never use "<" inside a character, so decoding may
    // start at the first "<meta" and is not needed without one.
    std::string_view head = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    size_t meta = FindMetaTag(head);
    if (meta != std::string_view::npos) {
      CWString charset = HtmlMetaCharset(AnsiBytesToText(head.substr(meta)));
      // A page without a declared charset goes on to the scan below.
      if (!charset.IsEmpty()) return charset;
    }
  }
  // UTF-8 scan; four-byte sequences (emoji, rare CJK) count as valid too.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Counts ASCII bytes, multi-byte sequences and bytes that fit neither. U+4E2D is E4 B8 AD in
  // UTF-8, one valid sequence; its GBK form D6 D0 gives two invalid bytes.
  size_t n = bytes.size(), i = 0, plain = 0, valid = 0, invalid = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++plain;
      ++i;
    } else if (i + 1 < n && (c & 0xE0) == 0xC0 && (p[i + 1] & 0xC0) == 0x80) {
      ++valid;
      i += 2;
    } else if (i + 2 < n && (c & 0xF0) == 0xE0 && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80) {
      ++valid;
      i += 3;
    } else if (i + 3 < n && (c & 0xF8) == 0xF0 && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80 && (p[i + 3] & 0xC0) == 0x80) {
      ++valid;
      i += 4;
    } else {
      // Moves on by a single byte, so the scan can pick up a valid sequence that starts right
      // after a bad byte.
      ++invalid;
      ++i;
    }
  }
  // Pure ASCII and empty input give the ANSI charset, and so does a tie. Three valid sequences
  // against one invalid byte still mean UTF-8, so slight damage does not change the answer.
  if (plain == n || invalid >= valid) {
    CWString ansi = AnsiCharsetName();
    return ansi.IsEmpty() ? CWString(u"GBK") : ansi;
  }
  return u"UTF-8";
}

// Goes through the meta tags until one names a charset, trying a double-quoted value, a
// single-quoted one and then an unquoted one. Empty when pos turns negative, meaning no further
// tag was found.
CWString HtmlMetaCharset(const CWString& html) {
  rg_ZhengShuLei pos(0);
  for (;;) {
    CWString tag = TextBetween(html, u"<meta", u">", pos, false, true);
    if (pos.value < 0) return CWString();
    if (tag.IsEmpty()) continue;
    rg_ZhengShuLei at(0);
    CWString value = TextBetween(tag, u"charset=\"", u"\"", at, false, true);
    if (!value.IsEmpty()) return value;
    // Starts again at the beginning of the tag, since the search before used at as its position.
    at.value = 0;
    value = TextBetween(tag, u"charset='", u"'", at, false, true);
    if (!value.IsEmpty()) return value;
    // An unquoted value (content="text/html; charset=gbk", or charset=gbk)
    // ends at a quote, a blank, ";" or "/".
    int start = tag.Find(u"charset=", 0, true);
    if (start >= 0) {
      // 8 is the length of "charset=", so start is now at the value's first character.
      start += 8;
      int end = start;
      while (end < tag.Length()) {
        char16_t c = tag[end];
        if (c == u'"' || c == u'\'' || c <= 0x20 || c == u';' || c == u'/') break;
        ++end;
      }
      // An empty value, as in "charset=;", is not returned; the loop continues with the next meta
      // tag.
      if (end > start) return tag.Mid(start, end - start);
    }
  }
}

CByteBuffer ConvertCharset(const CByteBuffer& bytes, CWString& fromCharset, CWString& toCharset,
                           int32_t skip, CharsetConversionReport* report) {
  // Both names are the caller's variables, so a passed "ANSI" comes back as the actual charset
  // name.
  ResolveAnsi(fromCharset);
  ResolveAnsi(toCharset);
  std::string_view data = Skipped(AsView(bytes), skip);
  // Equal names copy the bytes without checking them or the name, and leave the report untouched.
  if (Folded(fromCharset) == Folded(toCharset)) return CByteBuffer(data.data(), data.size());
  Resolved from = Resolve(fromCharset);
  Resolved to = Resolve(toCharset);
  if (from.kind == Kind::kUnknown || to.kind == Kind::kUnknown) {
    if (report) report->unknownCharset = true;
    return CByteBuffer();
  }
  bool fromUtf16 = from.kind == Kind::kUtf16LE || from.kind == Kind::kUtf16BE;
  bool toUtf16 = to.kind == Kind::kUtf16LE || to.kind == Kind::kUtf16BE;
  // Between UTF-16 forms no decoding takes place, so lone surrogates and an odd last byte survive.
  // "UTF-16" and "UTF-16LE" differ as names but resolve to the same kind and end as a plain copy.
  if (fromUtf16 && toUtf16) {
    CByteBuffer out(data.data(), data.size());
    if (from.kind != to.kind) SwapUtf16ByteOrder(out);
    return out;
  }
  std::u16string text;
  std::string out;
  if (!Decode(data, from, text, report) || !Encode(text, to, out, report)) return CByteBuffer();
  return CByteBuffer(std::string_view(out));
}

CWString BytesToText(std::string_view bytes, const CWString& charset,
                     CharsetConversionReport* report) {
  // A copy, because ResolveAnsi changes the name it is given.
  CWString name = charset;
  ResolveAnsi(name);
  std::u16string text;
  // The result can be ignored: on failure Decode has cleared the text, so the caller gets an empty
  // string and the report tells why.
  Decode(bytes, Resolve(name), text, report);
  return CWString(std::move(text));
}

std::string TextToBytes(const CWString& text, const CWString& charset,
                        CharsetConversionReport* report) {
  CWString name = charset;
  ResolveAnsi(name);
  std::string out;
  // On failure out is empty, which looks the same as the result for empty text; the report's
  // unknownCharset tells them apart.
  Encode(text.View(), Resolve(name), out, report);
  return out;
}

// DetectCharset answers ANSI for pure ASCII, which says little about the page. This lets the
// declared charset replace that answer, provided the text is all ASCII and would be written as the
// same bytes.
CWString DeclaredCharsetOfAsciiPage(const CWString& text, const CWString& detected) {
  CWString ansi = AnsiCharsetName();
  // The same fallback as in DetectCharset, so that its answer is recognised here.
  if (ansi.IsEmpty()) ansi = u"GBK";
  if (!detected.EqualsNoCase(ansi)) return detected;
  for (int32_t i = 0; i < text.Length(); ++i)
    if (text[i] >= 0x80) return detected;
  const CWString declared = HtmlMetaCharset(text);
  if (declared.IsEmpty() || !IsKnownCharset(declared)) return detected;
  CharsetConversionReport report;
  // For ASCII text the UTF-8 form is the original bytes. This turns down charsets that would write
  // them differently, such as UTF-16, where "A" becomes 41 00, or HZ, where "~" is doubled.
  if (TextToBytes(text, declared, &report) != text.ToUtf8() || !report.Clean()) return detected;
  return declared;
}

// Whether the name leads to a conversion route; for names left to ICU this opens a converter as a
// trial. An empty name is unknown.
bool IsKnownCharset(const CWString& charset) {
  CWString name = charset;
  ResolveAnsi(name);
  return Resolve(name).kind != Kind::kUnknown;
}

// Swaps the bytes of each pair in place; an odd last byte stays where it is.
void SwapUtf16ByteOrder(CByteBuffer& buffer) {
  uint8_t* p = buffer.Data();
  for (size_t i = 0; i + 1 < buffer.Size(); i += 2) std::swap(p[i], p[i + 1]);
}

void AnsiBytesToUtf16(CByteBuffer& buffer) {
  // The text is a string of its own, so the buffer it was read from can then be replaced.
  CWString text = AnsiBytesToText(buffer.View());
  buffer = CByteBuffer(std::string_view(text.ToUtf16LE()));
}

// The buffer is replaced even when characters were lost; false tells the caller that this
// happened.
bool Utf16BytesToAnsi(CByteBuffer& buffer) {
  CWString text = CWString::FromUtf16LE(buffer.Data(), buffer.Size());
  bool lossy = false;
  buffer = CByteBuffer(std::string_view(TextToAnsiBytes(text, false, &lossy)));
  return !lossy;
}

void Utf16BytesToUtf8(CByteBuffer& buffer) {
  CWString text = CWString::FromUtf16LE(buffer.Data(), buffer.Size());
  buffer = CByteBuffer(std::string_view(text.ToUtf8()));
}

void Utf8BytesToUtf16(CByteBuffer& buffer) {
  CWString text = CWString::FromUtf8(buffer.View());
  buffer = CByteBuffer(std::string_view(text.ToUtf16LE()));
}
