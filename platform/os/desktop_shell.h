#pragma once

#include <string>

#include "base/wstring.h"

// The desktop's ways of opening things, through the process launcher.

// Opens a file, folder or URL with its program: `xdg-open target`.
bool OpenWithDesktop(const CWString& target);

// Asks the file manager to show the file selected (FileManager1 ShowItems over
// D-Bus, through gdbus or dbus-send); when no file manager answers, opens the
// folder that holds it. The call waits for the file manager's answer on a
// thread of its own and returns at once: true when it is under way (false
// for an empty path).
bool ShowItemInFileManager(const CWString& path);

// Waits until every file-manager call under way has ended (at most the
// file manager's time-out).
void WaitForFileManagerCalls();

// A "file://" URI for a path, made absolute against the working folder; every
// byte but the unreserved ones and "/" percent-encoded.
std::string FileUriFromPath(const CWString& path);
