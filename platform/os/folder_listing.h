#pragma once

#include <string_view>
#include <vector>

#include "base/wstring.h"

enum class FolderEntryKind { kFiles, kFolders };

// The names in one folder that match a wildcard pattern (see wildcard.h),
// sorted by name with ASCII case folded. Files are regular files, also behind
// a symbolic link; folders are real folders, never symbolic links to them.
// Hidden names (a leading dot), "." and "..", and names that are not valid
// UTF-8 are never listed. An unreadable folder lists nothing.
std::vector<CWString> ListFolder(const CWString& folder, std::u16string_view pattern,
                                 FolderEntryKind kind);

// Whether the folder holds at least one folder ListFolder would list.
bool FolderHasSubfolder(const CWString& folder);

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
