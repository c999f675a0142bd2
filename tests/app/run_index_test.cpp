/*
 * Checks that an output path counts as taken when another file of the run reads it, has it as
 * output or is still writing it, and that two writes of one path take turns. The fixture keeps two
 * parallel lists, sources and outputs, beside the index, and a file's number is its position in
 * both. Queries pass the asking file's number, so its own paths don't count against it.
 */
#include "app/run_index.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

CWString W(const char* s) { return CWString::FromUtf8(s); }

class RunIndexTest : public ::testing::Test {
 protected:
  void AddFile(const char* source) {
    // The count is read before the Add below, so it equals the position the new source will take.
    index.AddSource(sources.GetCount(), W(source));
    sources.Add(W(source));
    outputs.Add(CWString());
  }
  void SetOutput(int32_t file, const char* path) {
    // The index needs the old path as well as the new one, so this must run before the list entry
    // is overwritten.
    index.ChangeOutput(file, outputs[file], W(path));
    outputs[file] = W(path);
  }
  bool Held(const char* path, int32_t file) {
    return index.HeldByOther(W(path), file, sources, outputs);
  }

  CRunPathIndex index;
  rg_WenBenShuZuLei sources, outputs;
};

TEST_F(RunIndexTest, APathIsHeldByTheOtherFilesSourcesAndOutputs) {
  AddFile("/b/a.htm");
  AddFile("/b/c.htm");
  AddFile("/b/c.htm");  // the same file dropped twice
  SetOutput(1, "/b/翻译结果/T.htm");
  struct Case {
    const char* path;
    int32_t file;
    bool held;
  } cases[] = {
      {"/b/a.htm", 0, false},          {"/b/a.htm", 1, true}, {"/b/翻译结果/T.htm", 1, false},
      {"/b/翻译结果/T.htm", 0, true},  {"/b/c.htm", 1, true}, {"/b/c.htm", 2, true},
      {"/b/翻译结果/U.htm", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Held(c.path, c.file), c.held) << c.path << " " << c.file;

  SetOutput(1, "/b/翻译结果/T (2).htm");
  EXPECT_FALSE(Held("/b/翻译结果/T.htm", 0));
  EXPECT_TRUE(Held("/b/翻译结果/T (2).htm", 0));
}

TEST_F(RunIndexTest, AnOutputBeingWrittenIsHeldAcrossRuns) {
  AddFile("/b/a.htm");
  AddFile("/b/c.htm");
  index.BeginWrite(0, W("/b/翻译结果/T.htm"));
  EXPECT_TRUE(Held("/b/翻译结果/T.htm", 1));
  EXPECT_FALSE(Held("/b/翻译结果/T.htm", 0));
  // A new run: the lists start again, the write goes on.
  index.Clear();
  sources.Clear();
  outputs.Clear();
  AddFile("/b/d.htm");
  // The lists now hold only d.htm, so only the write begun before Clear can make this true.
  EXPECT_TRUE(Held("/b/翻译结果/T.htm", 1));
  index.EndWrite(0, W("/b/翻译结果/T.htm"));
  EXPECT_FALSE(Held("/b/翻译结果/T.htm", 1));
}

TEST_F(RunIndexTest, ListsThatGrewWithoutTheIndexAreFollowed) {
  AddFile("/b/a.htm");
  // Added to the lists only; the index isn't told about file 1.
  sources.Add(W("/b/c.htm"));
  outputs.Add(W("/b/翻译结果/C.htm"));
  EXPECT_TRUE(Held("/b/c.htm", 0));
  EXPECT_TRUE(Held("/b/翻译结果/C.htm", 0));
  EXPECT_FALSE(Held("/b/翻译结果/C.htm", 1));
  AddFile("/b/e.htm");
  EXPECT_TRUE(Held("/b/e.htm", 1));
}

TEST(OutputPathLocksThreadsTest, AWriteOfTheSamePathWaitsAndAnotherPathDoesNot) {
  COutputPathLocks locks;
  std::atomic<int> written{0};
  // Declared outside the block because same can finish only after hold is released; joining it
  // inside would deadlock.
  std::thread same, other;
  {
    COutputPathHold hold(locks, W("/o/T.htm"));
    other = std::thread([&] { COutputPathHold h(locks, W("/o/U.htm")); });
    other.join();
    same = std::thread([&] {
      COutputPathHold h(locks, W("/o/T.htm"));
      ++written;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(written.load(), 0);
  }
  same.join();
  EXPECT_EQ(written.load(), 1);
}

}  // namespace
