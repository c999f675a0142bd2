#pragma once

#include <string>
#include <vector>

// Starts other programs, always with an argument vector and never through a
// shell. Tests install a recording launcher so that nothing is started.
class IProcessLauncher {
 public:
  virtual ~IProcessLauncher() = default;
  // Starts argv[0] (looked up in PATH unless it holds a "/") and does not wait.
  // False when it could not be started.
  virtual bool Start(const std::vector<std::string>& argv) = 0;
  // Starts it and waits at most timeoutMs for it to end; its exit status, or -1
  // when it could not be started, died of a signal or had to be killed.
  virtual int Run(const std::vector<std::string>& argv, int timeoutMs) = 0;
  // Whether a program of that name is found in PATH.
  virtual bool HasProgram(const std::string& name) = 0;
};

// The launcher in force; the system's own until a test sets another.
IProcessLauncher& ProcessLauncher();
// nullptr restores the system's launcher. The caller keeps ownership.
void SetProcessLauncher(IProcessLauncher* launcher);

// The full path of a program found in PATH, or "" when there is none.
std::string FindProgramInPath(const std::string& name);
