/*
 * Runs a folder walker over real temporary directory trees and compares the folder events it
 * raises, in order, with expected lines of text. The fixture binds a recording receiver to the
 * walker's event; the handler stores each event as UTF-8 and then calls an optional hook, through
 * which a test changes the tree, the filter or the stop flag in mid-walk. The recorded events are
 * turned into lines with the temporary root shortened to "~". Filter and recursion are
 * process-wide values, which tests change under g_HandOverLock.
 */
#include "services/folder_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/app_values.h"
#include "base/data_stream.h"
#include "platform/os/ui_hooks.h"
#include "tests/common/test_env.h"

namespace {

using Walker = rg_CorvaneBianLiZiMuLuLei;
namespace fs = std::filesystem;

class Receiver : public CObjectOf<Receiver> {
 public:
  static constexpr const char* kClassName = "test::WalkReceiver";
  static constexpr auto Fields() { return std::make_tuple(); }
  const CObjectPointer& Pointer() const { return self_.Pointer(); }

  struct Event {
    std::string folder;
    std::vector<std::string> files;
  };
  std::vector<Event> events;
  // Called after the event has been recorded, so a hook finds the current event already in the
  // list; empty means no hook.
  std::function<void(Walker*, const Event&)> then;

 private:
  CSelfPointer self_{this};
};

// The casts are unchecked: they hold only while this handler is bound with a Receiver's pointer
// and raised by a Walker.
void OnFolder(CBaseObject* receiver, CBaseObject* sender, intptr_t, const rg_WenBenShuZuLei& files,
              const CWString& folder) {
  auto* r = static_cast<Receiver*>(receiver);
  Receiver::Event e{folder.ToUtf8(), {}};
  for (const CWString& f : files) e.files.push_back(f.ToUtf8());
  r->events.push_back(e);
  // The hook gets a reference into the events vector, so it must not use it after adding or
  // clearing events.
  if (r->then) r->then(static_cast<Walker*>(sender), r->events.back());
}

class FolderWalkerThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppValues();
    root_ = MakeTempDir("walker");
    walker_.folderEvent.Set(&OnFolder, receiver_.Pointer());
  }
  void TearDown() override { ResetAppValues(); }

  // Paths relative to the root; a trailing "/" makes a folder.
  void Make(std::initializer_list<const char*> paths) {
    // Files may be named without their folder, as in "X/a.txt", because WriteFileBytes is relied
    // on to create the parents; only an empty folder needs the "/" form.
    for (const char* p : paths) {
      std::string full = root_ + "/" + p;
      if (full.back() == '/') {
        fs::create_directories(full);
      } else {
        WriteFileBytes(full, "x");
      }
    }
  }
  std::string At(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  CWString W(const std::string& rel) const { return CWString::FromUtf8(At(rel)); }
  // The events as "folder: file file", relative to the root.
  std::string Relative(const std::string& path) const {
    // Paths outside the root come back unchanged, which keeps "/any/one.doc" and the empty folder
    // name of a file-list event readable. With root "/t/w", "/t/w/X/a.txt" becomes "~/X/a.txt".
    if (path.compare(0, root_.size(), root_) != 0) return path;
    std::string out(1, '~');
    out.append(path, root_.size(), std::string::npos);
    return out;
  }
  // An event without files ends at the colon, as in "~/X/Z:", and one without a folder begins with
  // it.
  std::vector<std::string> Seen() const {
    std::vector<std::string> out;
    for (const auto& e : receiver_.events) {
      std::string line = Relative(e.folder);
      line += ':';
      for (const auto& f : e.files) {
        line += ' ';
        line += Relative(f);
      }
      out.push_back(line);
    }
    return out;
  }

  std::string root_;
  // Declared before walker_, so it is destroyed after the walker whose event points to it.
  Receiver receiver_;
  Walker walker_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(FolderWalkerThreadsTest, WalksDepthFirstWithFilesInFilterOrder) {
  Make({"X/b.htm", "X/a.txt", "X/c.doc", "X/d.html", "X/Y/c.htm", "X/Y/W/w.txt", "X/Z/"});
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, CWString()), 1);
  // Filter order outranks name order: both htm files come before a.txt, and c.doc matches nothing.
  // Y's subtree is finished before Z, and the empty Z is still reported.
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/b.htm ~/X/d.html ~/X/a.txt", "~/X/Y: ~/X/Y/c.htm",
                           "~/X/Y/W: ~/X/Y/W/w.txt", "~/X/Z:"}));

  receiver_.events.clear();
  EXPECT_EQ(walker_.WalkFolder(W("X"), 0, CWString()), 1);
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/b.htm ~/X/d.html ~/X/a.txt"}));
}

TEST_F(FolderWalkerThreadsTest, PathWithTrailingSlashIsReportedWithoutIt) {
  Make({"X/a.txt"});
  walker_.WalkFolder(W("X/"), 0, CWString());
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/a.txt"}));
}

