#include "dom/held.h"

#include <atomic>

namespace orvane::dom {

namespace {

// Views are apartment-bound, but the count spans every apartment of the process: a hold taken on
// one thread keeps every removal from freeing, which is never wrong, only cautious.
std::atomic<long> holds{0};

}  // namespace

bool attributes_held() { return holds.load(std::memory_order_relaxed) != 0; }

namespace detail {
void take_attribute_hold() { holds.fetch_add(1, std::memory_order_relaxed); }
void give_attribute_hold_back() { holds.fetch_sub(1, std::memory_order_relaxed); }
}  // namespace detail

}  // namespace orvane::dom
