#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/arrays.h"
#include "base/object.h"
#include "base/sync.h"
#include "base/wstring.h"

// Arrays of pointer-sized integers, as the task queue holds them.
using rg_BianZhengShuShuZuLei = rg_ZhiZhenShuZuLei;

// Guards the counts and the queues of every pool. Never held while a task's
// handler runs, so handlers may queue tasks themselves.
extern rg_HuChiSuoLei g_TaskQueueLock;

// Runs queued tasks (three integers, three texts) on worker threads; each
// worker raises the task event on its own thread. The owner sizes the pool:
// Resize (or SetMaxThreads and StartWorker) starts the missing workers, and a
// lower maximum makes the surplus leave after their current task.
//
// The counts and the six arrays are read and written under g_TaskQueueLock
// only; the accessors below take it. Destroying the pool sets its maximum to
// 0 and joins every worker it started.
class rg_CorvaneXianChengChiLei : public CObjectOf<rg_CorvaneXianChengChiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneXianChengChiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneXianChengChiLei;
    return std::make_tuple(fields::Deep(&T::busyCount), fields::Deep(&T::maxThreads),
                           fields::Deep(&T::threadCount), fields::Deep(&T::taskFirst),
                           fields::Deep(&T::taskSecond), fields::Deep(&T::taskThird),
                           fields::Deep(&T::taskText1), fields::Deep(&T::taskText2),
                           fields::Deep(&T::taskText3), fields::Skip(&T::taskEvent));
  }

  // (receiver, pool, user value, first, second, third, text 1, text 2, text 3).
  using TaskEvent = CEventHandlerSlot<int32_t(intptr_t first, intptr_t second, intptr_t third,
                                              const CWString& text1, const CWString& text2,
                                              const CWString& text3)>;

  rg_CorvaneXianChengChiLei();
  ~rg_CorvaneXianChengChiLei() override;
  rg_CorvaneXianChengChiLei(const rg_CorvaneXianChengChiLei&) = delete;
  rg_CorvaneXianChengChiLei& operator=(const rg_CorvaneXianChengChiLei&) = delete;

  // Appends a task; its third integer is stored as 0.
  void AddTask(intptr_t first, intptr_t second, intptr_t third, const CWString& text1,
               const CWString& text2, const CWString& text3);

  // The thread routine: takes tasks until more workers run than the maximum
  // allows, then returns 0. `pool` is the pool. StartWorker runs it on a
  // thread the pool tracks; whoever calls it directly on a thread of its own
  // must count the worker in threadCount first and join the thread itself.
  static uint32_t WorkerThread(void* pool);

  // Counts one more worker and starts it on WorkerThread. A thread that could
  // not be started is not counted; returns whether it started.
  bool StartWorker();
  // Sets the maximum to n and starts workers while fewer than n run; returns
  // how many were started.
  int32_t Resize(int32_t n);

  // Locked reads and writes of the counts.
  void SetMaxThreads(int32_t n);
  int32_t MaxThreads() const;
  int32_t BusyCount() const;
  int32_t ThreadCount() const;
  int32_t QueueLength() const;
  // Queued plus busy tasks, read together so that the sum is consistent.
  int32_t QueuedPlusBusy() const;

  // The standard operations, taken under g_TaskQueueLock.
  CBaseObject* Clone() const override;
  bool CopyFrom(const CBaseObject& other) override;
  void Reset() override;
  bool IsEqual(const CBaseObject& other) const override;
  void ReadFromStream(CDataStream* stream) override;
  void WriteToStream(CDataStream* stream) const override;

  int32_t busyCount = 0;
  int32_t maxThreads = 0;
  int32_t threadCount = 0;
  rg_BianZhengShuShuZuLei taskFirst;
  rg_BianZhengShuShuZuLei taskSecond;
  rg_BianZhengShuShuZuLei taskThird;
  rg_WenBenShuZuLei taskText1;
  rg_WenBenShuZuLei taskText2;
  rg_WenBenShuZuLei taskText3;
  TaskEvent taskEvent;

 protected:
  // Starts a thread running `body`; throws std::system_error when it cannot.
  virtual std::thread LaunchThread(std::function<void()> body);

 private:
  struct Workers;
  void JoinFinishedWorkers();
  void WakeWorkers(bool all);

  std::unique_ptr<Workers> workers_;
};
