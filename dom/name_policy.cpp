#include "dom/name_policy.h"

#include "dom/namespaces.h"
#include "dom/xml_text.h"
#include "runtime/errors.h"

#include <cwchar>
#include <optional>
#include <string>

namespace orvane::dom {

namespace {

// A refused name, as a DOM failure that says what was wrong, and why when there is more to say
// than that it is no XML name.
[[noreturn]] void refuse_name(BSTR name, std::wstring_view kind, std::wstring_view reason = {}) {
    std::wstring text =
        L"\"" + std::wstring(Bstr::view_of(name)) + L"\" is not a valid " + std::wstring(kind) + L" name";
    if (!reason.empty()) text += L": " + std::wstring(reason);
    throw Error::described(E_FAIL, text);
}

// The platform's parser reads no name (prefix and colon included) longer than this in UTF-8: the
// DOM stores and saves a longer one, and the saved file then does not load.
constexpr size_t kLongestReadableName = 50000;

}  // namespace

// The platform's DOM takes names that are no XML names and then writes documents that cannot be
// read back; such a name is refused here.
void require_name(BSTR name, std::wstring_view kind) {
    const std::wstring_view text = Bstr::view_of(name);
    if (!is_qualified_name(text)) refuse_name(name, kind);
    if (utf8_length(text) > kLongestReadableName) {
        refuse_name(name, kind, L"it is longer than " + std::to_wstring(kLongestReadableName) + L" bytes in UTF-8");
    }
}

// The platform's DOM stores any text and then writes a document that cannot be read back (or, for
// a NUL, cuts the text short); text is refused here before it reaches a node.
void require_text(BSTR text) {
    const std::wstring_view view = Bstr::view_of(text);
    const size_t at = first_unstorable_character(view);
    if (at == std::wstring_view::npos) return;
    wchar_t code[8];
    std::swprintf(code, 8, L"%04X", static_cast<unsigned>(view[at]));
    throw Error::described(E_INVALIDARG, L"The text cannot be stored: its character " + std::to_wstring(at + 1) +
                                             L" is U+" + code + L", which an XML document cannot hold");
}

bool is_namespace_declaration(std::wstring_view name) {
    const QualifiedName parts = split_qualified_name(name);
    return parts.prefix.empty() ? parts.local == L"xmlns" : parts.prefix == L"xmlns";
}

// The platform's DOM stores any prefix, and an undeclared one is lost when the document is read
// back. The prefix xmlns only declares namespaces.
void require_declared_prefix(const Node& scope, BSTR name, std::wstring_view kind) {
    const QualifiedName parts = split_qualified_name(Bstr::view_of(name));
    if (parts.prefix.empty()) return;
    if (parts.prefix == L"xmlns") refuse_name(name, kind, L"the prefix xmlns only declares namespaces");
    if (!namespace_of(scope, parts.prefix)) {
        refuse_name(name, kind, L"the prefix \"" + std::wstring(parts.prefix) + L"\" is not declared");
    }
}

// An attribute name must be an XML name that is no namespace declaration (declarations belong to
// the document), whose prefix is declared, and that does not name, through another prefix of the
// same namespace, an attribute the element has: a document with both cannot be read back.
void require_attribute_name(const Element& element, BSTR name) {
    require_name(name, L"attribute");
    const std::wstring_view text = Bstr::view_of(name);
    if (is_namespace_declaration(text)) refuse_name(name, L"attribute", L"namespaces are declared in the document");
    require_declared_prefix(element, name, L"attribute");
    const QualifiedName parts = split_qualified_name(text);
    if (parts.prefix.empty()) return;
    const std::optional<std::wstring> uri = namespace_of(element, parts.prefix);
    const AttributeMap map = attributes(element);
    for (long i = 0, count = length(map); i < count; ++i) {
        Node attribute;
        suppress([&] { attribute = item(map, i); });
        if (!attribute) continue;
        const Bstr other = node_name(attribute);
        const QualifiedName other_parts = split_qualified_name(other.view());
        if (other_parts.prefix.empty() || other_parts.prefix == parts.prefix || other_parts.local != parts.local ||
            is_namespace_declaration(other.view())) {
            continue;
        }
        if (namespace_of(element, other_parts.prefix) == uri) {
            refuse_name(name, L"attribute",
                        L"the element has \"" + std::wstring(other.view()) + L"\" in the same namespace");
        }
    }
}

[[noreturn]] void refuse_namespace_declaration_change(std::wstring_view name) {
    throw Error::described(E_FAIL, L"\"" + std::wstring(name) +
                                       L"\" is a namespace declaration, which the names in the document depend on: "
                                       L"it cannot be changed or removed");
}

}  // namespace orvane::dom
