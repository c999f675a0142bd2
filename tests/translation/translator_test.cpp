#include "translation/translator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "platform/os/ui_hooks.h"
#include "translation/keyword_filter.h"

namespace {

// `count` lines of 98 characters, each ended by "\n" and told apart by its
// number (100 on): a document long enough for several batches.
CWString NumberedLines(int count) {
  CWString doc;
  for (int i = 0; i < count; ++i) doc += CWString::FromInt(100 + i) + CWString(95, u'x') + u"\n";
  return doc;
}

// A segment as a JSON reply carries it: quotes, backslashes and control
// characters escaped, everything outside ASCII as \uXXXX.
CWString JsonEscaped(const CWString& s) {
  CWString out;
  for (int i = 0; i < s.Length(); ++i) {
    char16_t c = s[i];
    switch (c) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c < 0x20 || c > 0x7E) {
          static const char16_t hex[] = u"0123456789abcdef";
          out += u"\\u";
          for (int k = 3; k >= 0; --k) out += hex[(c >> (4 * k)) & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

struct Call {
  CWString batch, sourceCode, targetCode;
  int engine;
};

// Records every batch and answers with `reply(line)` per line of the batch.
struct FakeEngine {
  std::mutex mutex;
  std::vector<Call> calls;
  std::function<CWString(const CWString&)> reply = [](const CWString& l) { return l; };
  // Optional: replace the whole answer.
  std::function<void(const CWString& batch, CWString& result, rg_WenBenShuZuLei& s,
                     rg_WenBenShuZuLei& t)>
      custom;

  void Attach(rg_CorvaneFanYiLei& tr) {
    tr.SetEngineSeam([this](rg_CorvaneFanYiLei&, int32_t engine, CWString& result,
                            const CWString& batch, const CWString& src, const CWString& tgt,
                            rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
      {
        std::lock_guard<std::mutex> g(mutex);
        calls.push_back({batch, src, tgt, engine});
      }
      if (custom) {
        custom(batch, result, s, t);
        return;
      }
      for (const CWString& line : SplitText(batch, u"\r\n")) {
        s.Add(JsonEscaped(line));
        t.Add(JsonEscaped(reply(line)));
      }
    });
  }
};

CWString Wrap(const CWString& l) { return u"【" + l + u"】"; }

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppValues();
    g_KeywordFilter.WordList.Clear();
    TranslationSettings.engineIndex = 3;  // no price, no credentials
    engine.Attach(tr);
  }
  void TearDown() override {
    ResetAppValues();
    g_KeywordFilter.WordList.Clear();
    ResetUiHooks();
  }
  CWString Run(const CWString& doc) {
    CWString text = doc;
    tr.Translate(text, count, fee, -1);
    return text;
  }
  // From here on message boxes are recorded in `boxes` (caption, then text)
  // and answered at once.
  void RecordMessageBoxes() {
    UiHooks hooks;
    hooks.messageBox = [this](const CWString& text, const CWString& caption, uint32_t) {
      boxes.push_back(caption + text);
      return 1;
    };
    SetUiHooks(hooks);
  }

  rg_CorvaneFanYiLei tr;
  FakeEngine engine;
  int32_t count = -1;
  double fee = -1;
  std::vector<CWString> boxes;
};

}  // namespace

TEST_F(TranslatorTest, PlainTextKeepsLayoutAndSendsEachTextOnce) {
  engine.reply = Wrap;
  CWString doc = u"  Hello.\r\n\r\nWorld\r\nHello.\r\n\r\nHello.\r\n";
  CWString out = Run(doc);
  EXPECT_EQ(out, u"  【Hello.】\r\n\r\n【World】\r\n【Hello.】\r\n\r\n【Hello.】\r\n");
  ASSERT_EQ(engine.calls.size(), 1u);
  // Body lines go out from the end of the document to its start.
  EXPECT_EQ(engine.calls[0].batch, u"Hello.\r\nWorld");
  EXPECT_EQ(count, CWString(u"Hello.\r\nWorld").Length());
}

TEST_F(TranslatorTest, MarkupScriptsStylesObjectsAndCommentsAreNeverSent) {
  engine.reply = Wrap;
  CWString doc =
      u"<html><head><title>T</title><style>p{color:red}</style>"
      u"<script>if(a<b){x='text'}</script></head><body><!-- note -->"
      u"<p class=\"c\">One <b>two</b></p><object data=\"o\">obj text</object></body></html>";
  CWString out = Run(doc);
  EXPECT_EQ(out,
            u"<html><head><title>【T】</title><style>p{color:red}</style>"
            u"<script>if(a<b){x='text'}</script></head><body><!-- note -->"
            u"<p class=\"c\">【One】 <b>【two】</b></p><object data=\"o\">obj text</object></body>"
            u"</html>");
  for (const Call& c : engine.calls) {
    EXPECT_FALSE(c.batch.Contains(u"color"));
    EXPECT_FALSE(c.batch.Contains(u"obj text"));
    EXPECT_FALSE(c.batch.Contains(u"<"));
  }
}

TEST_F(TranslatorTest, NbspBecomesIdeographicSpaceEverywhere) {
  engine.reply = Wrap;
  CWString out = Run(u"<p title=\"a&nbsp;b\">x&nbsp;y</p>\r\n&nbsp;\r\n");
  EXPECT_EQ(out, u"<p title=\"【a\u3000b】\">【x\u3000y】</p>\r\n\u3000\r\n");
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0].batch, u"a\u3000b\r\nx\u3000y");
}

