#include "services/file_drop_target.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/data_stream.h"
#include "platform/os/ui_hooks.h"

namespace {

using DropTarget = rg_CorvaneWenJianTuoFangLei;
using Record = rg_CorvaneWenJianTuoFangLeiShuJu;

constexpr intptr_t kRefusedWindow = 666;

// Records each event in arrival order. Its self pointer is what the event is bound to, which lets
// a binding notice that the receiver has been destroyed.
class Receiver : public CObjectOf<Receiver> {
 public:
  static constexpr const char* kClassName = "test::DropReceiver";
  static constexpr auto Fields() { return std::make_tuple(); }
  const CObjectPointer& Pointer() const { return self_.Pointer(); }

  struct Event {
    CBaseObject* sender;
    intptr_t user;
    int32_t count, index;
    CWString path, extension;
  };
  std::vector<Event> events;
  // Runs inside the handler, after the event is stored, so a test can act in the middle of a drop.
  std::function<void(const Event&)> then;

 private:
  CSelfPointer self_{this};
};

void OnDrop(CBaseObject* receiver, CBaseObject* sender, intptr_t user, int32_t count, int32_t index,
            const CWString& path, const CWString& extension) {
  // The cast holds because the tests bind this handler only to Receiver objects.
  auto* r = static_cast<Receiver*>(receiver);
  r->events.push_back({sender, user, count, index, path, extension});
  if (r->then) r->then(r->events.back());
}

// Replaces the window layer with two maps: the callbacks by window, and how often registration was
// attempted for each window.
class FileDropTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is global, so windows left by another test would make registrations here fail.
    g_DropTargetWindows.Clear();
    UiHooks hooks;
    hooks.registerDropTarget = [this](intptr_t window,
                                      std::function<void(const std::vector<CWString>&)> onDrop) {
      // Counted before the refusal below, so refused attempts show up in the count too.
      ++registrations_[window];
      if (window == kRefusedWindow) return false;
      windows_[window] = std::move(onDrop);
      return true;
    };
    hooks.unregisterDropTarget = [this](intptr_t window) { windows_.erase(window); };
    SetUiHooks(hooks);
  }
  void TearDown() override {
    // The hooks capture this fixture and must be gone before it is destroyed.
    ResetUiHooks();
    g_DropTargetWindows.Clear();
  }
  // What the window layer does when paths are dropped on a window.
  bool Drop(intptr_t window, const std::vector<CWString>& paths) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    it->second(paths);
    return true;
  }

  std::map<intptr_t, std::function<void(const std::vector<CWString>&)>> windows_;
  std::map<intptr_t, int> registrations_;
};

}  // namespace

TEST_F(FileDropTargetTest, RaisesOneEventPerPathInDropOrder) {
  Receiver receiver;
  DropTarget target;
  // The number 42 is the caller's own value and comes back unchanged with each event.
  target.FileDropEvent.Set(&OnDrop, receiver.Pointer(), 42);
  EXPECT_TRUE(target.RegisterWindow(10));
  EXPECT_EQ(target.windowHandle, 10);

  ASSERT_TRUE(Drop(10, {u"/home/u/a.txt", u"/home/u/folder", u"/home/u/x.y/readme"}));
  ASSERT_EQ(receiver.events.size(), 3u);
  struct Expected {
    const char16_t* path;
    const char16_t* extension;
  } expected[] = {{u"/home/u/a.txt", u".txt"},
                  {u"/home/u/folder", u""},
                  // The extension runs from the last "." anywhere in the path.
                  {u"/home/u/x.y/readme", u".y/readme"}};
  for (int i = 0; i < 3; ++i) {
    const auto& e = receiver.events[static_cast<size_t>(i)];
    EXPECT_EQ(e.sender, &target);
    EXPECT_EQ(e.user, 42);
    // The count is the total for the drop and is the same in all three events; only the index
    // moves.
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.index, i);
    EXPECT_EQ(e.path, expected[i].path);
    EXPECT_EQ(e.extension, expected[i].extension);
  }

  // The next drop starts again at index 0.
  receiver.events.clear();
  Drop(10, {u"/b.htm"});
  ASSERT_EQ(receiver.events.size(), 1u);
  EXPECT_EQ(receiver.events[0].count, 1);
  EXPECT_EQ(receiver.events[0].index, 0);
}

