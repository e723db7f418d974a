#include "dom/namespaces.h"

#include "dom/xml_text.h"

namespace orvane::dom {

std::optional<std::wstring> namespace_of(const Node& node, std::wstring_view prefix) {
    if (prefix == L"xml") return std::wstring(L"http://www.w3.org/XML/1998/namespace");
    const Bstr declaration(L"xmlns:" + std::wstring(prefix));
    for (Node at = node; at && node_type(at) == NODE_ELEMENT; at = parent_node(at)) {
        const Variant uri = get_declaration(as_element(at), declaration.get());
        if (!uri.is_null()) return std::wstring(to_bstr(uri.get()).view());
        // A declaration added since the load is an attribute in no namespace, which the DOM does not
        // find by its name.
        if (const Node attribute = get_qualified_item(attributes(at), declaration.get())) {
            return std::wstring(node_value(attribute).view());
        }
    }
    return std::nullopt;
}

// The DOM answers no declaration of the default namespace as an attribute (see attribute_at): the
// element's start tag, as the DOM writes it, is read instead. That markup ends every line feed of
// the value with a carriage return before it, which goes again.
std::optional<std::wstring> declared_default_namespace(const Node& element) {
    const Bstr markup = xml(clone_node(element, false));
    std::wstring tag(markup.view());
    for (size_t at = tag.find(L"\r\n"); at != std::wstring::npos; at = tag.find(L"\r\n", at)) tag.erase(at, 1);
    constexpr std::wstring_view kDeclaration = L" xmlns=\"";
    const size_t start = tag.find(kDeclaration);
    if (start == std::wstring::npos) return std::nullopt;
    const size_t value = start + kDeclaration.size();
    const size_t end = tag.find(L'"', value);
    if (end == std::wstring::npos) return std::nullopt;
    return unescaped(std::wstring_view(tag).substr(value, end - value));
}

}  // namespace orvane::dom