TEST_F(TranslatorTest, AltAndTitleValuesAreTranslated) {
  engine.reply = Wrap;
  CWString out = Run(
      u"<img ALT=\"Cat\" Title=\"A cat\"><img alt=\"\" title='single'><a title=unquoted>Go</a>");
  EXPECT_EQ(out,
            u"<img ALT=\"【Cat】\" Title=\"【A cat】\"><img alt=\"\" title='single'>"
            u"<a title=unquoted>【Go】</a>");
  ASSERT_EQ(engine.calls.size(), 1u);
  // alt values first, then title values, then the body from its end.
  EXPECT_EQ(engine.calls[0].batch, u"Cat\r\nA cat\r\nGo");
}

// An alt or title pattern that stands in the text, outside any tag, is part of
// its body line and is translated with it, never on its own.
TEST_F(TranslatorTest, AttributePatternsInTheTextGoWithTheirLine) {
  engine.reply = Wrap;
  EXPECT_EQ(Run(u"<p>Use alt=\"pic\" here</p><img alt=\"pic\"><p>title=\"t\"</p>"),
            u"<p>【Use alt=&quot;pic&quot; here】</p><img alt=\"【pic】\">"
            u"<p>【title=&quot;t&quot;】</p>");
}

TEST_F(TranslatorTest, LongAttributeValueIsCutAndJoined) {
  engine.reply = [](const CWString& l) { return CWString(u"#"); };
  CWString value = CWString(1500, u'a') + u"。" + CWString(1000, u'b');
  CWString out = Run(u"<img alt=\"" + value + u"\">");
  EXPECT_EQ(out, u"<img alt=\"##\">");
  // Each piece goes out in its own batch, as it stood.
  ASSERT_EQ(engine.calls.size(), 2u);
  EXPECT_EQ(engine.calls[0].batch, CWString(1500, u'a') + u"。");
  EXPECT_EQ(engine.calls[1].batch, CWString(1000, u'b'));
}

TEST_F(TranslatorTest, TranslationsAreEscapedInTheBodyUnlessAskedAndAlwaysInAttributes) {
  engine.reply = [](const CWString&) { return CWString(u"say \"hi\" <b> & more"); };
  CWString doc = u"<img title=\"Same\"><p>Same</p>";
  CWString escaped = u"say &quot;hi&quot; &lt;b&gt; &amp; more";
  EXPECT_EQ(Run(doc), u"<img title=\"" + escaped + u"\"><p>" + escaped + u"</p>");
  TranslationSettings.noHtmlEscape = 1;
  EXPECT_EQ(Run(doc), u"<img title=\"" + escaped + u"\"><p>say \"hi\" <b> & more</p>");
}

TEST_F(TranslatorTest, KeptKeywordsStayInPlaceAndAreNotSent) {
  engine.reply = Wrap;
  g_KeywordFilter.WordList.Add(u"Lumitra");
  CWString out = Run(u"Lumitra is fine\r\nUse Lumitra daily");
  EXPECT_EQ(out, u"Lumitra 【is fine】\r\n【Use】 Lumitra 【daily】");
  for (const Call& c : engine.calls) EXPECT_FALSE(c.batch.Contains(u"Lumitra"));
}

