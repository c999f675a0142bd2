/*
 * Tests a lenient JSON parser that builds a tree of nodes, and the lookups that walk it by paths
 * such as "a.b[1].c". Parse fills the document and returns the type of the root; GetNode and
 * GetText then split a path and descend, ending at one shared empty node when nothing matches. The
 * later tests cover copying and streaming the tree, and the depth limit that both parsing and
 * stream reading keep. Parse can change the text it is given, so the tests pass it a named
 * variable.
 */
#include "services/json_document.h"

#include <gtest/gtest.h>

#include <random>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_stream.h"
#include "services/stopwatch.h"
#include "text/text_helpers.h"

namespace {

CWString U(const char* utf8) { return CWString::FromUtf8(utf8); }

std::string Text(rg_CorvaneJSONLei& doc, const char* path) { return doc.GetText(U(path)).ToUtf8(); }

// An empty path asks for the whole document written out again. An empty expected text means that
// the lookup found nothing or that the input held no container, as with "42".
struct PathCase {
  const char* input;
  const char* path;
  const char* expected;
};

class JsonPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(JsonPathTest, GivesTheTextOfThePath) {
  const PathCase& c = GetParam();
  rg_CorvaneJSONLei doc;
  CWString input = U(c.input);
  doc.Parse(input);
  EXPECT_EQ(Text(doc, c.path), c.expected) << "input " << c.input << " path " << c.path;
}

// "->n" picks among equal keys, counting from 0: in {"a":1, "a":2} the path "a->1" gives 2 and
// "a->2" gives nothing. "[n]" counts children in objects too, and brackets without a number give
// the first child. "#46#" stands for a dot inside a key, since 46 is the character code of the
// dot. Escapes stay as written in the source, while blanks around bare words go. An object cut off
// by the end of the text loses the member still being read.
const PathCase kPathCases[] = {
    {"", "", "{}"},
    {"-1", "", ""},
    {"42", "", ""},
    {"\"just a string\"", "", ""},
    {"{\"a\":1, \"a\":2}", "a", "1"},
    {"{\"a\":1, \"a\":2}", "a->1", "2"},
    {"{\"a\":1, \"a\":2}", "a-> 1", "2"},
    {"{\"a\":1, \"a\":2}", "a->2", ""},
    {"{\"a\":1, \"a\":2}", "a->-1", ""},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[0]", "10"},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[1]", "x"},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[2]", "[1, 2]"},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[3].k", "v"},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[3]k", ""},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[3]", "{\"k\":\"v\"}"},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[4]", ""},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[-1]", ""},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[2][1]", "2"},
    {"[10, \"x\", [1,2], {\"k\":\"v\"}]", "[ 2 ].[ 0]", "1"},
    {"{\"t\":\"a\\\"b\\n\"}", "t", "a\\\"b\\n"},
    {"{'a':'it\"s'}", "a", "it\"s"},
    {"{\"a\":1,\"b\":2", "a", "1"},
    {"{\"a\":1,\"b\":2", "b", ""},
    {"{\"a\":}", "", "{}"},
    {"{\"a\": }", "", "{\"a\":}"},
    {"{\"x.y\":1}", "x#46#y", "1"},
    {"{\"x.y\":1}", "x.y", ""},
    {"{\"a\":\"b\" c}", "a", "b"},
    {"{\"a\":\"b\" c}", "", "{\"a\":\"b\"}"},
    {"[1, , 2]", "", "[1, 2]"},
    {"{\"a\":1,\"b\":2}", "[1]", "2"},
    {"{\" a \":1}", "a", "1"},
    {"{\"r\": {\"x\": [ 1 , \"y\" ]}}", "r", "{\"x\":[1, \"y\"]}"},
    {"{ \"a\" : [1, 2], \"b\" : \"x\" }", "", "{\"a\":[1, 2], \"b\":\"x\"}"},
    {"{\"a\":1}{\"b\":2}", "b", "2"},
    {"{\"a\":1}{\"b\":2}", "", "{\"a\":1, \"b\":2}"},
    {"x]}\n[\"first\"] junk [\"second\"]", "[0]", "first"},
    {"x]}\n[\"first\"] junk [\"second\"]", "[1]", "second"},
    {"{\"a\":{\"b\":[0,{\"c\":\"deep\"}]}}", "a.b[1].c", "deep"},
    {"{\"a\":{\"b\":[0,{\"c\":\"deep\"}]}}", "a.b.[1].c", "deep"},
    {"{\"s\":\"[{,:}]\"}", "s", "[{,:}]"},
    {"{\"s\":\"a\\\\\",\"t\":2}", "t", "2"},
    {"{\"n\":null,\"b\":true,\"f\":-1.5e3}", "f", "-1.5e3"},
    {"{a: bare words }", "a", "bare words"},
    {"{\"k\":\"v\"}", "[]", "v"},
    {"{\"k\":\"v\"}", "[x]", "v"},
    {"{\"中文\":\"译文\"}", "中文", "译文"},
};

