/*
 * Exercises a thread pool with real worker threads: sizing, queue order, shutdown, failing
 * handlers and the standard object operations. A test binds `OnTask` to a pool through `Bind`,
 * queues tasks, and lets `Resize` start workers, which call `OnTask` with a `Probe` as the user
 * value. The probe records what ran and can hold tasks back until `Release`, which makes states
 * such as "three busy, seven queued" stand still while they are checked. Handler progress is
 * awaited on the probe's condition variable, the pool's own counters by polling with `WaitUntil`.
 */
#include "services/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "base/data_stream.h"
#include "platform/os/system.h"

namespace {

using Pool = rg_CorvaneXianChengChiLei;

// Guards against a hang only; no test depends on how fast the pool is.
constexpr auto kHangGuard = std::chrono::seconds(30);

// Polls once per millisecond, for conditions such as the pool's counters that signal no condition
// variable of the test. Returns false after 30 seconds, so a stuck pool fails an assertion instead
// of hanging the run.
bool WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    SleepMs(1);
  }
  return true;
}

class Receiver : public CObjectOf<Receiver> {
 public:
  static constexpr const char* kClassName = "test::Receiver";
  static constexpr auto Fields() { return std::make_tuple(); }
  const CObjectPointer& Pointer() const { return self_.Pointer(); }

 private:
  // Gives the pool a pointer that notices this object's end; a task whose receiver has been
  // destroyed is consumed without a call.
  CSelfPointer self_{this};
};

struct Task {
  intptr_t first, second, third;
  CWString text1, text2, text3;
};

// What the handler does and sees; shared by the workers.
struct Probe {
  // Guards the counters, `started` and `released` while workers run. Some tests read them without
  // it once the awaited number of tasks has finished, when no handler changes them any more.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Task> started;
  int running = 0;
  int maxRunning = 0;
  int finished = 0;
  // Tasks whose first integer is below this wait until `released`.
  intptr_t holdBelow = 0;
  bool released = false;
  // Called by `OnTask` after the hold and before the task counts as finished, with `mutex`
  // released, so it may queue further tasks or throw.
  std::function<void(Pool*, const Task&)> extra;

  // Evaluates `pred` with `mutex` held, so a predicate reads the fields directly and must not lock
  // the mutex itself. The result is the predicate's last value, false if 30 seconds pass first.
  bool WaitFor(const std::function<bool()>& pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kHangGuard, pred);
  }
  void Release() {
    std::lock_guard<std::mutex> g(mutex);
    released = true;
    changed.notify_all();
  }
};

// Records the task and raises `running` in one locked step, then waits if the task is held, runs
// `extra`, and finally lowers `running` and raises `finished`. Waiting on `changed` gives the
// mutex up, so other workers can enter while one is held. If `extra` throws, the last step is
// skipped: the task stays in `started` and in `running` but never reaches `finished`.
int32_t OnTask(CBaseObject*, CBaseObject* sender, intptr_t user, intptr_t first, intptr_t second,
               intptr_t third, const CWString& t1, const CWString& t2, const CWString& t3) {
  auto* probe = reinterpret_cast<Probe*>(user);
  Task task{first, second, third, t1, t2, t3};
  {
    std::unique_lock<std::mutex> lock(probe->mutex);
    probe->started.push_back(task);
    probe->maxRunning = std::max(probe->maxRunning, ++probe->running);
    probe->changed.notify_all();
    if (first < probe->holdBelow) {
      probe->changed.wait_for(lock, kHangGuard, [&] { return probe->released; });
    }
  }
  if (probe->extra) probe->extra(static_cast<Pool*>(sender), task);
  std::lock_guard<std::mutex> g(probe->mutex);
  --probe->running;
  ++probe->finished;
  probe->changed.notify_all();
  return 0;
}

// The probe travels as a plain integer and is not kept alive by the binding, so it must outlive
// the handler calls. Declaring the pool after the probe ensures this, since the pool is then
// destroyed first and waits for its workers.
void Bind(Pool& pool, Receiver& receiver, Probe& probe) {
  pool.taskEvent.Set(&OnTask, receiver.Pointer(), reinterpret_cast<intptr_t>(&probe));
}

void AddNumbered(Pool& pool, int n) {
  for (int i = 0; i < n; ++i) pool.AddTask(i, 0, 0, CWString(), CWString(), CWString());
}

}  // namespace

