/*
 * Carries function calls from other threads to the UI thread through one queue guarded by g_mutex.
 * Adding a call posts a wake event to the dispatcher object, which drains the queue on the UI
 * thread; blocking callers sleep on g_done until their own call is done or cancelled. Quitting
 * cancels what is still queued and refuses new calls. The event-processing functions at the end
 * also carry out deferred deletions, once no handler is running.
 */
#include "platform/ui/ui_thread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include "platform/ui/host_widgets.h"

namespace {

enum class CallState { kQueued, kRunning, kDone, kCancelled };

// Shared by the queue and a blocking caller; state and error change under g_mutex. The borrowed
// pointer stays valid because its caller waits until the call has run or been cancelled.
struct CUiCall {
  std::function<void()> owned;                      // posted calls own their function
  const std::function<void()>* borrowed = nullptr;  // blocking calls borrow it
  CallState state = CallState::kQueued;
  std::exception_ptr error;
};

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 811);

std::mutex g_mutex;
std::condition_variable g_done;
std::deque<std::shared_ptr<CUiCall>> g_queue;
// True while a wake event is on its way, so a burst of calls posts one event.
bool g_wakePosted = false;
std::atomic<bool> g_quitting{false};
std::atomic<bool> g_manual{false};
QObject* g_dispatcher = nullptr;

class CUiCallDispatcher : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    {
      std::lock_guard<std::mutex> g(g_mutex);
      // Cleared before draining, so a call added as the drain ends posts a fresh wake. Clearing it
      // afterwards could leave that call stranded.
      g_wakePosted = false;
    }
    if (!g_manual.load()) RunPendingUiCalls();
    return true;
  }
};

// Under g_mutex.
void WakeLocked() {
  if (g_manual.load() || g_wakePosted || !g_dispatcher) return;
  g_wakePosted = true;
  QCoreApplication::postEvent(g_dispatcher, new QEvent(kWakeEvent));
}

// The caller holds g_mutex.
void Enqueue(const std::shared_ptr<CUiCall>& call) {
  g_queue.push_back(call);
  WakeLocked();
}

}  // namespace

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void InstallUiCallDispatcher() {
  std::lock_guard<std::mutex> g(g_mutex);
  if (g_dispatcher || !QCoreApplication::instance()) return;
  g_dispatcher = new CUiCallDispatcher(QCoreApplication::instance());
  // Calls posted before the dispatcher existed could not wake anything, so they are woken now.
  if (!g_queue.empty()) WakeLocked();
}

// An exception from fn reaches the caller on either path: directly on the UI thread, rethrown
// after the wait on another.
bool RunOnUiThreadBlocking(const std::function<void()>& fn) {
  if (g_quitting.load()) return false;
  if (IsUiThread()) {
    fn();
    return true;
  }
  auto call = std::make_shared<CUiCall>();
  call->borrowed = &fn;
  std::unique_lock<std::mutex> lock(g_mutex);
  // Checked again under the lock that BeginQuitting takes, so a call is either refused here or
  // already queued for it to cancel.
  if (g_quitting.load() || !g_dispatcher) return false;
  Enqueue(call);
  g_done.wait(lock, [&] {
    return call->state == CallState::kDone || call->state == CallState::kCancelled;
  });
  if (call->error) std::rethrow_exception(call->error);
  return call->state == CallState::kDone;
}

void PostToUiThread(std::function<void()> fn) {
  auto call = std::make_shared<CUiCall>();
  call->owned = std::move(fn);
  std::lock_guard<std::mutex> g(g_mutex);
  if (g_quitting.load()) return;
  Enqueue(call);
}

// The delay counts from when the posted call runs, not from this call. Quitting is checked both
// when the timer starts and when it fires.
void PostToUiThreadAfter(int ms, std::function<void()> fn) {
  if (ms <= 0) return PostToUiThread(std::move(fn));
  // The timer is started on the UI thread, whose event loop runs it.
  PostToUiThread([ms, fn = std::move(fn)]() mutable {
    if (!g_dispatcher || g_quitting.load()) return;
    QTimer::singleShot(ms, Qt::PreciseTimer, g_dispatcher, [fn = std::move(fn)] {
      if (!g_quitting.load()) fn();
    });
  });
}

// Calls run in queue order with g_mutex released, so a call may queue others, and those run in
// this same loop. One that throws still counts and does not stop the rest.
int RunPendingUiCalls() {
  if (!IsUiThread()) return 0;
  int ran = 0;
  for (;;) {
    std::shared_ptr<CUiCall> call;
    {
      std::lock_guard<std::mutex> g(g_mutex);
      if (g_queue.empty()) break;
      call = g_queue.front();
      g_queue.pop_front();
      call->state = CallState::kRunning;
    }
    std::exception_ptr error;
    try {
      CDispatchGuard guard;
      if (call->borrowed) {
        (*call->borrowed)();
      } else if (call->owned) {
        call->owned();
      }
    } catch (...) {
      error = std::current_exception();
    }
    ++ran;
    {
      std::lock_guard<std::mutex> g(g_mutex);
      // State and error are set under one lock, so a waiter that sees kDone also sees the error.
      call->state = CallState::kDone;
      // A posted call has nobody to report to.
      if (call->borrowed) call->error = error;
    }
    g_done.notify_all();
  }
  return ran;
}

size_t PendingUiCallCount() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_queue.size();
}

void SetManualUiCalls(bool manual) {
  std::lock_guard<std::mutex> g(g_mutex);
  // Stored before waking, because WakeLocked does nothing while manual mode is on.
  g_manual.store(manual);
  if (!manual && !g_queue.empty()) WakeLocked();
}

void ProcessUiEvents() {
  if (!IsUiThread()) return;
  // Qt's processEvents does not itself carry out deleteLater requests, hence the separate step
  // below.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Windows destroyed inside handlers go once no handler runs any more.
  if (DispatchDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// May return well before ms: with 50 ms allowed and an event after 10, it returns once that event
// is handled.
void ProcessUiEventsOrWait(int ms) {
  if (!IsUiThread()) return;
  // A single-shot timer bounds the wait: with nothing pending the loop sleeps
  // until an event arrives or the timer fires, instead of spinning.
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms > 0 ? ms : 0);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  timer.stop();
  if (DispatchDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool IsQuitting() { return g_quitting.load(); }

// A call already running has left the queue, so it finishes and its waiter still gets true;
// waiters of queued calls get false.
void BeginQuitting() {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    g_quitting.store(true);
    for (auto& c : g_queue) c->state = CallState::kCancelled;
    g_queue.clear();
  }
  g_done.notify_all();
}

// Calls dropped by BeginQuitting do not come back.
void ResetQuittingForTests() { g_quitting.store(false); }
