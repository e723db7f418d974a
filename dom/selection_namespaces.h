#pragma once
// The selection namespaces that a pattern's prefixes need before the DOM's selection can match
// them: the one setting of a document that is changed after the document is made, here alone.

#include "dom/dom.h"

#include <string_view>

namespace orvane::dom {

// Sets the SelectionNamespaces of the node's document to declare the prefixes that `pattern`
// uses, each bound as it is where the selection starts, and no others: none stays declared from
// an earlier selection elsewhere. A pattern without a prefix leaves the setting as it is.
void declare_selection_prefixes(const Node& node, std::wstring_view pattern);

}  // namespace orvane::dom
