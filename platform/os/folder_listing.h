#pragma once

#include <string_view>
#include <vector>

#include "base/wstring.h"

// kFoldersAndLinks: folders, and symbolic links that lead to a folder.
enum class FolderEntryKind { kFiles, kFolders, kFoldersAndLinks };

// The names in one folder that match a wildcard pattern (see wildcard.h),
// sorted by name with ASCII case folded. Files are regular files, also behind
// a symbolic link; folders are real folders, never symbolic links to them
// (but with kFoldersAndLinks). Hidden names (a leading dot), "." and "..",
// and names that are not valid UTF-8 are never listed. An unreadable folder
// lists nothing.
std::vector<CWString> ListFolder(const CWString& folder, std::u16string_view pattern,
                                 FolderEntryKind kind);

// Whether the folder holds at least one folder ListFolder would list with
// that kind, and, with `accept`, one whose name it accepts.
bool FolderHasSubfolder(const CWString& folder, FolderEntryKind kind = FolderEntryKind::kFolders,
                        bool (*accept)(const CWString& name) = nullptr);

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