TEST_F(FileDropTargetTest, LongPathsArriveWholeAndEmptyOnesAreLeftOut) {
  Receiver receiver;
  DropTarget target;
  target.FileDropEvent.Set(&OnDrop, receiver.Pointer());
  target.RegisterWindow(11);
  CWString longPath = u"/";
  // 1 + 500 * 10 + 9 gives 5010 characters, so a fixed path buffer of a few hundred characters
  // would cut it.
  for (int i = 0; i < 500; ++i) longPath += u"abcdefghi/";
  longPath += u"file.html";
  ASSERT_GT(longPath.Length(), 5000);

  // Empty paths are dropped before counting: four entries give a count of 2 and the indices 0 and
  // 1, without gaps.
  Drop(11, {CWString(), longPath, CWString(), u"/z.txt"});
  ASSERT_EQ(receiver.events.size(), 2u);
  EXPECT_EQ(receiver.events[0].path, longPath);
  EXPECT_EQ(receiver.events[0].extension, u".html");
  EXPECT_EQ(receiver.events[0].count, 2);
  EXPECT_EQ(receiver.events[1].index, 1);
  EXPECT_EQ(receiver.events[1].path, u"/z.txt");
}

TEST_F(FileDropTargetTest, SecondRegistrationOfAWindowChangesNothing) {
  Receiver first, second;
  DropTarget a, b;
  a.FileDropEvent.Set(&OnDrop, first.Pointer());
  b.FileDropEvent.Set(&OnDrop, second.Pointer());
  EXPECT_TRUE(a.RegisterWindow(12));
  // A window has one owner at a time. The same object and a different one are both turned down,
  // and neither attempt reaches the hook again, so the count stays at 1.
  EXPECT_FALSE(a.RegisterWindow(12));
  EXPECT_FALSE(b.RegisterWindow(12));
  // A failed registration leaves windowHandle as it was.
  EXPECT_EQ(b.windowHandle, 0);
  EXPECT_EQ(registrations_[12], 1);
  EXPECT_EQ(g_DropTargetWindows.Snapshot().size(), 1u);

  Drop(12, {u"/a"});
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_TRUE(second.events.empty());

  // One object may serve several windows; windowHandle is the last one.
  EXPECT_TRUE(a.RegisterWindow(13));
  EXPECT_EQ(a.windowHandle, 13);
  Drop(13, {u"/b"});
  EXPECT_EQ(first.events.size(), 2u);
}

TEST_F(FileDropTargetTest, DropWithoutHandlerOrOnUnknownWindowCallsNothing) {
  DropTarget target;
  target.RegisterWindow(14);
  // True means that the window has a record, not that a handler ran; this target has no handler
  // bound.
  EXPECT_TRUE(DeliverDroppedFiles(14, {u"/a.txt"}));
  EXPECT_FALSE(DeliverDroppedFiles(99, {u"/a.txt"}));

  // A receiver that is gone is not called either.
  DropTarget other;
  {
    Receiver receiver;
    other.FileDropEvent.Set(&OnDrop, receiver.Pointer());
  }
  other.RegisterWindow(15);
  // The binding outlived its receiver. Delivery still reports true, but the event must not touch
  // the destroyed object.
  EXPECT_TRUE(DeliverDroppedFiles(15, {u"/a.txt"}));
}

TEST_F(FileDropTargetTest, DropAfterTheOwnerIsGoneCallsNothing) {
  Receiver receiver;
  {
    DropTarget target;
    target.FileDropEvent.Set(&OnDrop, receiver.Pointer());
    target.RegisterWindow(16);
  }
  // Destroying the target does not remove the callback from the window layer, so Drop still finds
  // it. The callback then has to discover that the owner is gone.
  EXPECT_TRUE(Drop(16, {u"/a.txt", u"/b.txt"}));
  EXPECT_TRUE(receiver.events.empty());

  // The window is free again for an owner that lives.
  DropTarget next;
  next.FileDropEvent.Set(&OnDrop, receiver.Pointer());
  // The record of the dead owner must not block the window, unlike that of a living one.
  EXPECT_TRUE(next.RegisterWindow(16));
  Drop(16, {u"/c.txt"});
  ASSERT_EQ(receiver.events.size(), 1u);
  EXPECT_EQ(receiver.events[0].sender, &next);
}