// The parameterised test runs only through this line; a row added to the array needs no other
// registration.
INSTANTIATE_TEST_SUITE_P(Cases, JsonPathTest, ::testing::ValuesIn(kPathCases));

TEST(JsonDocumentTest, EmptyTextBecomesAnEmptyObjectInTheCallersVariable) {
  rg_CorvaneJSONLei doc;
  CWString text;
  EXPECT_EQ(doc.Parse(text), kJsonObject);
  // Parse writes the replacement text back into its argument, so the caller sees "{}" where it
  // passed an empty string.
  EXPECT_EQ(text, u"{}");
  EXPECT_EQ(doc.GetNode(u"").ChildCount(), 0);
  EXPECT_EQ(doc.root.name, U("Corvane·JSON"));
}

TEST(JsonDocumentTest, TextsWithoutBracketsGiveAnEmptyDocument) {
  // "}]" belongs here as well: closing brackets without an opening one start no container.
  for (const char* input : {"-1", "12", "'quoted'", "plain words", "}]"}) {
    rg_CorvaneJSONLei doc;
    CWString text = U(input);
    EXPECT_EQ(doc.Parse(text), kJsonBareValue) << input;
    EXPECT_EQ(doc.GetNode(u"").ChildCount(), 0) << input;
    EXPECT_EQ(doc.GetNode(u"[0]").ChildCount(), 0) << input;
    // The addresses are compared because a miss hands out the shared node itself, not an equal
    // copy.
    EXPECT_EQ(&doc.GetNode(u"[0]"), &g_JsonEmptyNode) << input;
    EXPECT_EQ(text, U(input));
  }
}

TEST(JsonDocumentTest, NodesKeepRawNamesValuesAndTypes) {
  rg_CorvaneJSONLei doc;
  CWString text = U("[10, \"x\", [1,2], {\"k\":\"v\"}]");
  EXPECT_EQ(doc.Parse(text), kJsonArray);
  const auto& root = doc.GetNode(u"");
  ASSERT_EQ(root.ChildCount(), 4);
  EXPECT_EQ(root.Child(0).type, kJsonBareValue);
  EXPECT_EQ(root.Child(1).type, kJsonString);
  // Nodes keep the quotes of the source text. GetText removes them, which is why the lookup
  // further down gives v although the stored value is "v" in quotes.
  EXPECT_EQ(root.Child(1).value, u"\"x\"");
  EXPECT_EQ(root.Child(2).type, kJsonArray);
  EXPECT_EQ(root.Child(3).type, kJsonObject);
  EXPECT_EQ(root.Child(3).Child(0).name, u"\"k\"");
  EXPECT_EQ(root.Child(3).Child(0).value, u"\"v\"");
  EXPECT_EQ(&root.Child(4), &g_JsonEmptyNode);

  // The lookup hands out the node and times itself.
  const rg_CorvaneJSONJieDian* node = nullptr;
  CWString elapsed;
  EXPECT_EQ(doc.GetText(u"[3].k", &node, &elapsed), u"v");
  EXPECT_EQ(node, &root.Child(3).Child(0));
  // The real clock makes the duration vary, so only the fixed beginning of the text can be
  // compared here.
  EXPECT_TRUE(elapsed.StartsWith(U("读取节点用时 "))) << elapsed;
  // Each reading of this clock is 1.5 s after the one before.
  static int64_t now = 0;
  // The variable is static so that the lambda can use it without a capture. The start and end must
  // be neighbouring readings, such as 1500 and 3000; one more reading between them would give 3000
  // instead of 1500.
  rg_CorvaneShiJianCeLiangLei::SetClock([] { return now += 1500; });
  doc.GetText(u"[0]", nullptr, &elapsed);
  // Takes the fake clock out again; it is set on the class, so it would otherwise stay in place
  // for later tests.
  rg_CorvaneShiJianCeLiangLei::SetClock(nullptr);
  EXPECT_EQ(elapsed, U("读取节点用时 ") + DurationText(1500));
  // A miss also overwrites the node pointer, so the node found by the earlier lookup does not
  // linger in it.
  EXPECT_EQ(doc.GetText(u"nothing", &node), u"");
  EXPECT_EQ(node, &g_JsonEmptyNode);
}