// Kept keywords stay out of "alt" and "title" values as out of the body.
TEST_F(TranslatorTest, KeptKeywordsStayInAttributeValues) {
  engine.reply = Wrap;
  g_KeywordFilter.WordList.Add(u"Python");
  EXPECT_EQ(Run(u"<a title=\"Python Module Index\" href=\"i.html\">Python docs</a>"
                u"<img alt=\"Python\"><img alt=\"A Python, a snake\">"),
            u"<a title=\"Python 【Module Index】\" href=\"i.html\">Python 【docs】</a>"
            u"<img alt=\"Python\"><img alt=\"【A】 Python【, a snake】\">");
  ASSERT_FALSE(engine.calls.empty());
  for (const Call& c : engine.calls) EXPECT_FALSE(c.batch.Contains(u"Python")) << c.batch;
}

TEST_F(TranslatorTest, BatchSizesAndProgressPercents) {
  struct Received {
    std::vector<int> percents;
    std::vector<int> lengths;
    std::vector<int> rows;
  };
  struct Owner : CBaseObject {
    Received got;
  } owner;
  CObjectPointer receiver(&owner);
  SetTranslationProgressHandler([](CBaseObject* r, CBaseObject*, intptr_t, int32_t percent,
                                   const CWString& batch, const CWString&, const CWString&,
                                   int32_t row) {
    auto& got = static_cast<Owner*>(r)->got;
    got.percents.push_back(percent);
    got.lengths.push_back(batch.Length());
    got.rows.push_back(row);
  });
  tr.BindProgressEvent(receiver);
  CWString doc;
  for (int i = 0; i < 45; ++i) {
    CWString line = CWString::FromInt(100 + i) + CWString(95, u'x');  // 98 characters
    doc += line + u"\r\n";
  }
  CWString text = doc;
  tr.Translate(text, count, fee, 7);
  EXPECT_EQ(text, doc);
  EXPECT_EQ(owner.got.percents, (std::vector<int>{44, 88, 100}));
  EXPECT_EQ(owner.got.lengths, (std::vector<int>{1998, 1998, 498}));
  EXPECT_EQ(owner.got.rows, (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(count, 1998 + 1998 + 498);
  SetTranslationProgressHandler(nullptr);
}

// A line cut hard at the batch limit is cut before a character reference
// that the limit falls inside, never between its "&" and its ";".
TEST_F(TranslatorTest, AHardCutNeverSplitsAReference) {
  const struct {
    int engine;
    int words;  // of five characters: the reference's "&" stands at the limit less four
    const char16_t* reference;
    const char16_t* decoded;
    const char16_t* written;
  } cases[] = {
      {1, 399, u"&amp;", u"&", u"&amp;"},
      {1, 399, u"&#8212;", u"\u2014", u"\u2014"},
      {4, 99, u"&amp;", u"&", u"&amp;"},
      {4, 99, u"&#8212;", u"\u2014", u"\u2014"},
  };
  for (const auto& c : cases) {
    TranslationSettings.engineIndex = c.engine;
    CWString words;
    for (int i = 0; i < c.words; ++i) words += u"word ";
    engine.calls.clear();
    EXPECT_EQ(Run(u"<p>" + words + u"x" + c.reference + u"y more words</p>"),
              u"<p>" + words + u"x" + c.written + u"y more words</p>");
    // The body goes out from its end: the second piece first.
    ASSERT_EQ(engine.calls.size(), 2u) << c.engine << " " << CWString(c.reference);
    EXPECT_EQ(engine.calls[0].batch, c.decoded + CWString(u"y more words"));
    EXPECT_EQ(engine.calls[1].batch, words + u"x");
  }
}

TEST_F(TranslatorTest, FeeIsRoundedToThreeDecimals) {
  TranslationSettings.engineIndex = 1;  // 0.000049 per character
  CWString doc;
  for (int i = 0; i < 20; ++i) doc += CWString::FromInt(100 + i) + CWString(95, u'y') + u"\n";
  Run(doc);
  EXPECT_EQ(count, 1998);
  EXPECT_DOUBLE_EQ(fee, 0.098);  // 0.097902
}

TEST_F(TranslatorTest, BingBatchesAreSmallAndFree) {
  TranslationSettings.engineIndex = 4;
  g_SourceLanguageName = u"";
  CWString doc;
  for (int i = 0; i < 12; ++i) doc += CWString::FromInt(10 + i) + CWString(98, u'z') + u"\n";
  Run(doc);
  ASSERT_GE(engine.calls.size(), 3u);
  for (const Call& c : engine.calls) {
    EXPECT_LE(c.batch.Length(), 500);
    EXPECT_EQ(c.engine, 4);
    EXPECT_EQ(c.sourceCode, u"");
  }
  EXPECT_EQ(fee, 0);
}

TEST_F(TranslatorTest, StopDuringTheSecondBatchFailsTheWholeTranslation) {
  CWString doc = NumberedLines(45);
  int calls = 0;
  engine.custom = [&](const CWString& batch, CWString& result, rg_WenBenShuZuLei& s,
                      rg_WenBenShuZuLei& t) {
    // A client that sees the stop while it retries gives up without segments.
    if (++calls == 2) {
      g_EngineStopRequested = 1;
      result = u"翻译失败：手动停止";
      return;
    }
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      s.Add(line);
      t.Add(line);
    }
  };
  EXPECT_EQ(Run(doc), u"翻译失败：手动停止");
  EXPECT_EQ(count, 1998);  // batch 1 only
  EXPECT_EQ(calls, 2);
  // The stop request stays set for the rest of the run.
  EXPECT_EQ(g_EngineStopRequested.load(), 1);
  EXPECT_EQ(Run(u"more"), u"翻译失败：手动停止");
  EXPECT_EQ(calls, 2);
}

TEST_F(TranslatorTest, FailedBatchPutsBackTheSourceAsItStood) {
  CWString doc = NumberedLines(20);
  doc += u"&lt;script&gt; &amp; more\n";
  int calls = 0;
  engine.custom = [&](const CWString& batch, CWString& result, rg_WenBenShuZuLei& s,
                      rg_WenBenShuZuLei& t) {
    ++calls;
    if (batch.Contains(u"<script>")) {
      result = u"翻译失败：网络错误";
      return;
    }
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      s.Add(line);
      t.Add(u"T" + line);
    }
  };
  CWString out = Run(doc);
  EXPECT_FALSE(IsTranslationFailure(out));
  EXPECT_TRUE(out.EndsWith(u"\n&lt;script&gt; &amp; more\n")) << out;
  EXPECT_TRUE(out.StartsWith(u"T100")) << out;
  EXPECT_EQ(calls, 2);
}

