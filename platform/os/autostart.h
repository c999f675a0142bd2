#pragma once

#include <string>

#include "base/wstring.h"

// The start-at-login entry: an XDG autostart desktop entry,
// $XDG_CONFIG_HOME/autostart/lumitra.desktop (~/.config when the variable is
// unset or empty), that starts the program with the argument "jhrw".
//
// Rules:
// - Exec has /bin/sh run the program path with "jhrw", every argument
//   quoted by the desktop-entry rules, so that any path (blanks, quotes,
//   "\", "$", "`", "%", "=", line breaks) starts the same program, also
//   for loaders that look for the unexpanded first word of Exec.
// - The entry is written whole under a temporary name in its folder and
//   renamed into place; a failed write leaves any old entry as it was.
// - Removing an entry that is not there counts as done.
// - On failure `error` (when given) says why, in the system's words.

// The entry's file.
std::string AutostartEntryPath();

// One argument of an Exec value, quoted and escaped as the entry's file
// holds it: inside double quotes '"', '`', '$' and '\' take a backslash,
// then the string-value escapes apply ('\' doubled, line breaks and tabs
// as \n, \r, \t), and '%' is doubled.
std::string QuoteExecArgument(const CWString& argument);

// The whole entry for a program file and a display name.
std::string AutostartEntryText(const CWString& programPath, const CWString& name);

bool WriteAutostartEntry(const CWString& programPath, const CWString& name,
                         std::string* error = nullptr);
bool RemoveAutostartEntry(std::string* error = nullptr);
