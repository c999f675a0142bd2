#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"

// Lists the files of a folder tree that match g_FileFilter and hands them to
// its owner one folder at a time, depth first and pre-order, through its
// folder event. Sub-folders whose names contain an excluded word are skipped
// with their trees; folders reached through symbolic links are never entered,
// so a link loop cannot hold a walk. Once stopFlag is set every walk returns
// 0 before its next folder, until the owner clears it.
class rg_CorvaneBianLiZiMuLuLei : public CObjectOf<rg_CorvaneBianLiZiMuLuLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneBianLiZiMuLuLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneBianLiZiMuLuLei;
    return std::make_tuple(fields::Deep(&T::stopFlag), fields::Skip(&T::folderEvent));
  }

  // (receiver, walker, user value, full paths of the files found, the folder
  // without its trailing "/"; "" for the files given to WalkLists).
  using FolderEvent =
      CEventHandlerSlot<void(const rg_WenBenShuZuLei& files, const CWString& folder)>;

  // Walks the folder and, when `recurse` is nonzero, its sub-folders. The
  // excluded words are separated by "|" and compared without ASCII case; ""
  // excludes nothing. 1 when the walk finished, 0 when it stopped.
  int32_t WalkFolder(const CWString& folder, int32_t recurse, const CWString& excludedWords);
  // Raises the folder event once for the given files (when there are any),
  // then walks each folder, recursing when TranslationSettings asks for it.
  // 1 when finished, 0 when a folder walk stopped.
  int32_t WalkLists(const rg_WenBenShuZuLei& files, const rg_WenBenShuZuLei& folders,
                    const CWString& excludedWords);

  // Atomic access to stopFlag, for owners on any thread.
  void SetStopFlag(int32_t value);
  int32_t StopFlag() const;

  int32_t stopFlag = 0;
  FolderEvent folderEvent;
};