TEST_F(TranslatorTest, FailureTexts) {
  struct Case {
    const char* what;
    std::function<void(const CWString&, CWString&, rg_WenBenShuZuLei&, rg_WenBenShuZuLei&)> fn;
    const char16_t* expect;
  } cases[] = {
      {"empty reply", [](auto&, CWString& r, auto&, auto&) { r = u""; }, u"翻译失败：结果为空"},
      {"bare prefix", [](auto&, CWString& r, auto&, auto&) { r = u"翻译失败："; },
       u"翻译失败：结果为空"},
      {"client text", [](auto&, CWString& r, auto&, auto&) { r = u"翻译失败：54001"; },
       u"翻译失败：54001"},
      {"miscount",
       [](auto&, CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
         s.Add(u"a");
         s.Add(u"b");
         t.Add(u"x");
       },
       u"翻译失败：翻译前后语句数不对等。2,1"},
  };
  for (const auto& c : cases) {
    engine.custom = c.fn;
    EXPECT_EQ(Run(u"one\ntwo"), c.expect) << c.what;
    EXPECT_EQ(count, 0) << c.what;
  }
}

TEST_F(TranslatorTest, EngineIndexOutsideTheRangeSendsNothing) {
  TranslationSettings.engineIndex = 9;
  EXPECT_EQ(Run(u"text"), u"翻译失败：结果为空");
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(TranslatorTest, BackTranslationRunsTheReversePass) {
  g_SourceLanguageName = u"";
  g_TargetLanguageName = u"英语";
  TranslationSettings.backTranslate = 1;
  TranslationSettings.engineIndex = 1;
  engine.reply = Wrap;
  CWString out = Run(u"text");
  EXPECT_EQ(out, u"【【text】】");
  ASSERT_EQ(engine.calls.size(), 2u);
  EXPECT_EQ(engine.calls[0].sourceCode, u"");
  EXPECT_EQ(engine.calls[1].targetCode, u"");  // pass 2 translates into "自动"
  EXPECT_EQ(engine.calls[1].sourceCode, engine.calls[0].targetCode);
  EXPECT_EQ(count, CWString(u"text").Length() + CWString(u"【text】").Length());
}

TEST_F(TranslatorTest, DocumentsWithoutTextComeBackUnchanged) {
  g_KeywordFilter.WordList.Add(u"KEEP");
  for (const char16_t* doc : {u"", u"<p> </p>\r\n<br>", u"KEEP\r\n&nbsp;", u"<img alt=\"  \">"}) {
    CWString expect = doc;
    expect.Replace(u"&nbsp;", u"\u3000");
    EXPECT_EQ(Run(doc), expect);
    EXPECT_EQ(count, 0);
  }
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(TranslatorTest, PlaceholderShapedTextSurvives) {
  engine.reply = Wrap;
  CWString out = Run(u"<p title=\"x\">[#0#] and [#1#]</p>");
  EXPECT_EQ(out, u"<p title=\"【x】\">【[#0#] and [#1#]】</p>");
}

// A line's translation replaces that line, not an equal text further on: here
// "2;" also stands inside the reference of a line that has nothing to send.
TEST_F(TranslatorTest, EachLineIsReplacedWhereItStands) {
  engine.reply = Wrap;
  EXPECT_EQ(Run(u"<p>2;</p><p>&#32;</p><p>Y</p>"), u"<p>【2;】</p><p>&#32;</p><p>【Y】</p>");
  EXPECT_EQ(Run(u"ab\r\nb\r\nab"), u"【ab】\r\n【b】\r\n【ab】");
}

// A batch holds one text per line, so a line break written as a reference
// is sent as it is written, and comes back as it stood: code blocks keep
// their lines.
TEST_F(TranslatorTest, LineBreaksWrittenAsReferencesComeBackAsTheyStood) {
  const struct {
    const char16_t* doc;
    const char16_t* sent;
  } cases[] = {
      {u"<pre>one&#10;two</pre>", u"one&#10;two"},
      {u"<p title=\"x&#10;y\">z</p>", u"x&#10;y\r\nz"},
      {u"a&#13;&#10;b&#x000A;c&#010;d&#x000d;e", u"a&#13;&#10;b&#x000A;c&#010;d&#x000d;e"},
      // Left alone by the decoding, and so as it stood already.
      {u"<p>a&#xA;b</p>", u"a&#xA;b"},
  };
  for (const auto& c : cases) {
    engine.calls.clear();
    EXPECT_EQ(Run(c.doc), c.doc);
    ASSERT_EQ(engine.calls.size(), 1u) << CWString(c.doc);
    EXPECT_EQ(engine.calls[0].batch, c.sent);
  }
  engine.reply = Wrap;
  EXPECT_EQ(Run(u"<pre>one&#10;two</pre>"), u"<pre>【one&#10;two】</pre>");
}

// A text that holds a reference the decoding leaves as it stands and the
// escaped form of the same reference gives each back in its own form.
TEST_F(TranslatorTest, AReferenceAndItsEscapedFormKeepTheirForms) {
  for (const char16_t* doc : {u"<p>&#x41; is written &amp;#x41; in HTML</p>",
                              u"<p>&amp;#x41; is how &#x41; is written</p>",
                              u"<img title=\"&amp;hellip; shows &hellip;\">",
                              u"<pre>a&#10;b is written a&amp;#10;b</pre>"})
    EXPECT_EQ(Run(doc), doc);
  engine.reply = Wrap;
  EXPECT_EQ(Run(u"<p>&#x41; is written &amp;#x41;</p>"),
            u"<p>【&#x41; is written &amp;#x41;】</p>");
}

TEST_F(TranslatorTest, EchoedSegmentsThatDifferArePlacedByPosition) {
  // The engine echoes the sources with their blanks normalised.
  engine.custom = [](const CWString& batch, CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      CWString echoed = line;
      echoed.Replace(u"  ", u" ");
      s.Add(JsonEscaped(echoed));
      t.Add(JsonEscaped(Wrap(line)));
    }
  };
  CWString out = Run(u"a  b\r\nback\\slash");
  EXPECT_EQ(out, u"【a  b】\r\n【back\\slash】");
}

TEST_F(TranslatorTest, UnmatchedSegmentGoesThroughTheMessageBoxHook) {
  RecordMessageBoxes();
  engine.custom = [](const CWString& batch, CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
    s.Add(u"a");
    s.Add(u"stranger");
    s.Add(u"b");
    t.Add(u"A");
    t.Add(u"S");
    t.Add(u"B");
  };
  CWString out = Run(u"a\nb");
  EXPECT_EQ(out, u"A\nB");
  EXPECT_EQ(boxes, std::vector<CWString>{u"信息:stranger"});
}

// Nobody watches a batch run: a reply naming a source that its batch never
// held fails the translation there, without a box and without sending the
// batches left.
TEST_F(TranslatorTest, AnUnsentSourceFailsABatchRunWithoutABox) {
  RecordMessageBoxes();
  engine.custom = [](const CWString& batch, CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      s.Add(line);
      t.Add(Wrap(line));
    }
    s.Add(u"stranger");
    t.Add(u"S");
  };
  CWString text = NumberedLines(45);
  int32_t failed = -1;
  tr.Translate(text, count, fee, 3, failed);
  EXPECT_EQ(text, u"翻译失败：服务返回了未发送的原文");
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(engine.calls.size(), 1u);
  EXPECT_TRUE(boxes.empty());
  // In single mode the box shows the source and the pass goes on.
  engine.calls.clear();
  EXPECT_EQ(Run(u"a\nb"), u"【a】\n【b】");
  EXPECT_EQ(boxes, std::vector<CWString>{u"信息:stranger"});
}

