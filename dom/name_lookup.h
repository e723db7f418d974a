#pragma once
// How a name finds a node: the one rule for the names in patterns and for properties by name.
//
// A name matches the node whose name is written the same way (its nodeName, prefix included),
// whatever namespace the node is in and wherever its prefix is declared: in a document with a
// default namespace, below a declaration, and for nodes created since the load (which the DOM
// makes without a namespace) alike. That is what the platform's default selection language does
// with names; its XPath matches a plain name only in no namespace and a prefixed one through the
// namespaces declared for the selection.

#include "dom/dom.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane::dom {

// What a pattern made of names selects from the node: qualified names joined by "/" ("a", "p:a",
// "a/p:b"), of which the last may be an attribute step ("a/@x"). Answers the first match, or a
// null node; none for every other pattern, which keeps its XPath meaning.
std::optional<Node> select_by_names(const Node& node, std::wstring_view pattern);

// The attribute of an element written with that name, or null. The DOM's own lookup by name comes
// first, kept only where it found the name as written (it also finds a loaded attribute through
// another prefix of its namespace); it misses prefixed attributes and declarations made since the
// load, and the element's default namespace declaration, which are then found by name.
Node find_attribute(const AttributeMap& map, const Node& element, BSTR name);
// Whether the DOM's own lookup by name finds whatever attribute has that name: a plain name that
// is no namespace declaration.
bool found_by_the_dom(std::wstring_view name);

}  // namespace orvane::dom
