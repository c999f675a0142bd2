// How the tree box's work grows with the tree, its index tables installed:
// a directory-like tree of 10^6 items against 100 trees of 10^4 items (the
// paired ratio of paired_ratio.h). Each tree also holds one loaded, closed
// folder of 10 000 children, so opening and closing it is the same work in
// both. Each ratio must stay at most 2.
//   bench_tree_box [--skip_ratio] [benchmark options]

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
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

// Random item, parent, sibling and subtree lookups.
void Lookups(Tree& tree, unsigned seed) {
  std::mt19937 rng(seed);
  int64_t sum = 0;
  for (int i = 0; i < 2000; ++i) {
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
    struct Named {
      const char* name;
      PairedRatio ratio;
    } results[] = {
        {"random lookups", Ratio([](Tree& t) { Lookups(t, 7); })},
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