TEST_F(FolderWalkerThreadsTest, UnreadableFolderStillGetsItsEvent) {
  // The result 1 says that the walk was not stopped, not that the folder could be read.
  EXPECT_EQ(walker_.WalkFolder(W("missing"), 1, CWString()), 1);
  EXPECT_EQ(Seen(), (Lines{"~/missing:"}));
}

TEST_F(FolderWalkerThreadsTest, ExcludedWordsSkipWholeSubtreesIgnoringAsciiCase) {
  Make({"X/翻译结果.txt", "X/翻译结果/r.txt", "X/翻译结果/deep/s.txt", "X/旧原文件备份/o.txt",
        "X/old_BACKUP/b.txt", "X/keep/k.txt"});
  // The words are separated by "|" and match anywhere in a folder name: "backup" drops old_BACKUP.
  // They do not apply to files, so 翻译结果.txt stays while the folder 翻译结果 goes, along with deep
  // below it.
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, u"翻译结果|原文件备份|backup"), 1);
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/翻译结果.txt", "~/X/keep: ~/X/keep/k.txt"}));
}

TEST_F(FolderWalkerThreadsTest, FilterIsReadAnewAtEveryFolder) {
  Make({"X/a.txt", "X/a.htm", "X/Y/b.txt", "X/Y/b.htm"});
  // The hook runs once X's files are already gathered, so X still lists its htm file and the new
  // filter first shows at Y.
  receiver_.then = [](Walker*, const Receiver::Event&) {
    rg_HuChiZiDongSuoLei g(g_HandOverLock);
    g_FileFilter = u"*.txt";
  };
  walker_.WalkFolder(W("X"), 1, CWString());
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/a.htm ~/X/a.txt", "~/X/Y: ~/X/Y/b.txt"}));
}

TEST_F(FolderWalkerThreadsTest, SymbolicLinksToFoldersAreNotFollowed) {
  Make({"X/a.txt", "X/Y/c.txt", "other/o.txt"});
  // This link leads back to an ancestor and would send the walk in circles if followed; the next
  // one leads out of the tree. Neither gets even an empty event.
  fs::create_directory_symlink(At("X"), At("X/Y/loop"));
  fs::create_directory_symlink(At("other"), At("X/elsewhere"));
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, CWString()), 1);
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/a.txt", "~/X/Y: ~/X/Y/c.txt"}));

  // A folder given by the caller is walked even when it is a link.
  receiver_.events.clear();
  walker_.WalkFolder(W("X/elsewhere"), 1, CWString());
  EXPECT_EQ(Seen(), (Lines{"~/X/elsewhere: ~/X/elsewhere/o.txt"}));
}

// The walker checks each sub-folder again when it gets there: one swapped for
// a link to an outside folder after the listing is not entered.
TEST_F(FolderWalkerThreadsTest, FolderSwappedForALinkAfterTheListingIsNotEntered) {
  Make({"X/a.txt", "X/Y/c.txt", "other/o.txt"});
  receiver_.then = [&](Walker*, const Receiver::Event& e) {
    if (e.folder != At("X")) return;
    // The real folder has to go first, since creating a link fails where the name exists. Entering
    // the link would add a line for Y with o.txt.
    fs::remove_all(At("X/Y"));
    fs::create_directory_symlink(At("other"), At("X/Y"));
  };
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, CWString()), 1);
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/a.txt"}));
}

TEST_F(FolderWalkerThreadsTest, StopFlagSetByTheHandlerEndsTheWalkUntilCleared) {
  Make({"X/a.txt", "X/Y/c.txt", "X/Z/d.txt"});
  receiver_.then = [](Walker* w, const Receiver::Event&) { w->SetStopFlag(1); };
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, CWString()), 0);
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/a.txt"}));

  receiver_.events.clear();
  // Starting a walk does not clear the flag, so this one ends before its first event.
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, CWString()), 0);
  EXPECT_TRUE(receiver_.events.empty());

  receiver_.then = nullptr;
  walker_.SetStopFlag(0);
  EXPECT_EQ(walker_.WalkFolder(W("X"), 1, CWString()), 1);
  EXPECT_EQ(receiver_.events.size(), 3u);
}