TEST_F(FileDropTargetTest, HandlerThatDestroysItsOwnerEndsTheDrop) {
  Receiver receiver;
  auto target = std::make_unique<DropTarget>();
  target->FileDropEvent.Set(&OnDrop, receiver.Pointer());
  target->RegisterWindow(17);
  // The first event destroys the target while two paths are still to come. The delivery loop
  // therefore has to check after each event that the owner still exists before it uses it again.
  // The lambda itself belongs to the receiver and survives.
  receiver.then = [&](const Receiver::Event&) { target.reset(); };
  Drop(17, {u"/a", u"/b", u"/c"});
  EXPECT_EQ(receiver.events.size(), 1u);
  EXPECT_EQ(target, nullptr);
}

TEST_F(FileDropTargetTest, RefusedOrForgottenWindowsCanBeRegisteredAgain) {
  DropTarget target;
  EXPECT_FALSE(target.RegisterWindow(kRefusedWindow));
  // A refusal by the hook must leave no record; otherwise the next attempt would be turned down as
  // a duplicate and never reach the hook. The count of 2 shows that it did.
  EXPECT_FALSE(g_DropTargetWindows.Find(kRefusedWindow).has_value());
  EXPECT_FALSE(target.RegisterWindow(kRefusedWindow));
  EXPECT_EQ(registrations_[kRefusedWindow], 2);

  EXPECT_TRUE(target.RegisterWindow(18));
  // Forgetting clears both sides: the table record, and through the unregister hook the callback,
  // which is why Drop finds nothing.
  ForgetDropTargetWindow(18);
  EXPECT_FALSE(g_DropTargetWindows.Find(18).has_value());
  EXPECT_FALSE(Drop(18, {u"/a"}));
  EXPECT_TRUE(target.RegisterWindow(18));
  EXPECT_EQ(registrations_[18], 2);
}

TEST_F(FileDropTargetTest, StandardOperationsLeaveTheBindingAlone) {
  Receiver receiver;
  DropTarget target;
  target.FileDropEvent.Set(&OnDrop, receiver.Pointer());
  target.RegisterWindow(19);
  EXPECT_EQ(DropTarget::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWenJianTuoFangLei");

  std::unique_ptr<CBaseObject> clone(target.Clone());
  auto* copy = static_cast<DropTarget*>(clone.get());
  EXPECT_EQ(copy->windowHandle, 19);
  EXPECT_TRUE(copy->IsEqual(target));
  // A clone takes over the window number but not the event binding, so it does not call the
  // receiver.
  EXPECT_FALSE(copy->FileDropEvent.IsBound());

  target.Reset();
  EXPECT_EQ(target.windowHandle, 0);
  // Reset clears the number and keeps the binding, so the handler need not be set again.
  EXPECT_TRUE(target.FileDropEvent.IsBound());
  EXPECT_FALSE(copy->IsEqual(target));

  // Nothing of the drop target is streamed.
  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    // The copy still holds 19 here, so empty output shows that the handle is left out, not merely
    // zero.
    copy->WriteToStream(&out);
    out.Flush();
  }
  EXPECT_TRUE(device.Bytes().empty());
}

TEST_F(FileDropTargetTest, RecordStreamsItsNumbersAndComparesItsOwner) {
  DropTarget target;
  target.RegisterWindow(20);
  auto found = g_DropTargetWindows.Find(20);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->owner.Get(), &target);
  EXPECT_EQ(Record::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWenJianTuoFangLeiShuJu");

  std::unique_ptr<CBaseObject> clone(found->Clone());
  EXPECT_TRUE(clone->IsEqual(*found));
  // The window number matches but the owner is missing, so the comparison has to look at the owner
  // as well.
  Record unowned;
  unowned.windowHandle = 20;
  EXPECT_FALSE(unowned.IsEqual(*found));

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    found->WriteToStream(&out);
    out.Flush();
  }
  Record read;
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_EQ(read.windowHandle, 20);
  // The owner is an address in this process and is not written, so a record read back has none.
  EXPECT_EQ(read.owner.Get(), nullptr);

  // One missing byte leaves the last number incomplete, which must show as a read error.
  std::vector<uint8_t> cut(device.Bytes().begin(), device.Bytes().end() - 1);
  CMemoryStreamDevice shortIn(cut);
  CDataStream shortStream(&shortIn);
  Record partial;
  partial.ReadFromStream(&shortStream);
  EXPECT_EQ(shortStream.Error(), CDataStream::kReadError);

  read.Reset();
  EXPECT_EQ(read.windowHandle, 0);
}
