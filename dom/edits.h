#pragma once
// How many times the library has changed which nodes an element of a document holds, or in which
// order: children or attributes added or removed, a document loaded anew. Every such change goes
// through the adapter, which counts it here, in every document alike. What a walk remembers of
// where a node stood stays true exactly while this count is unchanged.

#include <cstdint>

namespace orvane::dom {

std::uint64_t edit_count();

namespace detail {
void count_edit();  // the adapter's, before each change
}  // namespace detail

}  // namespace orvane::dom
