#include "dom/name_lookup.h"

#include "dom/name_policy.h"
#include "dom/xml_text.h"

namespace orvane::dom {

// Each name becomes a test of name(), which XPath answers with the name as written. A qualified
// name holds no quote, so it stands in the literal as it is.
std::optional<std::wstring> name_path_expression(std::wstring_view pattern) {
    std::wstring expression;
    for (size_t start = 0;;) {
        const size_t slash = pattern.find(L'/', start);
        std::wstring_view step = pattern.substr(start, slash == std::wstring_view::npos ? slash : slash - start);
        const bool attribute = !step.empty() && step.front() == L'@';
        if (attribute) {
            if (slash != std::wstring_view::npos) return std::nullopt;  // an attribute has no children
            step.remove_prefix(1);
        }
        if (!is_qualified_name(step)) return std::nullopt;
        if (!expression.empty()) expression += L'/';
        expression += attribute ? L"@*[name()='" : L"*[name()='";
        expression += step;
        expression += L"']";
        if (slash == std::wstring_view::npos) return expression;
        start = slash + 1;
    }
}

Node find_attribute(const AttributeMap& map, const Node& element, BSTR name) {
    if (Node found = get_named_item(map, name)) return found;
    const std::wstring_view text = Bstr::view_of(name);
    if (!is_qualified_name(text)) return nullptr;
    const bool declaration = is_namespace_declaration(text);
    if (split_qualified_name(text).prefix.empty() && !declaration) return nullptr;
    // Prefixed attributes and declarations made since the load are attributes the DOM made
    // without a namespace: the selection finds them by name.
    if (Node found = select_single_node(element, Bstr(L"@" + std::wstring(text)).get())) return found;
    if (!declaration) return nullptr;
    // The declarations the document was loaded with: the map holds them after the attributes.
    for (long position = length(map) - 1; position >= 0; --position) {
        Node at = attribute_at(map, element, position);
        if (at && node_name(at).view() == text) return at;
    }
    return nullptr;
}

}  // namespace orvane::dom
