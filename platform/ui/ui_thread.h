#pragma once

#include <cstddef>
#include <functional>

// The UI thread: the thread that made the application object and runs the
// event loop. Controls are changed there only; other threads hand their
// changes over.

bool IsUiThread();

// Runs `fn` on the UI thread and waits until it has run. On the UI thread it
// runs at once. Returns false without running it once the program is
// quitting (a call already queued is dropped and its waiter released), so
// no worker hangs at shutdown; also false when there is no UI thread.
bool RunOnUiThreadBlocking(const std::function<void()>& fn);

// Queues `fn` for the UI thread without waiting; dropped once quitting.
void PostToUiThread(std::function<void()> fn);
// The same, run once at least `ms` milliseconds have passed.
void PostToUiThreadAfter(int ms, std::function<void()> fn);

// Runs the queued calls now (UI thread only); returns how many ran.
int RunPendingUiCalls();
size_t PendingUiCallCount();

// With manual calls on, queued calls run only through RunPendingUiCalls,
// so that a test decides when they run.
void SetManualUiCalls(bool manual);

// Processes the UI thread's pending events (DoEvents); nothing on other
// threads.
void ProcessUiEvents();
// The same, but when no event is pending it waits up to `ms` milliseconds
// for one first: for loops that poll other threads without spinning.
void ProcessUiEventsOrWait(int ms);

// The quit request: set once the program is closing.
bool IsQuitting();
void BeginQuitting();
// Clears the quit request (tests only).
void ResetQuittingForTests();

// Makes the object that receives the wake-ups for queued calls (called once
// by the application object on the UI thread).
void InstallUiCallDispatcher();
