// How going to a folder grows with the size of its level: a fresh tree loads
// a drive of 20 000 sub-folders and goes to its last one, against the same
// with 2 000. Loading is linear, and so must locating be (one pass over the
// level, not a sibling search per child while the index tables are stale):
// the ratio must stay at most 12.
//   bench_directory_tree [--skip_ratio] [benchmark options]

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/gui_start.h"
#include "bench/paired_ratio.h"
#include "components/directory_tree.h"
#include "platform/ui/application.h"
#include "platform/ui/win_form.h"

namespace {

constexpr int kRounds = 5;
constexpr int kSmall = 2000;
constexpr int kLarge = 20000;
constexpr double kMaxRatio = 12.0;

std::string MakeLevel(const std::string& base, const char* name, int folders) {
  const std::string dir = base + "/" + name;
  mkdir(dir.c_str(), 0700);
  char child[32];
  for (int i = 0; i < folders; ++i) {
    std::snprintf(child, sizeof child, "/d%05d", i);
    mkdir((dir + child).c_str(), 0700);
  }
  return dir;
}

struct Setup {
  std::string base, small, large;
  CWinForm form;

  Setup() {
    char pattern[] = "/tmp/lumitra-bench-dirtree-XXXXXX";
    base = mkdtemp(pattern);
    setenv("LUMITRA_HOME", base.c_str(), 1);
    small = MakeLevel(base, "small", kSmall);
    large = MakeLevel(base, "large", kLarge);
    DirectoryTreeDrives drives;
    const std::string s = small + "/", l = large + "/";
    drives.listRoots = [s, l] {
      rg_WenBenShuZuLei roots;
      roots.Add(CWString::FromUtf8(s));
      roots.Add(CWString::FromUtf8(l));
      return roots;
    };
    drives.label = [](const CWString&) { return CWString(u"盘"); };
    drives.ready = [](const CWString&) { return true; };
    SetDirectoryTreeDrives(drives);
    form.SetCaption(u"directory tree bench");
    form.CreateForm(0, 0, 400, 520);
  }
  ~Setup() {
    SetDirectoryTreeDrives({});
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// A fresh tree that goes to the last folder of a level.
void GoToLast(const std::string& level, int folders) {
  rg_CorvaneMuLuShuKuang1 tree;
  tree.Create(&TheSetup().form, 1, 0, 0, 380, 500);
  tree.EnsureRootsFilled();
  char child[32];
  std::snprintf(child, sizeof child, "/d%05d", folders - 1);
  tree.GoToPath(CWString::FromUtf8(level + child));
  if (tree.GetSelectedPath() != CWString::FromUtf8(level + child + "/")) {
    std::fprintf(stderr, "the last folder was not found\n");
    std::exit(3);
  }
}

void BM_GoToLastFolder(benchmark::State& state) {
  const bool large = state.range(0) != 0;
  for (auto _ : state)
    GoToLast(large ? TheSetup().large : TheSetup().small, large ? kLarge : kSmall);
}
BENCHMARK(BM_GoToLastFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!StartWindowedBenchmark(argc, argv)) return 2;
  int status = 0;
  if (RunBenchmarks(argc, argv, status)) {
    const PairedRatio r = MeasurePairedRatio(
        kRounds, 1, [](int) { GoToLast(TheSetup().small, kSmall); },
        [] { GoToLast(TheSetup().large, kLarge); });
    std::printf(
        "go to the last of 20 000 / 2 000 folders = %.2f (median of %d rounds: %.1f ms / "
        "%.1f ms; limit %.1f)\n",
        r.ratio, kRounds, r.largeMs, r.smallMs, kMaxRatio);
    if (r.ratio > kMaxRatio) status = 2;
  }
  return status;
}
