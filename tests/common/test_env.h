#pragma once

#include <string>

// Points every engine's base address at a closed port on 127.0.0.1.
void PointEnginesAtClosedPort();
// Sets LUMITRA_HOME and XDG_CONFIG_HOME to a fresh temporary folder.
void UseTemporaryDataFolder();
// A fresh, empty temporary folder (without trailing slash); removed at exit.
std::string MakeTempDir(const std::string& prefix = "lumitra-test");
// Writes bytes to a file, creating parent folders.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