// A "<" that no letter, "/", "!" or "?" follows is text, with or without a
// kept keyword that makes the lines come from the masked copy.
TEST_F(TranslatorTest, ALessThanSignBeforeABlankIsText) {
  engine.reply = Wrap;
  EXPECT_EQ(Run(u"<p>if a < b then c</p><p>x <3 y<br>z</p>"),
            u"<p>【if a &lt; b then c】</p><p>【x &lt;3 y】<br>【z】</p>");
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0].batch, u"z\r\nx <3 y\r\nif a < b then c");
  g_KeywordFilter.WordList.Add(u"then");
  EXPECT_EQ(Run(u"<p>if a < b then c</p>"), u"<p>【if a &lt; b】 then 【c】</p>");
}

TEST_F(TranslatorTest, PauseIsCutShortByAStop) {
  TranslationSettings.intervalSeconds = 1e9;  // clamped to an hour
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_EngineStopRequested = 1;
  });
  CWString out = Run(u"a");
  stopper.join();
  EXPECT_EQ(out, u"翻译失败：手动停止");
}

TEST_F(TranslatorTest, IdentityEngineKeepsRealPagesIntact) {
  namespace fs = std::filesystem;
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(LUMITRA_TEST_DATA)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    CWString doc = CWString::FromUtf8(ss.str());
    TranslationSettings.noHtmlEscape = 1;
    CWString out = Run(doc);
    // The pages hold no character references in their text, so an identity
    // engine gives every character back.
    EXPECT_EQ(out.ToUtf8(), ss.str()) << entry.path();
    ++pages;
  }
  EXPECT_GE(pages, 2);
}

