#pragma once

#include <functional>

// Ends the process at once with exit code 0, running no destructor: the
// close during a run, after the settings were saved. Tests put their own
// function in place (an empty one restores the real end).
using EndProcessFunction = std::function<void()>;
void SetEndProcessFunction(EndProcessFunction end);
void EndProcessNow();
