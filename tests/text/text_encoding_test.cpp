/*
 * Checks the conversion between bytes and text in many charsets, the table that maps code pages to
 * charset names, and the detection of a page's charset from its byte order mark, meta tag or
 * content. Most tests run a table of rows through one function and compare bytes as hex, so that a
 * failure can be read. Conversions fill a report that says whether a name was unknown, input was
 * malformed or a character could not be written. Many expected names rest on an ANSI code page of
 * 936; the test that changes it restores it through a guard.
 */
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/ansi_codepage.h"

namespace {

std::string Hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // A plain char may be signed. Without the cast, a byte such as D6 would be negative and its
    // shifted value would index before the digits.
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string Unhex(std::string_view hex) {
  std::string out;
  // Takes two digits at a time; a single digit left at the end is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// A literal passed here ends at its first zero byte. Rows with zero bytes therefore build a
// std::string with an explicit length.
CByteBuffer Bytes(std::string_view s) { return CByteBuffer(s); }

CWString U(const char* utf8) { return CWString::FromUtf8(utf8); }

// Restores the ANSI code page a test changed.
class AnsiCodePageGuard {
 public:
  // The old page is read in the initializer, before the body replaces it, and comes back when the
  // test's scope ends, even after a failed ASSERT.
  explicit AnsiCodePageGuard(int32_t page) : old_(AnsiCodePage()) { SetAnsiCodePage(page); }
  ~AnsiCodePageGuard() { SetAnsiCodePage(old_); }

 private:
  int32_t old_;
};

TEST(CodePageTableTest, LooksUpCharsetNames) {
  // Pages without a row give an empty name. 93 is there because it begins 936: a lookup must match
  // the whole number.
  struct Case {
    int32_t page;
    const char16_t* name;
  } cases[] = {{708, u"ASMO-708"},
               {936, u"gbk"},
               {949, u"ks_c_5601-1987"},
               {1252, u"iso-8859-1"},
               {1254, u"iso-8859-9"},
               {50932, u"_autodetect"},
               {65001, u"utf-8"},
               {437, u""},
               {0, u""},
               {-1, u""},
               {93, u""}};
  for (const Case& c : cases) EXPECT_EQ(CodePageCharsetName(c.page), CWString(c.name)) << c.page;
  EXPECT_EQ(AnsiCharsetName(), CWString(u"gbk"));
}

TEST(CodePageTableTest, TableTextHasItsRowsInOrder) {
  const CWString& t = g_CodePageTable;
  EXPECT_TRUE(t.StartsWith(u"\r\n708,ASMO-708,")) << t;
  EXPECT_TRUE(t.EndsWith(u"\r\n65001,utf-8,Unicode (UTF-8) \r\n")) << t;
  EXPECT_TRUE(t.Contains(U("\r\n936,gbk,简体中文 (GB2312)\r\n")));
  int rows = 0;
  // Each row starts with a line break, and one more break ends the table. The test on p + 2 stops
  // at that last break, so it is not counted as a row.
  for (int p = t.Find(u"\r\n"); p >= 0 && p + 2 < t.Length(); p = t.Find(u"\r\n", p + 2)) ++rows;
  EXPECT_EQ(rows, 31);
}

// Every name of the table opens and converts both ways.
TEST(CodePageTableTest, EveryCharsetOfTheTableConverts) {
  const CWString& t = g_CodePageTable;
  int rows = 0;
  for (int p = t.Find(u"\r\n"); p >= 0 && p + 2 < t.Length(); p = t.Find(u"\r\n", p + 2)) {
    int comma1 = t.FindChar(u',', p + 2);
    int comma2 = t.FindChar(u',', comma1 + 1);
    ASSERT_GT(comma2, comma1);
    // In the first row the commas are at 5 and 14, so the name starts at 6 and has 14 - 5 - 1 = 8
    // characters, "ASMO-708".
    CWString name = t.Mid(comma1 + 1, comma2 - comma1 - 1);
    ++rows;
    EXPECT_TRUE(IsKnownCharset(name)) << name;
    CharsetConversionReport report;
    std::string bytes = TextToBytes(u"Hello, 123", name, &report);
    EXPECT_TRUE(report.Clean()) << name;
    EXPECT_EQ(BytesToText(bytes, name, &report), CWString(u"Hello, 123")) << name;
    EXPECT_TRUE(report.Clean()) << name;
  }
  EXPECT_EQ(rows, 31);
}

// One sample of each charset family of the table, with its bytes as Windows
// writes them.
TEST(CharsetFamiliesTest, EncodesAndDecodesLikeWindows) {
  // Each row is checked in both directions, and neither may report a loss. In the hz-gb-2312 row,
  // 7e7b and 7e7d switch the two-byte mode on and off, and 中 is its GBK bytes d6d0 with the high
  // bits cleared, 5650. The UTF-16 rows show that conversion adds no byte order mark.
  struct Case {
    const char* charset;
    const char* text;
    const char* hex;
  } cases[] = {
      {"ASMO-708", "مرحبا", "e5d1cdc8c7"},
      {"DOS-720", "مرحبا", "eaa9a5a09f"},
      {"iso-8859-6", "مرحبا", "e5d1cdc8c7"},
      {"windows-1256", "مرحبا", "e3d1cdc8c7"},
      {"windows-1257", "Ąčę", "c0e8e6"},
      {"ibm852", "Łódź", "9da264ab"},
      {"iso-8859-2", "Łódź", "a3f364bc"},
      {"windows-1250", "Łódź", "a3f3649f"},
      {"gbk", "中文", "d6d0cec4"},
      {"big5", "繁體", "c163c5e9"},
      {"DOS-862", "שלום", "998c858d"},
      {"cp866", "Привет", "8fe0a8a2a5e2"},
      {"windows-874", "สวัสดี", "cac7d1cab4d5"},
      {"shift_jis", "日本語", "93fa967b8cea"},
      {"ks_c_5601-1987", "한국어똠", "c7d1b1b9beee8c63"},  // 똠 is only in windows-949
      {"windows-1251", "Привет", "cff0e8e2e5f2"},
      {"iso-8859-1", "é€", "e980"},  // read as windows-1252
      {"windows-1253", "Γειά", "c3e5e9dc"},
      {"iso-8859-9", "Ğ€", "d080"},  // read as windows-1254
      {"windows-1255", "שלום", "f9ece5ed"},
      {"windows-1258", "Đà", "d0e0"},
      {"koi8-r", "Привет", "f0d2c9d7c5d4"},
      {"koi8-ru", "ґє", "ada4"},  // read as KOI8-U
      {"iso-8859-5", "Привет", "bfe0d8d2d5e2"},
      {"iso-8859-7", "Γειά", "c3e5e9dc"},
      {"iso-8859-8", "שלום", "f9ece5ed"},
      {"iso-8859-8-i", "שלום", "f9ece5ed"},
      {"euc-jp", "日本語", "c6fccbdcb8ec"},
      {"hz-gb-2312", "中文", "7e7b56504e447e7d"},
      {"utf-8", "中文", "e4b8ade69687"},
      {"_autodetect", "日本語", "1b2442467c4b5c386c1b2842"},  // written as ISO-2022-JP
      {"gb2312", "丂", "8140"},                               // read as GBK
      {"UTF-16", "中a", "2d4e6100"},
      {"UTF-16LE", "中a", "2d4e6100"},
      {"UTF-16BE", "中a", "4e2d0061"},
      {"ANSI", "中文", "d6d0cec4"},
  };
  for (const Case& c : cases) {
    CWString charset = CWString::FromUtf8(c.charset);
    CharsetConversionReport report;
    EXPECT_EQ(Hex(TextToBytes(U(c.text), charset, &report)), c.hex) << c.charset;
    EXPECT_TRUE(report.Clean()) << c.charset;
    EXPECT_EQ(BytesToText(Unhex(c.hex), charset, &report), U(c.text)) << c.charset;
    EXPECT_TRUE(report.Clean()) << c.charset;
  }
}

TEST(CharsetFamiliesTest, AutodetectReadsEachJapaneseCharset) {
  for (const char* hex : {"93fa967b8cea", "c6fccbdcb8ec", "1b2442467c4b5c386c1b2842"}) {
    EXPECT_EQ(BytesToText(Unhex(hex), u"_AUTODETECT"), U("日本語")) << hex;
  }
  // Half-width katakana in Shift_JIS are single bytes that EUC-JP would pair.
  EXPECT_EQ(BytesToText(Unhex("b1b2b3"), u"_autodetect"), U("ｱｲｳ"));
}

// ICU's Shift_JIS tables exchange these three control bytes; the code page
// keeps each as itself, both ways, next to a double-byte character.
TEST(CharsetFamiliesTest, ShiftJisKeepsControlBytesAsThemselves) {
  const std::string bytes = Unhex("1a1c7f93fa");
  const CWString text = CWString(u"\u001A\u001C\u007F") + U("日");
  for (const char16_t* name : {u"Shift_JIS", u"x-sjis", u"windows-932", u"_autodetect"}) {
    CharsetConversionReport report;
    EXPECT_EQ(BytesToText(bytes, name, &report), text) << CWString(name).ToUtf8();
    EXPECT_TRUE(report.Clean());
  }
  // "_autodetect" is left out here because it writes ISO-2022-JP, not Shift_JIS.
  for (const char16_t* name : {u"Shift_JIS", u"x-sjis", u"windows-932"}) {
    EXPECT_EQ(Hex(TextToBytes(text, name)), "1a1c7f93fa") << CWString(name).ToUtf8();
  }
  CWString from(u"shift_jis"), to(u"UTF-8");
  EXPECT_EQ(Hex(ConvertCharset(Bytes(bytes), from, to, 0).View()), "1a1c7fe697a5");
}

TEST(CharsetFamiliesTest, UnknownNamesConvertToNothingAndSaySo) {
  for (const char16_t* name : {u"no-such-charset", u""}) {
    EXPECT_FALSE(IsKnownCharset(name));
    CharsetConversionReport report;
    CWString from(name), to(u"UTF-16");
    // An empty result alone could also come from empty input; unknownCharset tells the two apart.
    EXPECT_TRUE(ConvertCharset(Bytes("abc"), from, to, 0, &report).IsEmpty());
    EXPECT_TRUE(report.unknownCharset);
  }
}

TEST(TextInListTest, MatchesTrimmedItemsExactly) {
  // Blanks are trimmed from the list's items, but case counts and part of an item is no match. An
  // empty text is not found even where the list has an empty item.
  struct Case {
    const char16_t* text;
    const char16_t* list;
    bool expected;
  } cases[] = {{u"UTF-8", u"GBK|UTF-8|UTF-16", true},
               {u"UTF-8", u" GBK | UTF-8 ", true},
               {u"utf-8", u"GBK|UTF-8", false},
               {u"", u"|UTF-8", false},
               {u"UTF", u"UTF-8", false},
               {u"X", u"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(TextInList(c.text, c.list, u'|'), c.expected)
        << CWString(c.text) << " in " << CWString(c.list);
}

TEST(CharsetBomTest, GivesTheBomOfEachCharset) {
  struct Case {
    const char16_t* charset;
    bool utf8Bom;
    const char* hex;
  } cases[] = {{u"UTF-8", true, "efbbbf"},
               {u"utf-8", false, ""},
               {u"UTF-16", false, "fffe"},
               {u"utf-16le", true, "fffe"},
               {u"UTF-16BE", false, "feff"},
               {u"GBK", true, ""},
               {u"", true, ""}};
  // The flag matters for UTF-8 alone: the UTF-16 charsets give their mark even when it is false,
  // and GBK has none even when it is true.
  for (const Case& c : cases) EXPECT_EQ(Hex(CharsetBom(c.charset, c.utf8Bom).View()), c.hex);
}

TEST(DetectCharsetTest, Rules) {
  // The rows show which evidence wins. A byte order mark beats a meta tag, and a meta tag is read
  // only when html is true and is returned as the page spells it. Without either, UTF-8 needs more
  // valid sequences than invalid ones: two against one is enough, one against one falls back to
  // the ANSI charset. Zero bytes in the ASCII text reveal UTF-16 and its byte order.
  struct Case {
    std::string bytes;
    bool html;
    const char16_t* expected;
    int32_t bom;  // 99: left as the caller had it
  } cases[] = {
      {"", false, u"gbk", 99},
      {std::string("\xFF\xFE\x41\x00", 4), false, u"UTF-16", 2},
      {std::string("\x41\x00\x42\x00", 4), false, u"UTF-16", 99},
      {std::string("\x00\x41\x00\x42", 4), false, u"UTF-16BE", 99},
      {std::string("\xFE\xFF\x00\x41", 4), false, u"UTF-16BE", 2},
      {"\xEF\xBB\xBF"
       "abc",
       false, u"UTF-8", 3},
      {"\xEF\xBB\xBF<meta charset=\"Shift_JIS\">", true, u"UTF-8", 3},
      {"<html><meta charset=\"Shift_JIS\"></html>", true, u"Shift_JIS", 99},
      {"<html><meta charset=\"Shift_JIS\"></html>", false, u"gbk", 99},
      {"<title>\xD6\xD0\xCE\xC4</title><META CHARSET=\"gb2312\">", true, u"gb2312", 99},
      {"<p>\xE4\xB8\xAD<meta name=\"x\"><meta charset='utf-8'>", true, u"utf-8", 99},
      {"<p>\xE4\xB8\xAD<met", true, u"UTF-8", 99},
      {"abc", false, u"gbk", 99},
      {"\xC3\xA9\x80", false, u"gbk", 99},            // valid 1, invalid 1
      {"\xC3\xA9\xC3\xA9\x80", false, u"UTF-8", 99},  // valid 2, invalid 1
      {"\xD6\xD0\xCE\xC4", false, u"gbk", 99},        // GBK 中文
      {"\xE4\xB8\xAD\xE6\x96\x87", false, u"UTF-8", 99},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x81", false, u"UTF-8", 99},  // emoji only
      {"ok \xF0\x9F\x98\x80", false, u"UTF-8", 99},
  };
  for (const Case& c : cases) {
    // Reset for each row, since DetectCharset writes it only when it finds a byte order mark.
    int32_t bom = 99;
    EXPECT_EQ(DetectCharset(std::string_view(c.bytes), c.html, bom), CWString(c.expected))
        << Hex(c.bytes);
    EXPECT_EQ(bom, c.bom) << Hex(c.bytes);
  }
}

// A page of ASCII only keeps the charset its tag declares, when that charset
// writes the same bytes; everything else keeps what detection found.
TEST(DeclaredCharsetOfAsciiPageTest, KeepsTheDeclaredCharsetOfAsciiPagesOnly) {
  // "&copy;" is itself ASCII, so the first page still qualifies. A declared utf-16 is refused
  // because it would write two bytes for each character, and a detected UTF-8 stands against a
  // declared gb2312.
  const struct {
    const char16_t* text;
    const char16_t* detected;
    const char16_t* kept;
  } cases[] = {
      {u"<meta charset=\"utf-8\"><p>Hello &copy; 2024</p>", u"gbk", u"utf-8"},
      {u"<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">x", u"gbk",
       u"iso-8859-1"},
      {u"<p>Hello</p>", u"gbk", u"gbk"},
      {u"<meta charset=\"utf-8\"><p>\u4E2D\u6587</p>", u"gbk", u"gbk"},
      {u"<meta charset=\"gb2312\">x", u"UTF-8", u"UTF-8"},
      {u"<meta charset=\"utf-16\"><p>x</p>", u"gbk", u"gbk"},
      {u"<meta charset=\"no-such-charset\">x", u"gbk", u"gbk"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeclaredCharsetOfAsciiPage(c.text, c.detected), CWString(c.kept))
        << CWString(c.text).ToUtf8();
}

TEST(DetectCharsetTest, AnsiCodePageOutsideTheTableGivesGbk) {
  // 437 has no row in the table, so the ANSI charset has no name here, and detection must fall
  // back to a fixed one.
  AnsiCodePageGuard guard(437);
  EXPECT_EQ(AnsiCharsetName(), CWString());
  int32_t bom = 0;
  EXPECT_EQ(DetectCharset(Bytes("abc"), false, bom), CWString(u"GBK"));
  // "ANSI" becomes the empty name, which no converter knows.
  CWString from(u"ansi"), to(u"UTF-16");
  CharsetConversionReport report;
  EXPECT_TRUE(ConvertCharset(Bytes("abc"), from, to, 0, &report).IsEmpty());
  EXPECT_EQ(from, CWString());
  EXPECT_TRUE(report.unknownCharset);
  // The UTF names stay native.
  CWString utf8(u"UTF-8"), utf16(u"UTF-16");
  EXPECT_EQ(ConvertCharset(Bytes("ab"), utf8, utf16, 0).ToString(), std::string("a\0b\0", 4));
}

TEST(HtmlMetaCharsetTest, FindsTheFirstMetaThatNamesACharset) {
  struct Case {
    const char* html;
    const char* expected;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "gb2312"},
      {"<META CHARSET=\"UTF-8\">", "UTF-8"},
      {"<meta charset='big5'>", "big5"},
      {"<meta name=\"a\"><meta charset=\"euc-jp\"><meta charset=\"gbk\">", "euc-jp"},
      {"<meta charset=utf-8>", "utf-8"},  // unquoted value, up to the tag's end
      {"<meta charset=gbk />", "gbk"},
      {"<meta name=\"x\">", ""},
      {"<html><body>no meta</body></html>", ""},
      {"<meta charset=\"x\"", ""},  // no closing ">"
      {"", ""},
  };
  // A meta tag without a charset is passed over, and one without its closing ">" does not count.
  // An unquoted value ends before " />".
  for (const Case& c : cases) EXPECT_EQ(HtmlMetaCharset(U(c.html)), U(c.expected)) << c.html;
}

TEST(ConvertCharsetTest, ResolvesAnsiInTheCallersVariables) {
  CWString from(u"ansi"), to(u"UTF-8");
  // ConvertCharset takes the names by reference and replaces "ansi", in any case, with the charset
  // it stands for, so the caller learns what was used. Here D6 D0 is read as 中 and written as E4
  // B8 AD.
  CByteBuffer out = ConvertCharset(Bytes("\xD6\xD0"), from, to, 0);
  EXPECT_EQ(from, CWString(u"GBK"));
  EXPECT_EQ(to, CWString(u"UTF-8"));
  EXPECT_EQ(out.ToString(), "\xE4\xB8\xAD");
  CWString from2(u"UTF-8"), to2(u"Ansi");
  EXPECT_EQ(ConvertCharset(out, from2, to2, 0).ToString(), "\xD6\xD0");
  EXPECT_EQ(to2, CWString(u"GBK"));
}

TEST(ConvertCharsetTest, EqualNamesCopyTheBytesLessTheSkip) {
  // Names that differ only in case count as equal, and the bytes are then copied without being
  // decoded, so FF 80 survives. Of the five bytes, a skip of 2 leaves "xyz", a skip of 5 or more
  // leaves nothing, and a negative skip counts as 0.
  struct Case {
    int32_t skip;
    const char* expected;
  } cases[] = {{0, "\xFF\x80xyz"}, {-3, "\xFF\x80xyz"}, {2, "xyz"}, {5, ""}, {9, ""}};
  for (const Case& c : cases) {
    CWString from(u"big5"), to(u"BIG5");
    EXPECT_EQ(ConvertCharset(Bytes("\xFF\x80xyz"), from, to, c.skip).ToString(), c.expected)
        << c.skip;
  }
}

// Every pair of the native charsets and two through ICU, both ways.
TEST(ConvertCharsetTest, ConvertsBetweenEveryPair) {
  const CWString text = U("中文 abc");
  const char16_t* charsets[] = {u"UTF-8", u"UTF-16", u"UTF-16LE", u"UTF-16BE",
                                u"GBK",   u"big5",   u"gb2312",   u"utf-8"};
  for (const char16_t* a : charsets) {
    for (const char16_t* b : charsets) {
      // Fresh names for each pair, because ConvertCharset may change the variables it is given.
      CWString from(a), to(b);
      CByteBuffer src(std::string_view(TextToBytes(text, from)));
      CharsetConversionReport report;
      CByteBuffer out = ConvertCharset(src, from, to, 0, &report);
      EXPECT_EQ(BytesToText(out.View(), to), text) << CWString(a) << " -> " << CWString(b);
      EXPECT_TRUE(report.Clean()) << CWString(a) << " -> " << CWString(b);
    }
  }
}

TEST(ConvertCharsetTest, ReportsWhatTheTargetCannotHold) {
  struct Case {
    const char* text;
    const char16_t* charset;
    const char* expected;
  } cases[] = {
      {"a中b", u"iso-8859-1", "a?b"},
      {"한", u"GBK", "?"},
      {"😀", u"ANSI", "?"},
      {"Ω", u"koi8-r", "?"},
      {"中", u"shift_jis", "\x92\x86"},  // held: not reported
  };
  for (const Case& c : cases) {
    CWString from(u"UTF-8"), to(c.charset);
    CharsetConversionReport report;
    CByteBuffer out = ConvertCharset(Bytes(c.text), from, to, 0, &report);
    EXPECT_EQ(out.ToString(), c.expected) << c.text;
    // No input text holds a "?", so one in the expected bytes stands for a lost character. The
    // emoji is two UTF-16 units but costs a single "?".
    EXPECT_EQ(report.unrepresentable, std::string(c.expected).find('?') != std::string::npos)
        << c.text;
  }
  CByteBuffer units(std::string_view(U("a한").ToUtf16LE()));
  // Converts the buffer in place; false means that something was replaced by "?".
  EXPECT_FALSE(Utf16BytesToAnsi(units));
  EXPECT_EQ(units.ToString(), "a?");
}

// A bad byte costs one U+FFFD; the rest of the text is kept.
TEST(ConvertCharsetTest, MalformedBytesBecomeReplacementCharacters) {
  // A cut-off sequence costs one U+FFFD as a whole: E4 B8 before "xyz" gives one, and the "x" is
  // kept. In the last row 61 62 is read as U+6261 and the single byte left over becomes U+FFFD.
  // Literals such as "a\xFF" "b" are split because the escape would otherwise take the "b" as
  // another hex digit.
  struct Case {
    std::string bytes;
    const char16_t* charset;
    const char16_t* expected;
  } cases[] = {
      {"a\xFF"
       "b\xC3",
       u"UTF-8", u"a\uFFFDb\uFFFD"},
      {"\xE4\xB8xyz", u"UTF-8", u"\uFFFDxyz"},
      {"\xED\xA0\x80z", u"UTF-8", u"\uFFFDz"},  // an encoded surrogate
      {"a\x81 z", u"GBK", u"a\uFFFD z"},
      {"a\x81", u"shift_jis", u"a\uFFFD"},
      {"a\xFF"
       "b",
       u"euc-jp", u"a\uFFFDb"},
      {std::string("ab\0", 3), u"UTF-16", u"\u6261\uFFFD"},  // half a code unit at the end
  };
  for (const Case& c : cases) {
    CharsetConversionReport report;
    EXPECT_EQ(BytesToText(c.bytes, c.charset, &report), CWString(c.expected)) << Hex(c.bytes);
    EXPECT_TRUE(report.malformed) << Hex(c.bytes);
  }
  CByteBuffer b(std::string_view("x\xC0y"));
  Utf8BytesToUtf16(b);
  EXPECT_EQ(CWString::FromUtf16LE(b.Data(), b.Size()), CWString(u"x\uFFFDy"));
}

// A zero byte is a character like any other; nothing after it is lost.
TEST(ConvertCharsetTest, ZeroBytesDoNotEndTheText) {
  // The lengths are given because the constructor would otherwise stop at the zero. The u16string
  // texts below need theirs for the same reason.
  const std::string gbk("a\0\xD6\xD0", 4), utf8("a\0\xE4\xB8\xAD", 5);
  EXPECT_EQ(BytesToText(gbk, u"ANSI"), CWString(std::u16string(u"a\0中", 3)));
  EXPECT_EQ(BytesToText(utf8, u"UTF-8"), CWString(std::u16string(u"a\0中", 3)));
  CWString from(u"UTF-16"), to(u"UTF-8");
  CByteBuffer units(std::string_view(std::string("a\0\0\0b\0", 6)));
  EXPECT_EQ(ConvertCharset(units, from, to, 0).ToString(), std::string("a\0b", 3));
}

TEST(ConvertCharsetTest, Utf16ToUtf16BeKeepsEveryByte) {
  CWString from(u"UTF-16"), to(u"utf-16be");
  // Between the two byte orders the bytes are only swapped in pairs. The fifth byte, 62, has no
  // partner and stays as it is, where decoding to text would make it U+FFFD.
  EXPECT_EQ(Hex(ConvertCharset(Bytes(std::string("a\0\0\0b", 5)), from, to, 0).View()),
            "0061000062");
  CWString back(u"UTF-16BE"), le(u"UTF-16LE");
  // The skip of 2 drops the mark FE FF before the swap.
  EXPECT_EQ(Hex(ConvertCharset(Bytes("\xFE\xFF\x4E\x2D"), back, le, 2).View()), "2d4e");
}

TEST(NativeConvertersTest, SwapAndRoundTrip) {
  CByteBuffer b(std::string_view("\x01\x02\x03\x04\x05"));
  SwapUtf16ByteOrder(b);
  EXPECT_EQ(Hex(b.View()), "0201040305");

  CByteBuffer ansi(std::string_view("\xD6\xD0\xCE\xC4"));
  AnsiBytesToUtf16(ansi);
  EXPECT_EQ(Hex(ansi.View()), "2d4e8765");
  // These converters overwrite their buffer, so the round trip runs on a copy and ansi keeps the
  // UTF-16 bytes to compare with.
  CByteBuffer utf8 = ansi;
  Utf16BytesToUtf8(utf8);
  EXPECT_EQ(utf8.ToString(), "中文");
  Utf8BytesToUtf16(utf8);
  EXPECT_EQ(utf8, ansi);
  EXPECT_TRUE(Utf16BytesToAnsi(ansi));
  EXPECT_EQ(Hex(ansi.View()), "d6d0cec4");

  // Four-byte UTF-8 becomes a surrogate pair and back; a lone surrogate U+FFFD.
  CByteBuffer emoji(std::string_view("\xF0\x9F\x98\x80"));
  Utf8BytesToUtf16(emoji);
  // U+1F600 becomes the pair D83D DE00, stored low byte first.
  EXPECT_EQ(Hex(emoji.View()), "3dd800de");
  Utf16BytesToUtf8(emoji);
  EXPECT_EQ(Hex(emoji.View()), "f09f9880");
  // The length is needed because the first byte is zero; the two bytes are the lone unit D800.
  CByteBuffer lone(std::string_view("\x00\xD8", 2));
  Utf16BytesToUtf8(lone);
  EXPECT_EQ(Hex(lone.View()), "efbfbd");
}

}  // namespace