// A kept keyword that stands nowhere sends the lines through the masked copy;
// the lines found between the markup must give the same batches and the same
// document, on random pages of markup, references, attributes and breaks.
TEST_F(TranslatorTest, LinesBetweenTheMarkupMatchTheMaskedCopy) {
  const char16_t* pieces[] = {u"<p>",
                              u"</p>",
                              u"<script>x<y</script>",
                              u"<",
                              u">",
                              u"\r\n",
                              u"\n",
                              u" ",
                              u"Word",
                              u"。",
                              u"&amp;",
                              u"&#10;",
                              u"&nbsp;",
                              u"2;",
                              u"&#32;",
                              u"<img alt=\"A b\">",
                              u"title=\"t\"",
                              u"<b x='<'>",
                              u"\u3000",
                              u"Long, long."};
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  engine.reply = Wrap;
  for (int round = 0; round < 400; ++round) {
    CWString doc;
    const int count = static_cast<int>(next() % 40);
    for (int k = 0; k < count; ++k) doc += pieces[next() % std::size(pieces)];
    g_KeywordFilter.WordList.Clear();
    engine.calls.clear();
    const CWString plain = Run(doc);
    const std::vector<Call> plainCalls = engine.calls;
    g_KeywordFilter.WordList.Add(u"\u0001never");
    engine.calls.clear();
    ASSERT_EQ(Run(doc), plain) << doc;
    ASSERT_EQ(engine.calls.size(), plainCalls.size()) << doc;
    for (size_t k = 0; k < plainCalls.size(); ++k)
      ASSERT_EQ(engine.calls[k].batch, plainCalls[k].batch) << doc;
  }
}

