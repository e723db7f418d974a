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

namespace {

constexpr std::wstring_view kXmlNamespace = L"http://www.w3.org/XML/1998/namespace";
constexpr std::wstring_view kXmlnsNamespace = L"http://www.w3.org/2000/xmlns/";

// A second attribute of one namespace and local name through another prefix: a document with
// both cannot be read back. The candidates are the element's attributes of the local name under
// any prefix, which one selection finds (the DOM's own lookup by name misses those made since the
// load), so the check grows with the element's attributes, not with their square.
void require_no_namesake(const Element& element, BSTR name, const QualifiedName& parts) {
    const std::optional<std::wstring> uri = namespace_of(element, parts.prefix);
    const Bstr expression(L"@*[substring-after(name(),':')='" + std::wstring(parts.local) + L"']");
    const NodeList candidates = select_nodes(element, expression.get());
    for (Node candidate = next_node(candidates); candidate; candidate = next_node(candidates)) {
        const Bstr other = node_name(candidate);
        const std::wstring_view prefix = split_qualified_name(other.view()).prefix;
        if (prefix == parts.prefix || is_namespace_declaration(other.view())) continue;
        if (namespace_of(element, prefix) == uri) {
            refuse_name(name, L"attribute",
                        L"the element has \"" + std::wstring(other.view()) + L"\" in the same namespace");
        }
    }
}

// A namespace declaration added to an element must be one that a reader takes and must leave
// every name of the document in its namespace: the prefixes xml and xmlns are the language's own
// (and the DOM drops a declaration of xml when it writes the document), a prefix cannot be
// declared for no namespace, the namespaces of xml and xmlns belong to those prefixes alone, and a
// prefix already bound where the element is keeps its namespace there (declared again for the same
// namespace, the DOM drops the declaration and answers success).
void require_declaration(const Element& element, BSTR name, BSTR value) {
    const std::wstring_view uri = Bstr::view_of(value);
    const QualifiedName parts = split_qualified_name(Bstr::view_of(name));
    const std::wstring_view prefix = parts.prefix.empty() ? std::wstring_view() : parts.local;
    if (prefix == L"xml" || prefix == L"xmlns") {
        refuse_name(name, L"attribute", L"the prefix " + std::wstring(prefix) + L" cannot be declared");
    }
    if (!prefix.empty() && uri.empty()) {
        refuse_name(name, L"attribute", L"a prefix cannot be declared for no namespace");
    }
    if (uri == kXmlNamespace || uri == kXmlnsNamespace) {
        refuse_name(name, L"attribute", L"the namespace " + std::wstring(uri) + L" belongs to the prefix " +
                                            (uri == kXmlNamespace ? L"xml" : L"xmlns"));
    }
    if (prefix.empty()) return;
    const std::optional<std::wstring> bound = namespace_of(element, prefix);
    if (bound) {
        refuse_name(name, L"attribute",
                    L"the prefix \"" + std::wstring(prefix) + L"\" stands for " + *bound + L" here already");
    }
}

}  // namespace

// An attribute name must be an XML name whose prefix is declared and that does not name, through
// another prefix of the same namespace, an attribute the element has. A namespace declaration is
// judged with its value.
void require_attribute_name(const Element& element, BSTR name, BSTR value) {
    require_name(name, L"attribute");
    const std::wstring_view text = Bstr::view_of(name);
    if (is_namespace_declaration(text)) {
        require_declaration(element, name, value);
        return;
    }
    require_declared_prefix(element, name, L"attribute");
    const QualifiedName parts = split_qualified_name(text);
    if (!parts.prefix.empty()) require_no_namesake(element, name, parts);
}

[[noreturn]] void refuse_namespace_declaration_change(std::wstring_view name) {
    throw Error::described(E_FAIL, L"\"" + std::wstring(name) +
                                       L"\" is a namespace declaration, which the names in the document depend on: "
                                       L"it cannot be changed or removed");
}

}  // namespace orvane::dom
