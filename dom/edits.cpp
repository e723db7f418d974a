#include "dom/edits.h"

#include <atomic>

namespace orvane::dom {

namespace {

// A document is edited only on its apartment's thread; the count is shared by all of them, so
// that an edit anywhere makes every walk look its position up again.
std::atomic<std::uint64_t> edits{0};

}  // namespace

std::uint64_t edit_count() { return edits.load(std::memory_order_relaxed); }

namespace detail {
void count_edit() { edits.fetch_add(1, std::memory_order_relaxed); }
}  // namespace detail

}  // namespace orvane::dom
