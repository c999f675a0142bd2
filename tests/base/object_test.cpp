/*
 * Exercises the object model, the data stream under it, the event slot bound to a receiver, and
 * the line reader. A small base class and a class derived from it declare their members through
 * Fields(), and the tests check what cloning, comparing, resetting and streaming make of that
 * declaration. The stream tests use an in-memory device, so they can look at the raw bytes, cut
 * them short or limit how many may be written.
 */
#include "base/object.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/arrays.h"
#include "base/data_stream.h"
#include "base/line_reader.h"
#include "base/sync.h"

namespace {

class Sample : public CObjectOf<Sample> {
 public:
  static constexpr const char* kClassName = "ns::Sample";
  static constexpr auto Fields() {
    // The wrapper around a member decides its treatment: Deep members are copied by value, a
    // Shared one passes on its pointer, and a Skip one keeps its default in the clone.
    return std::make_tuple(fields::Deep(&Sample::number), fields::Deep(&Sample::ratio),
                           fields::Deep(&Sample::name), fields::Deep(&Sample::list),
                           fields::Shared(&Sample::shared), fields::Skip(&Sample::scratch));
  }
  int32_t number = 7;
  double ratio = 0.5;
  CWString name = u"n";
  rg_WenBenShuZuLei list;
  std::shared_ptr<int> shared = std::make_shared<int>(1);
  int scratch = 0;
};

class Derived : public CObjectOf<Derived, Sample> {
 public:
  static constexpr const char* kClassName = "ns::Derived";
  // Only the class's own field is listed; number and the other inherited ones come in through the
  // Sample argument of the base template.
  static constexpr auto Fields() { return std::make_tuple(fields::Deep(&Derived::extra)); }
  int32_t extra = 3;
};

}  // namespace

TEST(ObjectModelTest, CloneCopyResetAndEquality) {
  Sample a;
  a.number = 9;
  a.ratio = 1.25;
  a.name = u"x";
  a.list.Add(u"item");
  a.scratch = 5;
  a.m_tag = 4;
  std::unique_ptr<CBaseObject> c(a.Clone());
  auto* s = static_cast<Sample*>(c.get());
  EXPECT_EQ(s->number, 9);
  EXPECT_EQ(s->list[0], u"item");
  EXPECT_EQ(s->scratch, 0);                    // skipped
  EXPECT_EQ(s->shared.get(), a.shared.get());  // shared by reference
  EXPECT_EQ(s->m_tag, 4);
  EXPECT_TRUE(a.IsEqual(*s));
  s->ratio += 1e-9;  // doubles compare within 1e-6
  EXPECT_TRUE(a.IsEqual(*s));
  s->name = u"y";
  EXPECT_FALSE(a.IsEqual(*s));
  s->Reset();
  EXPECT_EQ(s->number, 7);
  EXPECT_EQ(s->name, u"n");
  EXPECT_EQ(s->m_tag, 0);
  // Reset gives shared a fresh default object instead of keeping the pointer taken over from a.
  EXPECT_NE(s->shared.get(), a.shared.get());
}

TEST(ObjectModelTest, KindOfAndCopyFromAcrossClasses) {
  Derived d;
  Sample s;
  EXPECT_TRUE(d.IsKindOf(Sample::ClassInfo()));
  EXPECT_FALSE(s.IsKindOf(Derived::ClassInfo()));
  EXPECT_EQ(d.GetClassInfo().Name(), "ns::Derived");
  d.number = 1;
  d.extra = 8;
  EXPECT_TRUE(s.CopyFrom(d));  // from a derived class
  EXPECT_EQ(s.number, 1);
  Derived d2;
  EXPECT_FALSE(d2.CopyFrom(s));  // not from a base class
  EXPECT_EQ(d2.number, 7);
  EXPECT_FALSE(s.IsEqual(d));  // different classes
  std::unique_ptr<CBaseObject> n(d.CreateNew());
  EXPECT_TRUE(n->GetClassInfo().SameClass(Derived::ClassInfo()));
}

