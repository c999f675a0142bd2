// How the tree box's work grows with the tree, its index tables installed:
// a directory-like tree of 10^6 items against 100 trees of 10^4 items (the
// paired ratio of paired_ratio.h). Each tree also holds one loaded, closed
// folder of 10 000 children, so opening and closing it is the same work in
// both. The repaint and the folder's opening must stay within 2 times.
// Random lookups in 10^6 items reach memory past the processor's cache
// however flat they are, so they are measured against as many random reads
// over a buffer the size of the large tree's items, each read's address
// taken from the one before (a memory round trip each, as a lookup's reads
// that follow an offset): a lookup may cost at most 4 such reads.
// The exit code is 0 when every figure holds, 2 when one does not.
//   bench_tree_box [--skip_ratio] [benchmark options]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/gui_start.h"
#include "bench/paired_ratio.h"
#include "components/tree_box.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win_form.h"

namespace {

constexpr int kRounds = 7;
constexpr int kSmallTrees = 100;
constexpr int kSmallItems = 10000;
constexpr int kLargeItems = 1000000;
constexpr int kBigFolderChildren = 10000;
constexpr double kMaxRatio = 2.0;
constexpr int kLookupItems = 2000;
constexpr int kLookupsPerItem = 5;
constexpr double kMaxReadsPerLookup = 4.0;

using Tree = rg_CorvaneShuXingKuang;

// root (open) [big folder (closed) [10 000 files], folders (open) [sub-folders
// (closed) [files]]...]: about `items` items besides the big folder's.
void FillDirectoryTree(Tree& tree, int items) {
  tree.autoRedraw = 0;
  tree.SetItemColoursOff(true);
  tree.AppendItem(u"root", 5, 0, 2, 0);
  tree.AppendItem(u"big folder", 5, 0, 0, 1);
  for (int i = 0; i < kBigFolderChildren; ++i) tree.AppendItem(u"file.html", 0, 0, 0, 2);
  for (int made = 0; made < items;) {
    tree.AppendItem(u"folder", 5, 0, 2, 1);
    ++made;
    for (int s = 0; s < 50 && made < items; ++s) {
      tree.AppendItem(u"sub-folder", 5, 0, 0, 2);
      ++made;
      for (int f = 0; f < 19 && made < items; ++f, ++made)
        tree.AppendItem(u"article.txt", 0, 0, 0, 3);
    }
  }
  tree.autoRedraw = 1;
}

void InstallTables(Tree& tree) {
  tree.Repaint(-1);  // starts the builds
  tree.JoinIndexBuilds();
  RunPendingUiCalls();
  if (!tree.IsOffsetCacheValid() || !tree.IsParentCacheValid() || !tree.IsSiblingCacheValid() ||
      !tree.IsLastDescendantCacheValid()) {
    std::fprintf(stderr, "tables not installed\n");
    std::exit(3);
  }
}

struct Trees {
  CWinForm form;
  std::vector<std::unique_ptr<Tree>> small;
  std::unique_ptr<Tree> large;

  Trees() {
    form.SetCaption(u"tree bench");
    form.CreateForm(0, 0, 340, 260);
    auto make = [&](int items) {
      auto tree = std::make_unique<Tree>();
      tree->Create(&form, 1, 10, 10, 300, 220);
      FillDirectoryTree(*tree, items);
      return tree;
    };
    for (int k = 0; k < kSmallTrees; ++k) small.push_back(make(kSmallItems));
    large = make(kLargeItems);
    for (int i = 0; i < 5; ++i) ProcessUiEvents();
    for (auto& tree : small) InstallTables(*tree);
    InstallTables(*large);
  }
};

Trees& AllTrees() {
  static Trees trees;
  return trees;
}

// Random item, parent, sibling and subtree lookups: kLookupsPerItem for
// each of kLookupItems items.
void Lookups(Tree& tree, unsigned seed) {
  std::mt19937 rng(seed);
  int64_t sum = 0;
  for (int i = 0; i < kLookupItems; ++i) {
    const int32_t item = static_cast<int32_t>(rng() % static_cast<unsigned>(tree.itemCount));
    TreeItemLocation location;
    tree.LocateItem(item, location);
    sum += location.start;
    sum += tree.GetParentItem(item, &location);
    sum += tree.GetNextSibling(item, &location);
    sum += tree.GetPreviousSibling(item, &location);
    sum += tree.GetSubtreeExtent(item, &location, nullptr, false);
  }
  benchmark::DoNotOptimize(sum);
}

// A random cycle through the words of a buffer of `bytes` bytes, each word
// holding the index of the next.
std::vector<uint32_t> RandomChain(size_t bytes) {
  std::vector<uint32_t> next(std::max<size_t>(bytes / sizeof(uint32_t), 2));
  for (size_t i = 0; i < next.size(); ++i) next[i] = static_cast<uint32_t>(i);
  std::mt19937 rng(5);
  // Sattolo's shuffle: one cycle through every word.
  for (size_t i = next.size() - 1; i > 0; --i)
    std::swap(next[i], next[std::uniform_int_distribution<size_t>(0, i - 1)(rng)]);
  return next;
}

// `count` reads along the chain from a random word.
void ChainedReads(const std::vector<uint32_t>& chain, int count, unsigned seed) {
  std::mt19937 rng(seed);
  uint32_t at = static_cast<uint32_t>(rng() % chain.size());
  for (int i = 0; i < count; ++i) at = chain[at];
  benchmark::DoNotOptimize(at);
}

// A repaint after a jump to a random visible row.
void Jump(Tree& tree, unsigned seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 3; ++i) {
    const int32_t row = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(tree.visibleCount));
    tree.Repaint(tree.GetItemOfVisibleRow(row));
  }
}

