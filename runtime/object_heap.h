#pragma once
// Storage for the library's objects. Calls hand out new objects all the time (a group view per
// Root or Item, one per step of a walk, a collection, a walker and an adapter per For Each), and
// the platform's heap costs more to allocate and free one than the rest of such a call. Freed
// blocks are therefore kept, per size, for the next object of that size, up to a bound per size;
// the module hands them back to the heap when it unloads.

#include <cstddef>

namespace orvane::object_heap {

// A block of at least `size` bytes, aligned for any object; throws std::bad_alloc.
void* allocate(std::size_t size);

// Takes back a block that allocate(size) gave out, with the same size.
void release(void* block, std::size_t size) noexcept;

// The process is ending with the module loaded (the module's entry calls this). Its other threads
// were stopped wherever they were, perhaps holding a lock of the heap: from now on blocks come from
// the platform's heap and go back to it directly, and the kept ones stay with the process.
void process_ending() noexcept;

}  // namespace orvane::object_heap