// Texts that begin with a blank written as a reference are decoded into a
// scratch text and trimmed; each must be kept, not the scratch it came from,
// or a text sixteen on reads reused memory.
TEST_F(TranslatorTest, DecodedTextsThatLoseLeadingBlanksAreKept) {
  CWString doc, lines;
  for (int i = 0; i < 20; ++i)
    doc += u"<p>&#12288;&#12288;第" + CWString::FromInt(i) + u"段。</p>\n";
  for (int i = 0; i < 17; ++i) lines += u"&#32;a" + CWString::FromInt(i) + u"\n";
  const CWString out = Run(doc);
  int at = 0;
  for (int i = 0; i < 20; ++i) {
    const CWString paragraph = u"第" + CWString::FromInt(i) + u"段。</p>";
    at = out.Find(paragraph, at);
    ASSERT_GE(at, 0) << out;
  }
  engine.calls.clear();
  Run(lines);
  ASSERT_EQ(engine.calls.size(), 1u);
  const rg_WenBenShuZuLei sent = SplitText(engine.calls[0].batch, u"\r\n");
  ASSERT_EQ(sent.GetCount(), 17);
  // Body lines go out from the end of the document.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(sent[16 - i], u"a" + CWString::FromInt(i));
}

// The blanks around a text stay where they stood, whether written as
// characters or as references; only the text itself is replaced.
TEST_F(TranslatorTest, BlanksAroundATextStayInPlace) {
  engine.reply = Wrap;
  struct Case {
    const char16_t* doc;
    const char16_t* expect;
  } cases[] = {
      {u"<p>&#12288;&#12288;第0段。</p>", u"<p>&#12288;&#12288;【第0段。】</p>"},
      {u"<p>&#160;x&#32;&#10;</p>", u"<p>&#160;【x】&#32;&#10;</p>"},
      {u"<p>\u3000x\u00A0</p>", u"<p>\u3000【x】\u00A0</p>"},
      {u"<img alt=\"A picture \">", u"<img alt=\"【A picture】 \">"},
      {u"<img title=\"&nbsp;B&#32;\">", u"<img title=\"\u3000【B】&#32;\">"},
      // A reference that is no blank is part of the text.
      {u"<p>x&#33;</p>", u"<p>【x!】</p>"},
      // At a text's end a reference needs no ";" to be read as one.
      {u"<p>2&#2</p>", u"<p>【2】&#2</p>"},
      {u"<p>x&#000000010</p>", u"<p>【x】&#000000010</p>"},
      // The line breaks of a value stay between its lines' translations.
      {u"<img alt=\"a\nb\">", u"<img alt=\"【a】\n【b】\">"},
      {u"<img title=\" a \r\n b\">", u"<img title=\" 【a】 \r\n 【b】\">"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.doc), c.expect) << CWString(c.doc);
}

// Clients that echo the batch's own lines give sources without escapes: a
// backslash in a text must not make it equal to another text.
TEST_F(TranslatorTest, SourcesTakenFromTheBatchMatchTheirOwnText) {
  RecordMessageBoxes();
  engine.custom = [](const CWString& batch, CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      s.Add(line);
      t.Add(JsonEscaped(Wrap(line)));
    }
  };
  EXPECT_EQ(Run(u"<p><code>0</code> and <code>\\0</code></p>"),
            u"<p><code>【0】</code> 【and】 <code>【\\0】</code></p>");
  EXPECT_EQ(Run(u"m\\n\nm\\\\n"), u"【m\\n】\n【m\\\\n】");
  EXPECT_TRUE(boxes.empty());
}

// Texts go out decoded, so what comes back is characters: written into the
// page, each "&" is a reference again and the page shows what it showed.
TEST_F(TranslatorTest, AnAmpersandInATranslationIsEscaped) {
  EXPECT_EQ(Run(u"<p>Write &amp;lt; to show &lt;</p>"), u"<p>Write &amp;lt; to show &lt;</p>");
  EXPECT_EQ(engine.calls.back().batch, u"Write &lt; to show <");
  EXPECT_EQ(Run(u"<p title=\"&amp;#0;\">&amp;#0;</p>"), u"<p title=\"&amp;#0;\">&amp;#0;</p>");
  // References that decoding leaves as they stand were sent so and come back
  // so, beside escaped ones: a browser reads them.
  for (const char16_t* doc : {u"<p>Wait&hellip; A&#x41; and &#65 b</p>",
                              u"<p title=\"&rsquo;s\">&mdash; AT&amp;T &amp;hellip;</p>"})
    EXPECT_EQ(Run(doc), doc);
  // What follows such a reference in the translation cannot lengthen it.
  EXPECT_EQ(Run(u"<p>&#x&#98</p>"), u"<p>&#x&#98;</p>");
}

