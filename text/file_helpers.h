#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/wstring.h"
#include "platform/os/ui_hooks.h"  // IsKeyDown: whether a key is held down now

// The free commands over file names, paths, folders, URLs as paths and the
// shell. Paths are native: "/" separates; no operation normalises a path.

// A text usable as a file name: the nine characters Windows forbids become
// their full-width forms, CR, LF, TAB and NUL go, and the result keeps at most
// 200 code units and 240 UTF-8 bytes, cut at a code-point boundary.
CWString MakeValidFileName(const CWString& text);

// The text cut to at most `maxBytes` UTF-8 bytes, never inside a code point
// (a lone surrogate counts as the three bytes of U+FFFD).
CWString CutToUtf8Bytes(const CWString& text, size_t maxBytes);

// "/" first, then the mount points of the real file systems, sorted, each
// ending in "/".
rg_WenBenShuZuLei ListDrives();

// Fills `result` with folder + "/" + name of the files (or, with subfolders,
// the sub-folders) of one folder that match one of the "|"-separated wildcard
// patterns, each once; returns their number. Hidden entries (leading dot),
// names that are not UTF-8 and symbolic links to folders are left out; files
// are regular files. Sorted by name (ASCII case folded) within each pattern.
int32_t ListFolderEntries(const CWString& folder, const CWString& patterns,
                          rg_WenBenShuZuLei& result, bool subfolders);

// The path without one trailing "/"; "/" itself stays.
CWString StripTrailingBackslash(const CWString& path);

// Whether the folder holds a sub-folder that is not hidden.
bool HasSubfolder(const CWString& folder);

// Returns when the flag is true or the time-out has run out, handling the UI
// thread's events between 10 ms sleeps. Only the sleeps count toward the
// time-out; 0 or less returns at once.
void WaitForFlag(const std::atomic<bool>& flag, int64_t timeoutMs);

// Opens a file, folder or URL with its program (xdg-open); true when the
// opener was started. Desktop openers take no parameters; they are ignored.
bool ShellOpen(const CWString& target, const CWString& parameters = CWString());

// Stores the byte at the index; an index outside the buffer changes nothing.
void SetBufferByte(CByteBuffer& buffer, int64_t index, uint8_t value);

// The absolute URL of a link found on the page at `base`.
CWString MakeAbsoluteUrl(const CWString& base, const CWString& link);

// The host part of a URL, with the scheme and "://" in front when asked.
CWString UrlHostPart(const CWString& url, bool withScheme);

// Everything before the last "/", without it; "" when there is none. `slash`
// chose between "/" and "\" on Windows; both mean "/" here.
CWString DirectoryPart(const CWString& path, bool slash = false);

// Everything after the last "/"; the whole path when there is none.
CWString FileNamePart(const CWString& path);

// The file name cut before its last ".".
CWString FileNameWithoutExtension(const CWString& path);

// The file name's text after its last ".", without the dot; "" without one.
CWString FileExtension(const CWString& path);

// Shows the file selected in the file manager, or opens its folder when no
// file manager answers; true when either was started.
bool ShowInExplorer(const CWString& path);