TEST(ThreadPoolThreadsTest, RunsEveryTaskWithAtMostMaxThreadsAtOnce) {
  Receiver receiver;
  Probe probe;
  probe.holdBelow = 3;  // the first three wait until all three run together
  Pool pool;
  Bind(pool, receiver, probe);
  AddNumbered(pool, 10);
  EXPECT_EQ(pool.Resize(3), 3);
  EXPECT_EQ(pool.ThreadCount(), 3);

  // Tasks 0, 1 and 2 are held, one per worker, so the counts below cannot move: 3 busy plus 7
  // queued make 10.
  ASSERT_TRUE(probe.WaitFor([&] { return probe.running == 3; }));
  EXPECT_EQ(pool.BusyCount(), 3);
  EXPECT_EQ(pool.QueueLength(), 7);
  EXPECT_EQ(pool.QueuedPlusBusy(), 10);
  probe.Release();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.finished == 10; }));

  EXPECT_EQ(probe.maxRunning, 3);
  std::vector<bool> seen(10, false);
  // Marks each task number, so that together with the size check a lost task cannot be hidden by
  // one that ran twice.
  for (const Task& t : probe.started) seen[static_cast<size_t>(t.first)] = true;
  EXPECT_EQ(probe.started.size(), 10u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 10);
  // The handler raises `finished` before it returns to the worker, which lowers the busy count
  // only afterwards, so the count may lag and has to be polled.
  ASSERT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0; }));
  EXPECT_EQ(pool.QueueLength(), 0);
}

TEST(ThreadPoolThreadsTest, OneWorkerTakesTasksInQueueOrderWithTheirValues) {
  Receiver receiver;
  Probe probe;
  Pool pool;
  Bind(pool, receiver, probe);
  pool.AddTask(7, 1, 99, u"a", u"b", u"c");
  pool.AddTask(8, 0, 5, u"d", u"", u"f");
  AddNumbered(pool, 3);
  // Started only after all five tasks are queued, so the single worker meets the complete queue
  // and the order in `started` is the queue's order.
  pool.Resize(1);
  ASSERT_TRUE(probe.WaitFor([&] { return probe.finished == 5; }));

  ASSERT_EQ(probe.started.size(), 5u);
  EXPECT_EQ(probe.started[0].first, 7);
  EXPECT_EQ(probe.started[0].second, 1);
  EXPECT_EQ(probe.started[0].third, 0);  // the third integer is always stored as 0
  EXPECT_EQ(probe.started[0].text1, u"a");
  EXPECT_EQ(probe.started[0].text2, u"b");
  EXPECT_EQ(probe.started[0].text3, u"c");
  EXPECT_EQ(probe.started[1].first, 8);
  EXPECT_EQ(probe.started[1].third, 0);
  EXPECT_EQ(probe.started[1].text3, u"f");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(probe.started[static_cast<size_t>(2 + i)].first, i);
}

TEST(ThreadPoolThreadsTest, MaximumZeroMakesEveryWorkerLeaveAfterItsTask) {
  Receiver receiver;
  Probe probe;
  probe.holdBelow = 2;
  Pool pool;
  Bind(pool, receiver, probe);
  AddNumbered(pool, 2);
  pool.Resize(3);
  ASSERT_TRUE(probe.WaitFor([&] { return probe.running == 2; }));

  pool.SetMaxThreads(0);
  // The idle worker leaves; the two busy ones stay until their tasks end.
  ASSERT_TRUE(WaitUntil([&] { return pool.ThreadCount() == 2; }));
  EXPECT_EQ(pool.BusyCount(), 2);
  probe.Release();
  ASSERT_TRUE(WaitUntil([&] { return pool.ThreadCount() == 0; }));
  EXPECT_EQ(pool.BusyCount(), 0);

  // Tasks queued while the maximum is 0 stay queued.
  AddNumbered(pool, 1);
  EXPECT_EQ(pool.QueueLength(), 1);
}

TEST(ThreadPoolThreadsTest, WorkerRoutineReturnsZeroWhenItLeaves) {
  Pool pool;
  {
    // The worker is run here on a plain thread rather than through the pool, so the test enters it
    // in the counters itself. With `threadCount` at 1, its leaving brings the count to 0. The
    // fields are shared with workers and are set under the task queue's lock.
    rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
    pool.maxThreads = 1;
    pool.threadCount = 1;
  }
  uint32_t result = 99;
  std::thread worker([&] { result = Pool::WorkerThread(&pool); });
  pool.SetMaxThreads(0);
  worker.join();
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(pool.ThreadCount(), 0);
  EXPECT_EQ(Pool::WorkerThread(nullptr), 0u);
}