TEST(JsonDocumentTest, ReparsingReplacesTheTreeAndLeavesNoScanState) {
  rg_CorvaneJSONLei doc;
  CWString first = U("{\"a\":[1,2,3]}");
  doc.Parse(first);
  EXPECT_EQ(doc.GetNode(u"a").ChildCount(), 3);
  CWString second = U("[\"b\"]");
  EXPECT_EQ(doc.Parse(second), kJsonArray);
  // Containers within one text merge into the root, but a second Parse starts afresh, so the key
  // from the first text must be gone.
  EXPECT_EQ(doc.GetText(u"a"), u"");
  EXPECT_EQ(doc.GetText(u"[0]"), u"b");
  EXPECT_TRUE(doc.sourceText.IsEmpty());
  EXPECT_TRUE(doc.scanBuffer.IsEmpty());
  EXPECT_EQ(doc.scanLength, 0);
  CWString minusOne = u"-1";
  // A text without any container clears the earlier tree as well.
  EXPECT_EQ(doc.Parse(minusOne), kJsonBareValue);
  EXPECT_EQ(doc.GetNode(u"").ChildCount(), 0);
}

// The views may point at temporaries such as the result of std::to_string, which live until the
// end of the calling expression. The returned string owns its bytes, so it can outlive them.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

TEST(JsonDocumentTest, ManyTopLevelContainersMergeIntoTheRootInOrder) {
  // Each group adds three children to the root, one of them nested.
  constexpr int kGroups = 20000;
  std::string input;
  std::string expected = "[";
  for (int i = 0; i < kGroups; ++i) {
    const std::string n = std::to_string(i);
    // Group 1 reads [1]["s1", [1,{"k":1}]] and supplies the root's children 3, 4 and 5: the
    // number, the string and the nested array. In general group i starts at index 3 * i.
    input += Joined({"[", n, "][\"s", n, "\", [", n, ",{\"k\":", n, "}]] "});
    expected += Joined({i ? ", " : "", n, ", \"s", n, "\", [", n, ", {\"k\":", n, "}]"});
  }
  expected += "]";
  rg_CorvaneJSONLei doc;
  CWString text = CWString::FromUtf8(input);
  EXPECT_EQ(doc.Parse(text), kJsonArray);
  ASSERT_EQ(doc.root.ChildCount(), 3 * kGroups);
  // Only the first two, the middle and the last group are looked up by path; the comparison of the
  // whole text below covers the others.
  for (int i : {0, 1, kGroups / 2, kGroups - 1}) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(Text(doc, Joined({"[", std::to_string(3 * i), "]"}).c_str()), n);
    EXPECT_EQ(Text(doc, Joined({"[", std::to_string(3 * i + 1), "]"}).c_str()), "s" + n);
    EXPECT_EQ(Text(doc, Joined({"[", std::to_string(3 * i + 2), "][1].k"}).c_str()), n);
  }
  EXPECT_EQ(doc.root.ToText().ToUtf8(), expected);
}

TEST(JsonDocumentTest, SplitPathInsertsDotsBeforeIndexes) {
  // A dot before an index is optional, and an index that already has one gains no empty piece.
  // Doubled or trailing dots do give empty pieces, while an empty path gives none. A backslash
  // keeps "[" inside the name and stays there itself. "#46#" is decoded after the split, so
  // "x#46#y.z" gives the two pieces "x.y" and "z".
  struct {
    const char* path;
    std::vector<const char*> pieces;
  } cases[] = {
      {"", {}},
      {"a[0].b", {"a", "[0]", "b"}},
      {"[0][2]", {"[0]", "[2]"}},
      {"a.[1]", {"a", "[1]"}},
      {"a\\[1]", {"a\\[1]"}},
      {" a . b ", {"a", "b"}},
      {"a..b", {"a", "", "b"}},
      {"a.", {"a", ""}},
      {"x#46#y.z", {"x.y", "z"}},
  };
  for (const auto& c : cases) {
    rg_WenBenShuZuLei pieces;
    // The leftover entry shows that SplitPath empties the array before filling it.
    pieces.Add(u"stale");
    rg_CorvaneJSONLei::SplitPath(U(c.path), pieces);
    // The count must match before the loop below indexes the pieces, so a mismatch ends the test
    // here.
    ASSERT_EQ(pieces.GetCount(), static_cast<int>(c.pieces.size())) << c.path;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(pieces[static_cast<int>(i)], U(c.pieces[i])) << c.path;
    }
  }
}

