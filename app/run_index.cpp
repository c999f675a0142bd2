#include "app/run_index.h"

#include <algorithm>
#include <functional>

#include "base/background_release.h"

namespace {

size_t HashOf(const CWString& path) { return std::hash<CWString>()(path); }

}  // namespace

void CRunPathIndex::Clear() {
  ClearFreeingInBackground(filesByHash_);
  sources_ = 0;
}

void CRunPathIndex::Add(const CWString& path, int32_t file) {
  if (!path.IsEmpty()) filesByHash_[HashOf(path)].push_back(file);
}

void CRunPathIndex::Remove(const CWString& path, int32_t file) {
  if (path.IsEmpty()) return;
  const auto bucket = filesByHash_.find(HashOf(path));
  if (bucket == filesByHash_.end()) return;
  std::vector<int32_t>& files = bucket->second;
  const auto at = std::find(files.begin(), files.end(), file);
  if (at != files.end()) files.erase(at);
  if (files.empty()) filesByHash_.erase(bucket);
}

void CRunPathIndex::Reserve(int32_t files) {
  // A source and an output each.
  const size_t wanted = 2 * static_cast<size_t>(std::max(files, 0));
  if (wanted <= filesByHash_.bucket_count() * filesByHash_.max_load_factor()) return;
  filesByHash_.reserve(std::max(wanted, 2 * filesByHash_.size()));
}

void CRunPathIndex::AddSource(int32_t file, const CWString& source) {
  if (file != sources_) return;  // out of step: Follow indexes the lists again
  Add(source, file);
  ++sources_;
}

void CRunPathIndex::ChangeOutput(int32_t file, const CWString& before, const CWString& after) {
  if (before == after) return;
  Remove(before, file);
  Add(after, file);
}

void CRunPathIndex::BeginWrite(int32_t file, const CWString& path) {
  writing_.emplace_back(file, path);
}

void CRunPathIndex::EndWrite(int32_t file, const CWString& path) {
  const auto at = std::find(writing_.begin(), writing_.end(), std::make_pair(file, path));
  if (at != writing_.end()) writing_.erase(at);
}

void CRunPathIndex::Follow(const rg_WenBenShuZuLei& sources, const rg_WenBenShuZuLei& outputs) {
  if (sources_ == sources.GetCount()) return;
  filesByHash_.clear();
  sources_ = sources.GetCount();
  for (int32_t i = 0; i < sources_; ++i) {
    Add(sources[i], i);
    if (i < outputs.GetCount()) Add(outputs[i], i);
  }
}

bool CRunPathIndex::HeldByOther(const CWString& path, int32_t file,
                                const rg_WenBenShuZuLei& sources,
                                const rg_WenBenShuZuLei& outputs) {
  for (const auto& [writer, written] : writing_)
    if (writer != file && written == path) return true;
  Follow(sources, outputs);
  const auto bucket = filesByHash_.find(HashOf(path));
  if (bucket == filesByHash_.end()) return false;
  for (const int32_t i : bucket->second) {
    if (i == file) continue;
    if ((i < sources.GetCount() && sources[i] == path) ||
        (i < outputs.GetCount() && outputs[i] == path))
      return true;
  }
  return false;
}

void COutputPathLocks::Lock(const CWString& path) {
  std::unique_lock<std::mutex> hold(mutex_);
  freed_.wait(hold, [&] { return held_.count(path) == 0; });
  held_.insert(path);
}

void COutputPathLocks::Unlock(const CWString& path) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    held_.erase(path);
  }
  freed_.notify_all();
}