TEST(ThreadPoolThreadsTest, LoweringTheMaximumFromFourToTwoMakesExactlyTwoLeave) {
  Receiver receiver;
  Probe probe;
  Pool pool;
  Bind(pool, receiver, probe);
  pool.Resize(4);
  pool.SetMaxThreads(2);
  ASSERT_TRUE(WaitUntil([&] { return pool.ThreadCount() == 2; }));

  // The two that stay still run two tasks at once.
  probe.holdBelow = 2;
  AddNumbered(pool, 2);
  ASSERT_TRUE(probe.WaitFor([&] { return probe.running == 2; }));
  // Checked again while both are held, and once more after they finish, because the count could
  // have passed through 2 on its way lower.
  EXPECT_EQ(pool.ThreadCount(), 2);
  probe.Release();
  ASSERT_TRUE(probe.WaitFor([&] { return probe.finished == 2; }));
  EXPECT_EQ(pool.ThreadCount(), 2);

  // Growing again starts only the missing workers.
  EXPECT_EQ(pool.Resize(3), 1);
  EXPECT_EQ(pool.ThreadCount(), 3);
}

TEST(ThreadPoolThreadsTest, HandlerMayQueueTasksOnItsOwnPool) {
  Receiver receiver;
  Probe probe;
  // Task 0 queues 1, 1 queues 2 and 2 queues 3, where the chain ends, so one queued task makes
  // four finished ones. The call would hang if the pool still held a non-recursive queue lock
  // while running a handler.
  probe.extra = [](Pool* pool, const Task& t) {
    if (t.first < 3) pool->AddTask(t.first + 1, 0, 0, CWString(), CWString(), CWString());
  };
  Pool pool;
  Bind(pool, receiver, probe);
  AddNumbered(pool, 1);
  pool.Resize(1);
  ASSERT_TRUE(probe.WaitFor([&] { return probe.finished == 4; }));
  EXPECT_EQ(probe.started.back().first, 3);
}

TEST(ThreadPoolThreadsTest, TaskWithoutLivingReceiverIsConsumedWithoutCall) {
  Probe probe;
  Pool pool;
  {
    Receiver receiver;
    Bind(pool, receiver, probe);
  }
  AddNumbered(pool, 3);
  Pool unbound;
  unbound.AddTask(1, 0, 0, CWString(), CWString(), CWString());
  pool.Resize(2);
  unbound.Resize(1);
  // Waits on the combined count because an empty queue alone does not show that the last task
  // taken from it has been dealt with.
  ASSERT_TRUE(WaitUntil([&] { return pool.QueuedPlusBusy() == 0; }));
  ASSERT_TRUE(WaitUntil([&] { return unbound.QueuedPlusBusy() == 0; }));
  std::lock_guard<std::mutex> g(probe.mutex);
  EXPECT_TRUE(probe.started.empty());
}

TEST(ThreadPoolThreadsTest, FailingHandlerStillLowersTheBusyCountAndTheWorkerGoesOn) {
  Receiver receiver;
  Probe probe;
  probe.extra = [](Pool*, const Task& t) {
    if (t.first == 0) throw std::runtime_error("task failed");
  };
  Pool pool;
  Bind(pool, receiver, probe);
  AddNumbered(pool, 2);
  pool.Resize(1);
  // Task 0 throws after it was counted started; task 1 runs on the same worker.
  ASSERT_TRUE(probe.WaitFor([&] { return probe.started.size() == 2 && probe.finished == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0; }));
  EXPECT_EQ(pool.ThreadCount(), 1);
  EXPECT_EQ(pool.QueueLength(), 0);
}

namespace {

// A pool whose threads fail to start after the first `allowed` ones.
class ShortOfThreadsPool : public Pool {
 public:
  explicit ShortOfThreadsPool(int allowed) : allowed_(allowed) {}

