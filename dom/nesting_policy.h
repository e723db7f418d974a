#pragma once
// The platform's parser reads the top element and at most 256 levels of elements below it: a
// document with a group deeper than that is saved and then does not load. Such a group is
// refused where it would be made, as an over-long name is: E_FAIL with a description.

#include "dom/dom.h"

namespace orvane::dom {

// `subtree`, or a new element when it is null, is to be inserted into `parent`.
void require_readable_nesting(const Node& parent, const Node& subtree);

}  // namespace orvane::dom