// The first character decides. If it is a quote, the first and last characters both go, whatever
// the last one is, and blanks inside are then trimmed. With a blank in front, the text stays as it
// is.
TEST(JsonDocumentTest, StripQuotes) {
  EXPECT_EQ(StripQuotes(u"\"a b\""), u"a b");
  EXPECT_EQ(StripQuotes(u"' x '"), u"x");
  EXPECT_EQ(StripQuotes(u"\""), u"");
  EXPECT_EQ(StripQuotes(u"\"unclosed"), u"unclose");
  EXPECT_EQ(StripQuotes(u" \"a\""), u" \"a\"");
  EXPECT_EQ(StripQuotes(u""), u"");
}

TEST(JsonDocumentTest, CopiesAreDeepAndStreamRoundTrips) {
  rg_CorvaneJSONLei doc;
  CWString text = U("{\"a\":[1,{\"b\":\"c\"}],\"d\":\"e\"}");
  doc.Parse(text);

  rg_CorvaneJSONLei copy;
  copy.CopyValues(doc);
  EXPECT_TRUE(copy.IsEqual(doc));
  EXPECT_EQ(copy.GetText(u"a[1].b"), u"c");
  CWString other = u"[]";
  // Parsing the source again replaces its nodes; the copy would lose its values here if it shared
  // them.
  doc.Parse(other);
  EXPECT_EQ(copy.GetText(u"a[1].b"), u"c");
  EXPECT_FALSE(copy.IsEqual(doc));

  CMemoryStreamDevice out;
  {
    // The stream is flushed and ends with this block, so its buffered bytes have reached the
    // device before they are read back.
    CDataStream stream(&out);
    copy.WriteToStream(&stream);
    ASSERT_TRUE(stream.Flush());
  }
  CMemoryStreamDevice in(out.Bytes());
  CDataStream stream(&in);
  rg_CorvaneJSONLei read;
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_TRUE(read.IsEqual(copy));
  EXPECT_EQ(read.GetText(u""), copy.GetText(u""));
}

// Nesting far beyond the limit neither overflows the stack nor loses the
// position of what follows the deep part.
TEST(JsonDocumentTest, DeepNestingIsBoundedAndSkipped) {
  const int depth = 200000;
  std::u16string deep = u"{\"a\":";
  // Even levels open an array whose first element is a string holding brackets and an escaped
  // quote, so the skipping has to follow strings and escapes instead of merely counting brackets.
  // Odd levels open an object.
  for (int i = 0; i < depth; ++i) deep += i % 2 ? u"{\"k\":" : u"[\"s]}\\\"\",";
  // Closes in reverse order with the same parity test, so each bracket matches its opener.
  for (int i = depth - 1; i >= 0; --i) deep += i % 2 ? u'}' : u']';
  deep += u",\"after\":\"here\"}";
  rg_CorvaneJSONLei doc;
  CWString text(deep);
  EXPECT_EQ(doc.Parse(text), kJsonObject);
  EXPECT_EQ(doc.GetText(u"after"), u"here");

  // The tree goes exactly kJsonMaxDepth levels down; the last one is empty.
  const rg_CorvaneJSONJieDian* node = &doc.GetNode(u"a");
  int levels = 1;
  while (node->ChildCount() > 0) {
    // The nested container is the last child, because in the arrays the string comes before it.
    node = &node->Child(node->ChildCount() - 1);
    ++levels;
  }
  EXPECT_EQ(levels, kJsonMaxDepth);
  // Shows that the walk ended at a container emptied by the limit and not at a string, which has
  // no children either.
  EXPECT_TRUE(node->type == kJsonObject || node->type == kJsonArray);

  // Copying, writing and destroying the bounded tree stay on the stack too.
  rg_CorvaneJSONLei copy;
  copy.CopyValues(doc);
  EXPECT_FALSE(copy.GetText(u"a").IsEmpty());

  // Unclosed deep nesting ends with the text.
  CWString open(std::u16string(300000, u'['));
  // The opening bracket alone settles the root type, so it is reported even though nothing is
  // closed.
  EXPECT_EQ(doc.Parse(open), kJsonArray);
  CWString openObjects(std::u16string(300000, u'{') + u"\"x\":\"");
  EXPECT_EQ(doc.Parse(openObjects), kJsonObject);
}

