#pragma once

#include <functional>
#include <string>

#include "base/wstring.h"

// The data folder ("beside the program"): $LUMITRA_HOME, else
// $XDG_CONFIG_HOME/lumitra, else ~/.config/lumitra, where ~ is $HOME or, when
// that is unset, the user's home folder in the password database. It is read
// anew on every call (tests point it elsewhere) and created with mode 0700
// when missing.
//
// The folder holds the user's settings and protected keys, so it must be the
// user's own: a folder that belongs to another user or that others may write
// to (group or world), and a key file in it that is not the user's own
// regular file of mode 0600, make the folder refused. A refused folder is
// never used: DataFolder runs the refusal action, and returns "" should that
// action return.

// The folder with a trailing "/"; "" when it is refused.
CWString DataFolder();

// A file of the data folder; "" when the folder is refused (reading "" finds
// nothing and writing it fails).
CWString DataFilePath(const CWString& name);

// Why the data folder in force cannot be used, "" when it can. Creates it
// when it is missing; runs no action.
CWString DataFolderRefusal();

// Why the folder `dir` (which must exist) cannot be the data folder, "" when
// it can.
CWString RefusalOfDataFolder(const std::string& dir);

// The folder the environment names, without a trailing "/" and without
// looking at the disk; "" when there is no home folder at all.
std::string ConfiguredDataFolder();

// What happens when the data folder is refused. The default writes the reason
// to standard error and ends the process with exit code 1; the window layer
// also shows it in a message box, tests record it. An empty action restores
// the default.
using DataFolderRefusalAction = std::function<void(const CWString& reason)>;
void SetDataFolderRefusalAction(DataFolderRefusalAction action);
// The default action, for an action that adds to it: the reason on standard
// error, then the end of the process (exit code 1) without the handlers at
// exit, none of which may write a file now.
[[noreturn]] void EndForRefusedDataFolder(const CWString& reason);

// The program's first step, before it reads or writes any file: true when the
// data folder can be used, otherwise the refusal action runs and the result
// is false.
bool RequireUsableDataFolder();
