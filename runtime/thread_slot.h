#pragma once
// A pointer that each thread has of its own, in a slot of the platform's thread-local storage: the
// compiler's thread_local is emulated on this platform and costs several times as much per access
// (a lock and a lookup), which calls made thousands of times a second pay. The slot holds no
// reference: what it points to is for its user to keep and free.

#include <windows.h>

namespace orvane {

template <typename T>
class ThreadSlot {
public:
    ThreadSlot() noexcept : m_nIndex(TlsAlloc()) {}
    ~ThreadSlot() {
        if (m_nIndex != TLS_OUT_OF_INDEXES) TlsFree(m_nIndex);
    }
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;

    // False when the platform had no slot left to give.
    bool usable() const noexcept { return m_nIndex != TLS_OUT_OF_INDEXES; }
    // The calling thread's pointer; null until it sets one, and where the slot is not usable.
    T* get() const noexcept { return usable() ? static_cast<T*>(TlsGetValue(m_nIndex)) : nullptr; }
    void set(T* value) noexcept {
        if (usable()) TlsSetValue(m_nIndex, value);
    }

private:
    DWORD m_nIndex;
};

}  // namespace orvane