// The skipped deep part ends where the full scan would end it: the same
// input one level shallower, parsed in full, leaves the same text after it.
TEST(JsonDocumentTest, SkippingAgreesWithTheFullScan) {
  const char* insides[] = {
      "[1,\"]\",'}',\\]]", "{\"a\" \"b}\":1}", "{'q':\"'\"}", "[\"x\"\"y\"]",
      "{\"k\":[{]}",       "[\"unterminated]", "{a:b,c:[d]}", "{\"a\":'b\\'}",
  };
  // The added container merges into the root behind the nested array, so for a well-formed inside
  // "tail" becomes child [1]. A skip that ended too early or too late would change that child or
  // the count.
  auto wrapped = [](int levels, const char* inside) {
    std::u16string s(static_cast<size_t>(levels), u'[');
    s += U(inside).Str();
    s += std::u16string(static_cast<size_t>(levels), u']');
    return CWString(s + u"[\"tail\"]");
  };
  for (const char* inside : insides) {
    rg_CorvaneJSONLei skipped;
    rg_CorvaneJSONLei full;
    CWString a = wrapped(kJsonMaxDepth, inside);
    CWString b = wrapped(kJsonMaxDepth - 1, inside);
    skipped.Parse(a);
    full.Parse(b);
    // The two results are compared with each other and not with fixed values, because an
    // unterminated string in the inside can reach into the tail.
    EXPECT_EQ(skipped.GetNode(u"").ChildCount(), full.GetNode(u"").ChildCount()) << inside;
    EXPECT_EQ(skipped.GetText(u"[1]"), full.GetText(u"[1]")) << inside;
  }
}

// Random and malformed input: any tree is fine, but no crash, no overflow,
// and the lookups stay safe (the sanitizer build checks the memory).
TEST(JsonDocumentTest, MalformedInputNeverBreaksTheParser) {
  const char16_t alphabet[] = u"{}[]\"',:\\ a1\n";
  // The fixed seed makes every run produce the same texts, so a failure can be repeated.
  std::mt19937 rng(12345);
  // The alphabet has 13 characters; the range 0 to 12 covers them and leaves out the terminating
  // zero.
  std::uniform_int_distribution<int> pick(0, 12);
  std::uniform_int_distribution<int> len(0, 300);
  // One document serves all rounds, so state left by one malformed text would meet the next.
  rg_CorvaneJSONLei doc;
  for (int round = 0; round < 3000; ++round) {
    std::u16string s;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) s += alphabet[pick(rng)];
    CWString text(s);
    doc.Parse(text);
    doc.GetText(u"");
    doc.GetText(u"[0][0].a->1");
    doc.GetNode(u"a[1]").ToText();
  }
  // A lone backslash or quote at the very end.
  for (const char16_t* tail : {u"{\"a\":\\", u"{\"a", u"[", u"{", u"\\", u"[\\"}) {
    CWString text(tail);
    doc.Parse(text);
    // A member or element that the text breaks off is dropped, not kept half read.
    EXPECT_EQ(doc.GetNode(u"").ChildCount(), 0) << CWString(tail);
  }
}

// A stream of nodes each holding one child, `levels` below the first, the
// last one empty: type, name, value and child count per node.
std::vector<uint8_t> NestedNodeStream(int levels) {
  CMemoryStreamDevice device;
  {
    CDataStream stream(&device, 4096);
    for (int i = 0; i <= levels; ++i) {
      // The casts here and for the count select 32-bit writes, so the layout does not depend on
      // the type of the enum or the expression.
      stream.Write(static_cast<int32_t>(kJsonArray));
      stream.Write(CWString());
      stream.Write(CWString());
      stream.Write(static_cast<int32_t>(i < levels ? 1 : 0));
    }
  }
  return device.Bytes();
}

// A stored tree deeper than any parse makes fails the read instead of
// recursing once per level until the stack runs out.
TEST(JsonDocumentTest, StreamReadKeepsTheDepthBound) {
  // The first node is not counted as a level, just as the parser's limit does not count the root.
  // The first value is thus the deepest accepted, the second the shallowest refused.
  for (int levels : {kJsonMaxDepth, kJsonMaxDepth + 1, 100000}) {
    CMemoryStreamDevice in(NestedNodeStream(levels));
    CDataStream stream(&in);
    rg_CorvaneJSONJieDian node;
    node.ReadFromStream(&stream);
    EXPECT_EQ(stream.Error(), levels > kJsonMaxDepth ? CDataStream::kReadError : 0) << levels;
  }

  // The deepest tree a parse builds reads back whole.
  CWString text(std::u16string(1000, u'[') + std::u16string(1000, u']'));
  rg_CorvaneJSONLei doc;
  doc.Parse(text);
  CMemoryStreamDevice out;
  {
    // Nothing flushes explicitly here; the end of the block has to hand the buffered bytes to the
    // device before they are read.
    CDataStream stream(&out);
    doc.WriteToStream(&stream);
  }
  CMemoryStreamDevice in(out.Bytes());
  CDataStream stream(&in);
  rg_CorvaneJSONLei read;
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_TRUE(read.IsEqual(doc));
}

}  // namespace