// A block longer than the batch limit is split into its lines before any
// line is cut, whatever the line ends: LF, CR LF and CR alike.
TEST_F(TranslatorTest, ShortLinesOfALongBlockAreNeverCut) {
  for (const char16_t* end : {u"\n", u"\r\n", u"\r"}) {
    CWString block;
    for (int i = 0; i < 150; ++i)
      block += u"  FutureWarning " + CWString::FromInt(i) + u" in module" + end;
    engine.calls.clear();
    EXPECT_EQ(Run(u"<pre>" + block + u"</pre>"), u"<pre>" + block + u"</pre>");
    ASSERT_GE(engine.calls.size(), 2u) << CWString(end);
    for (const Call& c : engine.calls) {
      for (const CWString& line : SplitText(c.batch, u"\r\n")) {
        EXPECT_TRUE(line.StartsWith(u"FutureWarning ") && line.EndsWith(u" in module")) << line;
      }
    }
  }
}

// A ">" in a quoted value leaves the tag whole: nothing of it is sent, and
// the text after it is translated as text.
TEST_F(TranslatorTest, QuotedValuesWithAngleBracketsStayInTheirTag) {
  engine.reply = Wrap;
  EXPECT_EQ(
      Run(u"<a href=\"#\" title=\"a > b\">Link</a><b onclick=\"if (n>0) go()\">x</b>"),
      u"<a href=\"#\" title=\"【a &gt; b】\">【Link】</a><b onclick=\"if (n>0) go()\">【x】</b>");
  for (const Call& c : engine.calls) EXPECT_FALSE(c.batch.Contains(u"go()")) << c.batch;
}

// An empty translation is none: the text keeps its source and its batch
// counts as failed, as does a batch whose reply failed.
TEST_F(TranslatorTest, FailedBatchesAreCountedForTheCaller) {
  auto translate = [&](const CWString& doc, int32_t& failed) {
    CWString text = doc;
    tr.Translate(text, count, fee, -1, failed);
    return text;
  };
  int32_t failed = -1;
  engine.custom = [](const CWString& batch, CWString&, rg_WenBenShuZuLei& s, rg_WenBenShuZuLei& t) {
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      s.Add(line);
      t.Add(line == u"Keep this sentence." ? CWString(u" ") : Wrap(line));
    }
  };
  EXPECT_EQ(translate(u"<p>Keep this sentence.</p><p>Other</p>", failed),
            u"<p>Keep this sentence.</p><p>【Other】</p>");
  EXPECT_EQ(failed, 1);

  // Three batches, the second failing; then all of them well.
  CWString doc = NumberedLines(45);
  int calls = 0;
  engine.custom = [&](const CWString& batch, CWString& result, rg_WenBenShuZuLei& s,
                      rg_WenBenShuZuLei& t) {
    if (++calls == 2) {
      result = u"翻译失败：网络错误";
      return;
    }
    for (const CWString& line : SplitText(batch, u"\r\n")) {
      s.Add(line);
      t.Add(u"T" + line);
    }
  };
  EXPECT_FALSE(IsTranslationFailure(translate(doc, failed)));
  EXPECT_EQ(failed, 1);
  calls = 10;
  EXPECT_FALSE(IsTranslationFailure(translate(doc, failed)));
  EXPECT_EQ(failed, 0);
  // Back-translation counts both passes.
  TranslationSettings.backTranslate = 1;
  calls = 0;
  EXPECT_FALSE(IsTranslationFailure(translate(doc, failed)));
  EXPECT_EQ(failed, 1);
}

TEST(TranslatorThreadsTest, TwoThreadsShareOneObject) {
  ResetAppValues();
  rg_CorvaneFanYiLei tr;
  FakeEngine engine;
  engine.reply = Wrap;
  engine.Attach(tr);
  std::atomic<int> good{0};
  auto work = [&](int id) {
    for (int k = 0; k < 20; ++k) {
      CWString doc = u"<p>thread " + CWString::FromInt(id) + u" doc " + CWString::FromInt(k) +
                     u"</p>\r\n<p>shared line</p>";
      int32_t count = 0;
      double fee = 0;
      tr.Translate(doc, count, fee, id);
      if (doc == u"<p>【thread " + CWString::FromInt(id) + u" doc " + CWString::FromInt(k) +
                     u"】</p>\r\n<p>【shared line】</p>")
        ++good;
    }
  };
  std::thread a(work, 1), b(work, 2);
  a.join();
  b.join();
  EXPECT_EQ(good.load(), 40);
}