 protected:
  // Counts launches down: with `allowed` 1 the first call finds 1 and starts a thread, the second
  // finds 0 and throws the same exception type that `std::thread` throws when the system has no
  // thread left.
  std::thread LaunchThread(std::function<void()> body) override {
    if (allowed_-- <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return Pool::LaunchThread(std::move(body));
  }

 private:
  int allowed_;
};

}  // namespace

TEST(ThreadPoolThreadsTest, ThreadThatCannotStartIsNotCounted) {
  ShortOfThreadsPool none(0);
  EXPECT_FALSE(none.StartWorker());
  EXPECT_EQ(none.Resize(3), 0);
  EXPECT_EQ(none.ThreadCount(), 0);
  // The maximum keeps the requested value even though no worker could be started; only the thread
  // count reflects the failure.
  EXPECT_EQ(none.MaxThreads(), 3);

  ShortOfThreadsPool one(1);
  EXPECT_EQ(one.Resize(3), 1);
  EXPECT_EQ(one.ThreadCount(), 1);

  // The one worker that started still runs the queue.
  Receiver receiver;
  Probe probe;
  Bind(one, receiver, probe);
  AddNumbered(one, 3);
  ASSERT_TRUE(probe.WaitFor([&] { return probe.finished == 3; }));
}

TEST(ThreadPoolThreadsTest, DestroyingThePoolWaitsForItsBusyWorkers) {
  Receiver receiver;
  Probe probe;
  probe.holdBelow = 1;
  auto pool = std::make_unique<Pool>();
  Bind(*pool, receiver, probe);
  AddNumbered(*pool, 1);
  pool->Resize(2);
  ASSERT_TRUE(probe.WaitFor([&] { return probe.running == 1; }));

  std::mutex m;
  std::condition_variable changed;
  bool destroying = false;
  bool destroyed = false;
  std::thread destroyer([&] {
    {
      std::lock_guard<std::mutex> g(m);
      destroying = true;
      changed.notify_all();
    }
    pool.reset();
    std::lock_guard<std::mutex> g(m);
    destroyed = true;
    changed.notify_all();
  });
  {
    // The pool cannot be gone while its handler still waits, however long
    // the destroying thread has been at it.
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(changed.wait_for(lock, kHangGuard, [&] { return destroying; }));
    EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return destroyed; }));
  }
  probe.Release();
  destroyer.join();
  EXPECT_TRUE(destroyed);
  std::lock_guard<std::mutex> g(probe.mutex);
  EXPECT_EQ(probe.finished, 1);
}

TEST(ThreadPoolThreadsTest, WorkersThatLeftAreJoinedWhenNewOnesStart) {
  // Runs several sizing rounds on one pool; every round's workers leave and
  // are joined, so the pool can be destroyed at once at the end.
  Receiver receiver;
  Probe probe;
  Pool pool;
  Bind(pool, receiver, probe);
  for (int round = 1; round <= 3; ++round) {
    AddNumbered(pool, 2);
    pool.Resize(2);
    // `finished` is never reset, so round 2 waits for 4 and round 3 for 6.
    ASSERT_TRUE(probe.WaitFor([&] { return probe.finished == 2 * round; }));
    pool.SetMaxThreads(0);
    ASSERT_TRUE(WaitUntil([&] { return pool.ThreadCount() == 0; }));
  }
}

TEST(ThreadPoolTest, StandardOperationsCarryCountsAndTasksButNotTheBinding) {
  Receiver receiver;
  Probe probe;
  Pool pool;
  Bind(pool, receiver, probe);
  pool.AddTask(4, 1, 7, u"x", u"y", u"z");
  pool.SetMaxThreads(5);

  EXPECT_EQ(Pool::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneXianChengChiLei");
  std::unique_ptr<CBaseObject> clone(pool.Clone());
  auto* copy = static_cast<Pool*>(clone.get());
  // Equality leaves the event binding out: the copy compares equal here although it is not bound,
  // as checked below.
  EXPECT_TRUE(copy->IsEqual(pool));
  EXPECT_EQ(copy->MaxThreads(), 5);
  EXPECT_EQ(copy->QueueLength(), 1);
  EXPECT_EQ(copy->taskText3[0], u"z");
  EXPECT_FALSE(copy->taskEvent.IsBound());

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    pool.WriteToStream(&out);
    out.Flush();
  }
  Pool read;
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_TRUE(read.IsEqual(pool));

  copy->Reset();
  EXPECT_EQ(copy->MaxThreads(), 0);
  EXPECT_EQ(copy->QueueLength(), 0);
  EXPECT_FALSE(copy->IsEqual(pool));
  EXPECT_TRUE(copy->CopyFrom(pool));
  EXPECT_TRUE(copy->IsEqual(pool));
}
