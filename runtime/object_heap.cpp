#include "runtime/object_heap.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

namespace orvane::object_heap {

namespace {

constexpr std::size_t kStep = 16;          // block sizes are multiples of this
constexpr std::size_t kLargestKept = 256;  // larger blocks go straight back to the heap
constexpr unsigned kKeptPerSize = 64;      // bounds what idle blocks hold

struct FreeBlock {
    FreeBlock* next;
};

// A lock that is practically never contended: objects live in single-threaded apartments, and
// the lock is there for the client that releases one from another thread. Cheaper to take than
// the platform's locks, which matters at a few nanoseconds per call.
class SpinLock {
public:
    void lock() noexcept {
        while (m_bLocked.exchange(true, std::memory_order_acquire)) SwitchToThread();
    }
    void unlock() noexcept { m_bLocked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_bLocked{false};
};

// Set as the module unloads or the process ends: blocks are no longer kept.
constinit std::atomic<bool> closed{false};

// The kept blocks of one size.
class KeptBlocks {
public:
    void* take() noexcept {
        const std::lock_guard hold(m_oLock);
        FreeBlock* block = m_pFirst;
        if (block) {
            m_pFirst = block->next;
            --m_nCount;
        }
        return block;
    }

    // False when the block is not kept: the bound is reached, or the module is unloading.
    bool keep(void* block) noexcept {
        const std::lock_guard hold(m_oLock);
        const bool kept = !closed.load(std::memory_order_relaxed) && m_nCount < kKeptPerSize;
        if (kept) {
            m_pFirst = new (block) FreeBlock{m_pFirst};
            ++m_nCount;
        }
        return kept;
    }

    // Hands every kept block back to the heap once `closed` is set; blocks released later go
    // there directly.
    void close() noexcept {
        FreeBlock* block = nullptr;
        {
            const std::lock_guard hold(m_oLock);
            block = std::exchange(m_pFirst, nullptr);
            m_nCount = 0;
        }
        while (block) ::operator delete(std::exchange(block, block->next));
    }

private:
    SpinLock m_oLock;
    FreeBlock* m_pFirst = nullptr;
    unsigned m_nCount = 0;
};

// Constant-initialised, so usable before and after every other static object of the module.
constinit KeptBlocks kept[kLargestKept / kStep];

// Closes the kept blocks as the module unloads, unless the process is ending.
struct CloseAtUnload {
    ~CloseAtUnload() {
        if (closed.exchange(true)) return;
        for (KeptBlocks& blocks : kept) blocks.close();
    }
} close_at_unload;

constexpr std::size_t rounded(std::size_t size) noexcept { return (size + kStep - 1) / kStep * kStep; }

KeptBlocks* kept_for(std::size_t size) noexcept {
    if (size == 0 || size > kLargestKept) return nullptr;
    return &kept[rounded(size) / kStep - 1];
}

}  // namespace

void* allocate(std::size_t size) {
    KeptBlocks* blocks = kept_for(size);
    if (!blocks || closed.load(std::memory_order_relaxed)) return ::operator new(size);
    if (void* block = blocks->take()) return block;
    return ::operator new(rounded(size));
}

void release(void* block, std::size_t size) noexcept {
    if (!block) return;
    KeptBlocks* blocks = kept_for(size);
    if (blocks && !closed.load(std::memory_order_relaxed) && blocks->keep(block)) return;
    ::operator delete(block);
}

void process_ending() noexcept { closed = true; }

}  // namespace orvane::object_heap