TEST(ObjectModelTest, StreamRoundTripAndShortRead) {
  Derived d;
  d.number = -2;
  d.ratio = 3.5;
  d.name = u"名字";
  d.list.Add(u"a");
  d.extra = 11;
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev, 8);  // a small buffer exercises flushes and direct writes
    d.WriteToStream(&out);
    out.Flush();
    EXPECT_EQ(out.Error(), 0);
  }
  const auto& bytes = dev.Bytes();
  ASSERT_GE(bytes.size(), 4u);
  // -2 is 0xFFFFFFFE, so the lowest byte comes first as FE and the fourth byte is FF.
  EXPECT_EQ(bytes[0], 0xFE);  // -2 little-endian
  EXPECT_EQ(bytes[3], 0xFF);
  CMemoryStreamDevice in(bytes);
  CDataStream s(&in);
  Derived r;
  r.ReadFromStream(&s);
  EXPECT_EQ(s.Error(), 0);
  r.shared = d.shared;  // not streamed; compared by identity
  EXPECT_TRUE(r.IsEqual(d));

  // Cut in the middle of the text: what was read stays, the rest keeps its value.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 14);
  // number takes 4 bytes and ratio 8, so of the 14 bytes only two are left for name.
  CMemoryStreamDevice shortDev(cut);
  CDataStream ss(&shortDev);
  Derived p;
  p.ReadFromStream(&ss);
  EXPECT_EQ(ss.Error(), CDataStream::kReadError);
  EXPECT_EQ(p.number, -2);
  EXPECT_DOUBLE_EQ(p.ratio, 3.5);
  EXPECT_EQ(p.name, u"n");
  EXPECT_EQ(p.extra, 3);
}

TEST(DataStreamTest, BadTextCountSetsReadErrorWithoutAllocating) {
  // The first four bytes are a little-endian count of 0x7FFFFFF0, over two billion, with only two
  // bytes behind it.
  std::vector<uint8_t> bytes = {0xF0, 0xFF, 0xFF, 0x7F, 'a', 0};
  CMemoryStreamDevice dev(bytes);
  CDataStream s(&dev);
  CWString t = u"keep";
  EXPECT_FALSE(s.Read(t));
  EXPECT_EQ(s.Error(), CDataStream::kReadError);
  EXPECT_EQ(t, u"keep");
  EXPECT_EQ(dev.Remaining(), 2u);  // the bytes after the count stay unread
  int32_t v = 5;
  EXPECT_FALSE(s.Read(v));  // later reads deliver nothing
  EXPECT_EQ(v, 5);
}

TEST(DataStreamTest, FailedWriteSetsWriteError) {
  CMemoryStreamDevice dev;
  // Three integers make 12 bytes, so the second one already crosses the limit of 6; Flush pushes
  // out what the 4-byte buffer still holds, and the error must be set by then.
  dev.SetWriteLimit(6);
  CDataStream s(&dev, 4);
  s.Write(int32_t{1});
  s.Write(int32_t{2});
  s.Write(int32_t{3});
  s.Flush();
  EXPECT_EQ(s.Error(), CDataStream::kWriteError);
}

TEST(EventSlotTest, FiresOnlyWhileReceiverLives) {
  struct Receiver : CBaseObject {
    int calls = 0;
  } rec;
  // The slot is bound through this pointer, and clearing it below plays the end of the receiver
  // while rec itself is still there to be inspected.
  CObjectPointer holder(&rec);
  CEventHandlerSlot<int(int)> slot;
  // An empty result means that no handler ran, which a returned 0 could not express.
  EXPECT_FALSE(slot.Fire(nullptr, 1).has_value());
  slot.Set(
      [](CBaseObject* r, CBaseObject*, intptr_t, int x) {
        static_cast<Receiver*>(r)->calls += x;
        return x * 2;
      },
      holder);
  auto res = slot.Fire(nullptr, 3);
  ASSERT_TRUE(res.has_value());
  EXPECT_EQ(*res, 6);
  EXPECT_EQ(rec.calls, 3);
  CEventHandlerSlot<int(int)> copy(slot);  // bindings are never copied
  EXPECT_FALSE(copy.IsBound());
  holder.Clear();
  EXPECT_FALSE(slot.Fire(nullptr, 3).has_value());
  EXPECT_EQ(rec.calls, 3);
}

// With an empty separator, text that contains CR LF is split there alone, so the single LF in
// "a\nx" stays inside its line; without CR LF a single LF splits. A separator at the end adds no
// empty last line: "x|y|" gives two lines.
TEST(LineReaderTest, Cases) {
  struct Case {
    const char16_t* text;
    const char16_t* sep;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"a\r\nb\r\n", u"", {u"a", u"b"}},   {u"a\n\nb", u"", {u"a", u"", u"b"}},
      {u"a\nx\r\nb", u"", {u"a\nx", u"b"}}, {u"a\rb", u"\r\n", {u"a", u"b"}},
      {u"whole", u"", {u"whole"}},          {u"", u"", {}},
      {u"x|y|", u"|", {u"x", u"y"}},
  };
  for (const auto& c : cases) {
    rg_CorvaneDouRuYiHangLei r;
    r.readText = c.text;
    r.Begin(c.sep);
    std::vector<std::u16string> got;
    while (!r.AtEnd()) {
      CWString line;
      r.ReadLine(line);
      got.push_back(line.Str());
    }
    EXPECT_EQ(got, c.lines) << CWString(c.text);
    CWString after = u"z";
    // Reading at the end must empty the caller's string, so that no earlier line is taken for a
    // new one.
    r.ReadLine(after);
    EXPECT_EQ(after, u"");
  }
}
