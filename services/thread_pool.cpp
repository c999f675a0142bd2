#include "services/thread_pool.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

rg_HuChiSuoLei g_TaskQueueLock;

namespace {
// How long an idle worker sleeps before it looks again when nobody wakes it
// (a maximum written straight into the field wakes no one).
constexpr auto kIdlePoll = std::chrono::milliseconds(10);
}  // namespace

// The threads the pool started, each with a flag it sets (under
// g_TaskQueueLock) once it has left, so that it can be joined.
struct rg_CorvaneXianChengChiLei::Workers {
  struct Record {
    std::thread thread;
    bool done = false;
  };
  std::list<Record> records;
  std::condition_variable_any wake;
  // Set by the destructor: every worker leaves, whatever the counts say.
  bool closing = false;
};

rg_CorvaneXianChengChiLei::rg_CorvaneXianChengChiLei() : workers_(std::make_unique<Workers>()) {}

rg_CorvaneXianChengChiLei::~rg_CorvaneXianChengChiLei() {
  std::list<Workers::Record> all;
  {
    rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
    maxThreads = 0;
    workers_->closing = true;
    all.swap(workers_->records);
  }
  workers_->wake.notify_all();
  for (auto& r : all) {
    if (!r.thread.joinable()) continue;
    // A handler that destroys its own pool cannot wait for itself.
    if (r.thread.get_id() == std::this_thread::get_id()) {
      r.thread.detach();
    } else {
      r.thread.join();
    }
  }
}

void rg_CorvaneXianChengChiLei::AddTask(intptr_t first, intptr_t second, intptr_t /*third*/,
                                        const CWString& text1, const CWString& text2,
                                        const CWString& text3) {
  {
    rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
    taskFirst.Add(first);
    taskSecond.Add(second);
    taskThird.Add(0);
    taskText1.Add(text1);
    taskText2.Add(text2);
    taskText3.Add(text3);
  }
  WakeWorkers(false);
}

uint32_t rg_CorvaneXianChengChiLei::WorkerThread(void* arg) {
  auto* pool = static_cast<rg_CorvaneXianChengChiLei*>(arg);
  if (!pool) return 0;
  // Worker threads have no window messages to drain, so the loop does not
  // call DoEvents.
  for (;;) {
    intptr_t first = 0, second = 0, third = 0;
    CWString text1, text2, text3;
    {
      std::unique_lock<rg_HuChiSuoLei> lock(g_TaskQueueLock);
      if (pool->threadCount > pool->maxThreads || pool->workers_->closing) {
        --pool->threadCount;
        return 0;
      }
      if (pool->taskFirst.IsEmpty()) {
        pool->workers_->wake.wait_for(lock, kIdlePoll);
        continue;
      }
      first = pool->taskFirst[0];
      second = pool->taskSecond[0];
      third = pool->taskThird[0];
      text1 = pool->taskText1[0];
      text2 = pool->taskText2[0];
      text3 = pool->taskText3[0];
      pool->taskFirst.RemoveAt(0);
      pool->taskSecond.RemoveAt(0);
      pool->taskThird.RemoveAt(0);
      pool->taskText1.RemoveAt(0);
      pool->taskText2.RemoveAt(0);
      pool->taskText3.RemoveAt(0);
      ++pool->busyCount;
    }
    try {
      pool->taskEvent.Fire(pool, first, second, third, text1, text2, text3);
    } catch (...) {
      // A failing task must neither end the worker nor leave it counted busy.
    }
    rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
    --pool->busyCount;
  }
}

std::thread rg_CorvaneXianChengChiLei::LaunchThread(std::function<void()> body) {
  return std::thread(std::move(body));
}

void rg_CorvaneXianChengChiLei::JoinFinishedWorkers() {
  // Called with g_TaskQueueLock held. A worker sets its flag under the lock
  // and takes it no more, so joining it here cannot wait on the lock.
  auto& records = workers_->records;
  for (auto it = records.begin(); it != records.end();) {
    if (it->done) {
      if (it->thread.joinable()) it->thread.join();
      it = records.erase(it);
    } else {
      ++it;
    }
  }
}

bool rg_CorvaneXianChengChiLei::StartWorker() {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  if (workers_->closing) return false;
  JoinFinishedWorkers();
  auto& records = workers_->records;
  Workers::Record* record = &records.emplace_back();
  ++threadCount;
  try {
    // The new thread waits for the lock held here before it touches the pool.
    record->thread = LaunchThread([this, record] {
      WorkerThread(this);
      rg_HuChiZiDongSuoLei done(g_TaskQueueLock);
      record->done = true;
    });
  } catch (...) {
    --threadCount;
    records.pop_back();
    return false;
  }
  return true;
}

int32_t rg_CorvaneXianChengChiLei::Resize(int32_t n) {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  maxThreads = n;
  int32_t started = 0;
  while (threadCount < maxThreads) {
    if (!StartWorker()) break;
    ++started;
  }
  WakeWorkers(true);
  return started;
}

void rg_CorvaneXianChengChiLei::WakeWorkers(bool all) {
  if (all) {
    workers_->wake.notify_all();
  } else {
    workers_->wake.notify_one();
  }
}

void rg_CorvaneXianChengChiLei::SetMaxThreads(int32_t n) {
  {
    rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
    maxThreads = n;
  }
  WakeWorkers(true);
}

int32_t rg_CorvaneXianChengChiLei::MaxThreads() const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return maxThreads;
}

int32_t rg_CorvaneXianChengChiLei::BusyCount() const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return busyCount;
}

int32_t rg_CorvaneXianChengChiLei::ThreadCount() const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return threadCount;
}

int32_t rg_CorvaneXianChengChiLei::QueueLength() const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return taskFirst.GetCount();
}

int32_t rg_CorvaneXianChengChiLei::QueuedPlusBusy() const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return taskFirst.GetCount() + busyCount;
}

CBaseObject* rg_CorvaneXianChengChiLei::Clone() const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return CObjectOf::Clone();
}

bool rg_CorvaneXianChengChiLei::CopyFrom(const CBaseObject& other) {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return CObjectOf::CopyFrom(other);
}

void rg_CorvaneXianChengChiLei::Reset() {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  CObjectOf::Reset();
}

bool rg_CorvaneXianChengChiLei::IsEqual(const CBaseObject& other) const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  return CObjectOf::IsEqual(other);
}

void rg_CorvaneXianChengChiLei::ReadFromStream(CDataStream* stream) {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  CObjectOf::ReadFromStream(stream);
}

void rg_CorvaneXianChengChiLei::WriteToStream(CDataStream* stream) const {
  rg_HuChiZiDongSuoLei g(g_TaskQueueLock);
  CObjectOf::WriteToStream(stream);
}