TEST_F(FolderWalkerThreadsTest, WalkListsHandsOverFilesAsGivenThenWalksFolders) {
  Make({"A/a.txt", "A/sub/s.txt", "B/b.htm"});
  // These paths need not exist and are not filtered: one.doc is handed over although a walk leaves
  // doc files out.
  rg_WenBenShuZuLei files{u"/any/one.doc", u"/any/two.txt"};
  EXPECT_EQ(walker_.WalkLists(files, {}, CWString()), 1);
  EXPECT_EQ(Seen(), (Lines{": /any/one.doc /any/two.txt"}));

  // The recursion comes from the settings.
  receiver_.events.clear();
  EXPECT_EQ(walker_.WalkLists({}, {W("A"), W("B")}, CWString()), 1);
  EXPECT_EQ(Seen(), (Lines{"~/A: ~/A/a.txt", "~/B: ~/B/b.htm"}));

  receiver_.events.clear();
  {
    // The block releases the lock before WalkLists starts.
    rg_HuChiZiDongSuoLei g(g_HandOverLock);
    TranslationSettings.recurseSubfolders = 1;
  }
  EXPECT_EQ(walker_.WalkLists(files, {W("A"), W("B")}, u"nothing"), 1);
  EXPECT_EQ(Seen(), (Lines{": /any/one.doc /any/two.txt", "~/A: ~/A/a.txt",
                           "~/A/sub: ~/A/sub/s.txt", "~/B: ~/B/b.htm"}));

  // A stop during the first folder ends the list walk; the files still went.
  receiver_.events.clear();
  receiver_.then = [](Walker* w, const Receiver::Event& e) {
    // The file-list event has an empty folder name, so the flag is first set at A; that leaves out
    // both A/sub and B.
    if (!e.folder.empty()) w->SetStopFlag(1);
  };
  EXPECT_EQ(walker_.WalkLists(files, {W("A"), W("B")}, CWString()), 0);
  EXPECT_EQ(Seen(), (Lines{": /any/one.doc /any/two.txt", "~/A: ~/A/a.txt"}));
}

TEST_F(FolderWalkerThreadsTest, StopFromAnotherThreadEndsAWalkOnItsOwnThread) {
  Make({"X/a.txt", "X/Y/c.txt"});
  std::mutex m;
  std::condition_variable cv;
  bool firstSeen = false, stopped = false;
  // Holds the walk inside its first event until the main thread has set the flag, so the stop is
  // certain to fall between X and Y.
  receiver_.then = [&](Walker*, const Receiver::Event&) {
    std::unique_lock<std::mutex> lock(m);
    firstSeen = true;
    cv.notify_all();
    cv.wait(lock, [&] { return stopped; });
  };
  int32_t result = -1;
  std::thread walk([&] { result = walker_.WalkFolder(W("X"), 1, CWString()); });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return firstSeen; });
  }
  // Must come before stopped is set; otherwise the released walk could reach Y before seeing the
  // flag.
  walker_.SetStopFlag(1);
  {
    std::lock_guard<std::mutex> g(m);
    stopped = true;
    cv.notify_all();
  }
  // result and the events are plain data written by the walk thread, so they are read only after
  // the join.
  walk.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(receiver_.events.size(), 1u);
  EXPECT_EQ(walker_.StopFlag(), 1);
}

TEST(FolderWalkerTest, StandardOperationsCarryTheStopFlagOnly) {
  Walker walker;
  EXPECT_EQ(Walker::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneBianLiZiMuLuLei");
  Receiver receiver;
  walker.folderEvent.Set(&OnFolder, receiver.Pointer());
  walker.SetStopFlag(1);
  std::unique_ptr<CBaseObject> clone(walker.Clone());
  auto* copy = static_cast<Walker*>(clone.get());
  EXPECT_EQ(copy->StopFlag(), 1);
  EXPECT_FALSE(copy->folderEvent.IsBound());
  // Equal although only the original has its event bound: the comparison rests on the flag, not on
  // the binding.
  EXPECT_TRUE(copy->IsEqual(walker));

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    walker.WriteToStream(&out);
    out.Flush();
  }
  // Four bytes are the stop flag alone; the event binding is not written.
  EXPECT_EQ(device.Bytes().size(), 4u);
  Walker read;
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  read.ReadFromStream(&stream);
  EXPECT_EQ(read.StopFlag(), 1);

  copy->Reset();
  EXPECT_EQ(copy->StopFlag(), 0);
  EXPECT_FALSE(copy->IsEqual(walker));
}

namespace {

TEST_F(FolderWalkerThreadsTest, EventsAreProcessedWhileAFolderIsListed) {
  Make({"X/a.txt", "X/Y/b.txt"});
  // What the walk had reported each time it processed the events.
  std::vector<size_t> seenAtEvents;
  UiHooks hooks;
  hooks.doEvents = [&] { seenAtEvents.push_back(receiver_.events.size()); };
  SetUiHooks(hooks);
  walker_.WalkFolder(W("X"), 1, CWString());
  // The hook refers to the local seenAtEvents, so it is removed before that vector goes away.
  ResetUiHooks();
  EXPECT_EQ(Seen(), (Lines{"~/X: ~/X/a.txt", "~/X/Y: ~/X/Y/b.txt"}));
  // Before each folder's files are reported, not only between folders.
  ASSERT_FALSE(seenAtEvents.empty());
  EXPECT_EQ(seenAtEvents.front(), 0u);
  // A count of 1 means X was reported and Y was not yet. One such call could fall between the
  // folders; a second shows that events are also processed while Y is listed.
  EXPECT_GE(std::count(seenAtEvents.begin(), seenAtEvents.end(), 1u), 2);
}

}  // namespace
