#pragma once

#include <functional>
#include <string_view>

#include "base/wstring.h"

// The well-known folders and the drive facts the folder tree shows.

// The folders by their old numbers: 1 Documents and 3 Desktop from the XDG
// user dirs ($XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Documents and
// $HOME/Desktop); 2 favourites (none here); 4 fonts ($XDG_DATA_HOME/fonts);
// 5 and 6 the menus ($XDG_DATA_HOME/applications); 7 start-up
// ($XDG_CONFIG_HOME/autostart); 8 application data ($XDG_DATA_HOME); 9 the
// system's root "/"; 10 "/usr/bin"; 11 the temporary folder ($TMPDIR, else
// /tmp). A folder is never created: one that is missing, not absolute or not
// a folder gives "". Every other path ends with "/".
CWString GetSpecialFolder(int number);

// The value of one XDG_*_DIR line of a user-dirs.dirs text ("$HOME/" at its
// start stands for `home`); "" when the name is not set there.
CWString UserDirFrom(std::string_view userDirsText, std::string_view name, const CWString& home);

// Whether the drive at this root can be read now (statvfs answers).
bool IsDriveReady(const CWString& root);

// Sets the file-system label of the drive mounted at `root` through udisks2
// (Filesystem.SetLabel by gdbus, never asking the user for a password).
// False when the drive is not known to udisks or the call is refused.
bool SetDriveLabel(const CWString& root, const CWString& label);
// The same for a given mountinfo text (tests install a recording launcher).
bool SetDriveLabelFrom(const CWString& root, const CWString& label, std::string_view mountinfo);

// Replaces what SetDriveLabel does (tests); an empty function restores it.
using DriveLabelSetter = std::function<bool(const CWString& root, const CWString& label)>;
void SetDriveLabelSetter(DriveLabelSetter setter);

// The udisks2 object path of a block device ("/dev/sda1" gives
// ".../block_devices/sda1"; other characters as "_" and two hex digits).
std::string UdisksObjectPath(const std::string& device);
// A GVariant text literal of a string ('...' with ' and \ escaped).
std::string GVariantStringLiteral(const std::string& utf8);
