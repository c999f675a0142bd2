#pragma once

#include "base/wstring.h"

// Moves a file or folder (a symbolic link itself, not what it points to) into
// the freedesktop trash: the home trash ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash) when it lies on the same file system, else the
// .Trash-$uid folder at the top of its own file system. Writes the
// .trashinfo record first, so the file manager can put it back. False when
// the path is missing or could not be moved; nothing is left half done.
bool MoveToTrash(const CWString& path);
