#pragma once
// What the adapter refuses before the DOM sees it, so that every document it builds can be read
// back as it was written:
// - names that are no XML names with at most one prefix ("p:name"), prefixes that are not
//   declared where the node goes, the prefix xmlns, and (for attributes) a second attribute of
//   one namespace and local name and namespace declarations that a reader would not take or that
//   would move names of the document to another namespace: E_FAIL with a description;
// - text with a character that no XML document can hold (NUL and the other C0 controls but tab,
//   line feed and carriage return, U+FFFE, U+FFFF, a lone surrogate): E_INVALIDARG with a
//   description;
// - changing or removing a namespace declaration: E_FAIL with a description.

#include "dom/dom.h"

#include <string_view>

namespace orvane::dom {

// `kind` names what the name is for in the error's text ("element", "attribute").
void require_name(BSTR name, std::wstring_view kind);
void require_text(BSTR text);

// A prefixed name must use a prefix declared where the node goes, `scope` being the node's parent.
void require_declared_prefix(const Node& scope, BSTR name, std::wstring_view kind);

// An attribute name for `element`, given the value it is to have: all of the above.
void require_attribute_name(const Element& element, BSTR name, BSTR value);

bool is_namespace_declaration(std::wstring_view name);
[[noreturn]] void refuse_namespace_declaration_change(std::wstring_view name);

}  // namespace orvane::dom
