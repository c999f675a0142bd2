#pragma once

#include <cstdint>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/wstring.h"

// Charsets named by text, byte-order marks, charset detection and conversion
// of byte buffers between charsets.
//
// Charset names compare after folding a-z to A-Z. Five names are converted by
// the system itself: "ANSI" (the ANSI code page's charset, resolved through the
// code-page table), "UTF-8", "UTF-16" (little-endian, the name detection
// reports), "UTF-16LE" and "UTF-16BE". Every other name goes to ICU through a
// small alias map that decodes the names as Windows does ("iso-8859-1" as
// windows-1252, "gb2312" as GBK, "_autodetect" as the Japanese charset the
// bytes are in...).

// The code-page table: CR LF first, then one row per code page, "page,name,
// description" CR LF. Built from text/data/code_pages.tsv; read-only.
extern const CWString g_CodePageTable;

// The charset name of a code page; "" when the table does not list it.
CWString CodePageCharsetName(int32_t codePage);

// The charset "ANSI" stands for, spelled as the table spells it ("gbk"); ""
// when the ANSI code page is not in the table.
CWString AnsiCharsetName();

// Whether `text` equals one of the separator-delimited items of `list`
// (items trimmed of U+0000-U+0020, empty items dropped; exact comparison).
bool TextInList(const CWString& text, const CWString& list, char16_t separator = u'|');

// EF BB BF for "UTF-8" when utf8Bom is set, FF FE for "UTF-16"/"UTF-16LE",
// FE FF for "UTF-16BE", nothing for any other charset.
CByteBuffer CharsetBom(const CWString& charset, bool utf8Bom);

// Guesses the charset of the bytes: a BOM, UTF-16 zero bytes, (with htmlRule)
// the page's meta charset, then a UTF-8 scan; otherwise the ANSI charset
// name ("GBK" when that is empty). bomLength receives 3 or 2 only when a BOM
// was found and keeps the caller's value otherwise.
CWString DetectCharset(const CByteBuffer& bytes, bool htmlRule, int32_t& bomLength);
CWString DetectCharset(std::string_view bytes, bool htmlRule, int32_t& bomLength);

// The charset the first "<meta" tag with a charset names, spelled as in the
// page; "" when none does.
CWString HtmlMetaCharset(const CWString& html);

// The charset to keep for a page read with detection. A page made only of
// ASCII is detected as the ANSI charset, yet reads the same in the charset
// its meta tag declares; that one is kept when it writes these bytes alike,
// so the tag stays true once a translation adds other characters. Any
// other text keeps `detected`.
CWString DeclaredCharsetOfAsciiPage(const CWString& text, const CWString& detected);

// What a conversion met on its way. Every flag is false for a clean result.
struct CharsetConversionReport {
  // A character the target charset cannot hold was written as "?".
  bool unrepresentable = false;
  // Bytes that are not valid in the source charset became U+FFFD.
  bool malformed = false;
  // A charset name no converter knows; the result is empty.
  bool unknownCharset = false;

  bool Clean() const { return !unrepresentable && !malformed && !unknownCharset; }
};

// The bytes, less their first `skip` bytes, converted from one charset to the
// other. A name that folds to "ANSI" is replaced in the caller's variable by
// the folded ANSI charset name ("GBK"). Equal names (after folding) copy the
// bytes unchanged. Nothing is cut short: a malformed sequence becomes U+FFFD
// and decoding goes on, and what the target cannot hold is written as "?" and
// reported through `report` when given.
CByteBuffer ConvertCharset(const CByteBuffer& bytes, CWString& fromCharset, CWString& toCharset,
                           int32_t skip, CharsetConversionReport* report = nullptr);

// Decodes bytes in a charset into text (a name "ANSI" is resolved as above).
CWString BytesToText(std::string_view bytes, const CWString& charset,
                     CharsetConversionReport* report = nullptr);
// Encodes text into bytes in a charset, without a BOM.
std::string TextToBytes(const CWString& text, const CWString& charset,
                        CharsetConversionReport* report = nullptr);

// Whether ICU or the system can convert the named charset.
bool IsKnownCharset(const CWString& charset);

// The native converters; each replaces the contents of its buffer.
// Exchanges the two bytes of every 16-bit unit; an odd last byte stays.
void SwapUtf16ByteOrder(CByteBuffer& buffer);
// ANSI bytes to UTF-16LE code units.
void AnsiBytesToUtf16(CByteBuffer& buffer);
// UTF-16LE code units to ANSI bytes; returns false when a character had to be
// written as "?".
bool Utf16BytesToAnsi(CByteBuffer& buffer);
// UTF-16LE code units to UTF-8; a lone surrogate becomes U+FFFD.
void Utf16BytesToUtf8(CByteBuffer& buffer);
// UTF-8 to UTF-16LE code units; a malformed sequence becomes U+FFFD.
void Utf8BytesToUtf16(CByteBuffer& buffer);
