// Singleton<T>: one process-wide plain object of T, created on first read under a per-type lock.
// The instance is visible to reads on the creating thread while OnSingletonInit runs; other
// threads wait on the lock until it has returned.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Corvane {

template <class T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    virtual ~Singleton() = default;

    static T* instance() {
        if (T* ready = published_.load(std::memory_order_acquire)) return ready;
        std::lock_guard<std::recursive_mutex> guard(lockObj_);
        if (T* ready = published_.load(std::memory_order_acquire)) return ready;
        if (_instance) return _instance.get();  // re-entrant read from OnSingletonInit
        _instance.reset(new T());
        try {
            static_cast<Singleton*>(_instance.get())->OnSingletonInit();
        } catch (...) {
            _instance.reset();
            throw;
        }
        published_.store(_instance.get(), std::memory_order_release);
        return _instance.get();
    }

    // Drops the instance so the next read creates a new one; for resetting state between tests.
    static void ResetInstance() {
        std::lock_guard<std::recursive_mutex> guard(lockObj_);
        published_.store(nullptr, std::memory_order_release);
        _instance.reset();
    }

protected:
    Singleton() = default;
    virtual void OnSingletonInit() {}

private:
    static inline std::unique_ptr<T> _instance;
    static inline std::atomic<T*> published_{nullptr};
    static inline std::recursive_mutex lockObj_;
};

}  // namespace Corvane
