#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "base/object.h"

// A recursive mutex whose copies share one lock.
class rg_HuChiSuoLei : public CObjectOf<rg_HuChiSuoLei> {
 public:
  static constexpr const char* kClassName = "rg_HuChiSuoLei";
  static constexpr auto Fields() {
    return std::make_tuple(fields::Shared(&rg_HuChiSuoLei::mutex_));
  }

  rg_HuChiSuoLei() : mutex_(std::make_shared<std::recursive_mutex>()) {}
  void Lock() const { mutex_->lock(); }
  void Unlock() const { mutex_->unlock(); }
  bool TryLock() const { return mutex_->try_lock(); }
  // For std::lock_guard and friends.
  void lock() const { Lock(); }
  void unlock() const { Unlock(); }

 private:
  std::shared_ptr<std::recursive_mutex> mutex_;
};

// Holds an rg_HuChiSuoLei for the life of a scope.
class rg_HuChiZiDongSuoLei {
 public:
  explicit rg_HuChiZiDongSuoLei(const rg_HuChiSuoLei& lock) : lock_(lock) { lock_.Lock(); }
  ~rg_HuChiZiDongSuoLei() { lock_.Unlock(); }
  rg_HuChiZiDongSuoLei(const rg_HuChiZiDongSuoLei&) = delete;
  rg_HuChiZiDongSuoLei& operator=(const rg_HuChiZiDongSuoLei&) = delete;

 private:
  const rg_HuChiSuoLei& lock_;
};

// A reference-counted holder of a plain pointer to its owner. Copies share the
// holder; the owner clears it first when it is destroyed, so events that
// arrive later find no receiver.
class CObjectPointer {
 public:
  CObjectPointer() = default;
  explicit CObjectPointer(CBaseObject* target)
      : holder_(std::make_shared<std::atomic<CBaseObject*>>(target)) {}
  CBaseObject* Get() const { return holder_ ? holder_->load() : nullptr; }
  template <class T>
  T* As() const {
    return static_cast<T*>(Get());
  }
  void Clear() {
    if (holder_) holder_->store(nullptr);
  }
  bool IsSet() const { return Get() != nullptr; }
  bool SameHolder(const CObjectPointer& o) const { return holder_ == o.holder_; }
  long UseCount() const { return holder_.use_count(); }

 private:
  std::shared_ptr<std::atomic<CBaseObject*>> holder_;
};

// The self pointer of a form or component: created with the object, cleared
// first in its destructor. Never copied.
class CSelfPointer {
 public:
  explicit CSelfPointer(CBaseObject* self) : ptr_(self) {}
  ~CSelfPointer() { ptr_.Clear(); }
  CSelfPointer(const CSelfPointer&) = delete;
  CSelfPointer& operator=(const CSelfPointer&) = delete;
  const CObjectPointer& Pointer() const { return ptr_; }
  void Clear() { ptr_.Clear(); }

 private:
  CObjectPointer ptr_;
};

template <class Signature>
class CEventHandlerSlot;

// One event binding: handler, receiver holder, user value and a lock word
// held only while the binding's fields are read or written, never while the
// handler runs, so a handler may rebind any event. Copying an object never
// copies its bindings: a copied slot starts empty.
template <class R, class... Args>
class CEventHandlerSlot<R(Args...)> {
 public:
  using Handler = R (*)(CBaseObject* receiver, CBaseObject* sender, intptr_t user, Args...);
  using FireResult = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

  CEventHandlerSlot() = default;
  CEventHandlerSlot(const CEventHandlerSlot&) {}
  CEventHandlerSlot& operator=(const CEventHandlerSlot&) { return *this; }

  void Set(Handler handler, const CObjectPointer& receiver, intptr_t user = 0) {
    CObjectPointer old;
    {
      SpinGuard g(lock_);
      user_ = user;
      handler_ = handler;
      old = receiver_;
      receiver_ = handler ? receiver : CObjectPointer();
    }
  }
  void Clear() { Set(nullptr, CObjectPointer()); }
  bool IsBound() const {
    SpinGuard g(lock_);
    return handler_ != nullptr;
  }

  // Calls the handler when one is bound and its receiver still exists.
  // Returns whether it was called (with the handler's result for non-void R).
  FireResult Fire(CBaseObject* sender, Args... args) const {
    Handler h;
    CObjectPointer rec;
    intptr_t user;
    {
      SpinGuard g(lock_);
      h = handler_;
      rec = receiver_;
      user = user_;
    }
    CBaseObject* target = rec.Get();
    if constexpr (std::is_void_v<R>) {
      if (!h || !target) return false;
      h(target, sender, user, args...);
      return true;
    } else {
      if (!h || !target) return std::nullopt;
      return h(target, sender, user, args...);
    }
  }

 private:
  struct SpinGuard {
    explicit SpinGuard(std::atomic_flag& f) : f_(f) {
      while (f_.test_and_set(std::memory_order_acquire)) f_.wait(true, std::memory_order_relaxed);
    }
    ~SpinGuard() {
      f_.clear(std::memory_order_release);
      f_.notify_one();
    }
    std::atomic_flag& f_;
  };
  mutable std::atomic_flag lock_;
  Handler handler_ = nullptr;
  CObjectPointer receiver_;
  intptr_t user_ = 0;
};
