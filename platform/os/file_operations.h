#pragma once

#include <cstdint>

#include "base/wstring.h"

// File and folder operations that never replace what is already there.
// Every path must be absolute: a relative or empty one (a group's caption,
// say) never resolves against the working folder and fails. Paths are
// passed as they stand; nothing is normalised.

// Whether a file or folder exists at the path (links followed).
bool PathExists(const CWString& path);
// Whether the path names an existing folder (links followed).
bool IsFolder(const CWString& path);
// Whether the path itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const CWString& path);
// The size in bytes of what the path names (links followed); -1 when it
// cannot be told.
int64_t FileSize(const CWString& path);

// Creates the folder with every missing parent. True when it exists as a
// folder afterwards (an existing one counts).
bool CreateDirectoryTree(const CWString& path);

// Creates one folder in an existing one; false when anything is there
// already.
bool CreateFolder(const CWString& path);

// Renames a file or folder; fails, replacing nothing, when the target exists
// (also when it appears meanwhile) or lies on another file system.
bool RenameNoReplace(const CWString& from, const CWString& to);

// Copies a regular file to a target that must not exist: written to a
// temporary name beside the target, flushed, then renamed into place without
// replacing. On failure no target and no temporary file are left.
bool CopyFileNoReplace(const CWString& from, const CWString& to);

// Moves a file or folder to a target that must not exist: a rename, or for a
// regular file on another file system a copy and then the source's deletion.
// When the source cannot be deleted the copy is removed again and the move
// fails: the file is never in both places, nor in neither.
bool MoveNoReplace(const CWString& from, const CWString& to);

// Deletes a file or a symbolic link (never a folder).
bool DeleteFilePath(const CWString& path);