// Opening and closing the loaded folder of 10 000 children.
void OpenAndClose(Tree& tree) {
  tree.ExpandItem(1, true, false);
  tree.ExpandItem(1, false, false);
}

template <class Work>
PairedRatio Ratio(Work work) {
  Trees& trees = AllTrees();
  return MeasurePairedRatio(
      kRounds, kSmallTrees, [&](int k) { work(*trees.small[static_cast<size_t>(k)]); },
      [&] { work(*trees.large); });
}

void BM_Lookups(benchmark::State& state) {
  Tree& tree = state.range(0) ? *AllTrees().large : *AllTrees().small[0];
  unsigned seed = 1;
  for (auto _ : state) Lookups(tree, seed++);
}
BENCHMARK(BM_Lookups)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterJump(benchmark::State& state) {
  Tree& tree = state.range(0) ? *AllTrees().large : *AllTrees().small[0];
  unsigned seed = 1;
  for (auto _ : state) Jump(tree, seed++);
}
BENCHMARK(BM_RepaintAfterJump)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenAndCloseFolder(benchmark::State& state) {
  Tree& tree = state.range(0) ? *AllTrees().large : *AllTrees().small[0];
  for (auto _ : state) OpenAndClose(tree);
}
BENCHMARK(BM_OpenAndCloseFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!StartWindowedBenchmark(argc, argv)) return 2;
  SetManualUiCalls(true);
  int status = 0;
  if (RunBenchmarks(argc, argv, status)) {
    // The lookups against as many chained reads, round by round (one "small
    // input": the reads).
    Tree& large = *AllTrees().large;
    const std::vector<uint32_t> chain = RandomChain(large.itemBuffer.Size());
    const int lookups = kLookupItems * kLookupsPerItem;
    unsigned seed = 7;
    const PairedRatio perRead = MeasurePairedRatio(
        kRounds, 1, [&](int) { ChainedReads(chain, lookups, seed); },
        [&] { Lookups(large, seed++); });
    std::printf(
        "random lookups in 10^6 items: a lookup = %.2f random reads (median of %d rounds: %d "
        "lookups %.3f ms / %d reads %.3f ms; limit %.1f)\n",
        perRead.ratio, kRounds, lookups, perRead.largeMs, lookups, perRead.smallMs,
        kMaxReadsPerLookup);
    if (perRead.ratio > kMaxReadsPerLookup) status = 2;
    struct Named {
      const char* name;
      PairedRatio ratio;
    } results[] = {
        {"repaint after a jump", Ratio([](Tree& t) { Jump(t, 7); })},
        {"open and close a folder", Ratio([](Tree& t) { OpenAndClose(t); })},
    };
    for (const Named& r : results) {
      std::printf(
          "%s: 10^6 / 10^4 items = %.2f (median of %d rounds: %.3f ms / %.3f ms; limit %.1f)\n",
          r.name, r.ratio.ratio, kRounds, r.ratio.largeMs, r.ratio.smallMs, kMaxRatio);
      if (r.ratio.ratio > kMaxRatio) status = 2;
    }
  }
  return status;
}
