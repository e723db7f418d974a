#include "dom/nesting_policy.h"

#include "dom/name_index.h"
#include "runtime/errors.h"

#include <algorithm>

namespace orvane::dom {

namespace {

// The top element and the 256 levels below it.
constexpr size_t kDeepestReadableNesting = 257;

// How many elements deep the node lies in its tree: 1 for the top element. The name index knows
// it for the nodes it knows without asking the DOM for every parent up to the document.
size_t level_of(const Node& node) {
    if (const std::optional<size_t> known = name_index::level_of(node)) return *known;
    size_t level = 0;
    for (Node at = node; at && node_type(at) == NODE_ELEMENT; at = parent_node(at)) ++level;
    return level;
}

// How many levels of elements the element holds, itself included; no more than `limit` + 1 are
// counted, since that is already too many.
size_t height_of(const Node& element, size_t limit) {
    if (limit == 0) return 1;
    size_t deepest = 0;
    for (Node child = first_child(element); child && deepest < limit; child = next_sibling(child)) {
        if (node_type(child) == NODE_ELEMENT) deepest = std::max(deepest, height_of(child, limit - 1));
    }
    return 1 + deepest;
}

}  // namespace

void require_readable_nesting(const Node& parent, const Node& subtree) {
    const size_t level = level_of(parent);
    const size_t room = level < kDeepestReadableNesting ? kDeepestReadableNesting - level : 0;
    // Every tree the library holds is within the limit, so a copy that goes no deeper than where
    // it comes from stays within it: only a copy moved deeper is measured.
    const bool measured = subtree && level >= level_of(subtree);
    const size_t height = measured ? height_of(subtree, room) : 1;
    if (height <= room) return;
    throw Error::described(E_FAIL, L"The group cannot be added here: it would put groups more than 256 levels below "
                                   L"the top group, and a saved document that deep does not load");
}

}  // namespace orvane::dom
