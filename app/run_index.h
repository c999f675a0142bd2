#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "base/wstring.h"

// What a batch run keeps beside its lists of sources and outputs, so that no
// step of one file reads every entry: which files hold a path, and the locks
// that keep two writes of one output path apart.

// The files that hold a path: as their source, as their written output, or
// as the output they are writing. The sources and outputs themselves stay
// in the run's lists, which the index is given to tell paths of the same
// hash apart; it follows the lists as they grow.
class CRunPathIndex {
 public:
  // Forgets the run's files. The outputs being written stay: a write that
  // began in an earlier run may still be going on.
  void Clear();
  // Makes room for the paths of `files` files at once: the index grows by
  // doubling, before an append rather than in the middle of one.
  void Reserve(int32_t files);
  // File `file` (the next one) has the source `source`.
  void AddSource(int32_t file, const CWString& source);
  // The written output of `file` changes from `before` to `after`.
  void ChangeOutput(int32_t file, const CWString& before, const CWString& after);
  // `path` is being written for `file` from BeginWrite until EndWrite.
  void BeginWrite(int32_t file, const CWString& path);
  void EndWrite(int32_t file, const CWString& path);
  // True when a file other than `file` holds the path: as its source or
  // written output in the lists, or as the output it is writing.
  bool HeldByOther(const CWString& path, int32_t file, const rg_WenBenShuZuLei& sources,
                   const rg_WenBenShuZuLei& outputs);

 private:
  void Add(const CWString& path, int32_t file);
  void Remove(const CWString& path, int32_t file);
  // Indexes lists that grew or were replaced without it.
  void Follow(const rg_WenBenShuZuLei& sources, const rg_WenBenShuZuLei& outputs);

  // File indexes by the hash of their source and output paths.
  std::unordered_map<size_t, std::vector<int32_t>> filesByHash_;
  int32_t sources_ = 0;
  std::vector<std::pair<int32_t, CWString>> writing_;
};

// Keeps the writes of one path apart: Lock waits while another thread
// holds the path. Safe on any thread.
class COutputPathLocks {
 public:
  void Lock(const CWString& path);
  void Unlock(const CWString& path);

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::unordered_set<CWString> held_;
};

class COutputPathHold {
 public:
  COutputPathHold(COutputPathLocks& locks, CWString path) : locks_(locks), path_(std::move(path)) {
    locks_.Lock(path_);
  }
  ~COutputPathHold() { locks_.Unlock(path_); }
  COutputPathHold(const COutputPathHold&) = delete;
  COutputPathHold& operator=(const COutputPathHold&) = delete;

 private:
  COutputPathLocks& locks_;
  CWString path_;
};
