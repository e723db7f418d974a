#pragma once
// Which namespace a prefix stands for at a node, read from the declarations of the elements
// around it.

#include "dom/dom.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane::dom {

// The namespace that a prefix stands for at a node: the nearest declaration on the node or one of
// the elements around it; none when no element there declares the prefix.
std::optional<std::wstring> namespace_of(const Node& node, std::wstring_view prefix);

// The default namespace that an element declares itself, as its start tag shows it.
std::optional<std::wstring> declared_default_namespace(const Node& element);

}  // namespace orvane::dom
