#include "dom/name_lookup.h"

#include "dom/name_index.h"
#include "dom/name_policy.h"
#include "dom/xml_text.h"

namespace orvane::dom {

namespace {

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

// A group mostly has few children: a single name is looked for among the first ones directly,
// which costs less than a selection, and the selection looks through the rest.
constexpr int kChildrenLookedAt = 16;

// Qualified names joined by "/", without an attribute step: what the name index answers.
bool is_path_of_names(std::wstring_view pattern) {
    for (size_t start = 0;;) {
        const size_t slash = pattern.find(L'/', start);
        if (!is_qualified_name(pattern.substr(start, slash == std::wstring_view::npos ? slash : slash - start))) {
            return false;
        }
        if (slash == std::wstring_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

std::optional<Node> select_by_names(const Node& node, std::wstring_view pattern) {
    // From a node the index knows, a path of names is answered there, at a cost that does not grow
    // with the number of children.
    if (is_path_of_names(pattern)) {
        if (std::optional<Node> found = name_index::first_on_path(node, pattern)) return found;
    }
    const std::optional<std::wstring> expression = name_path_expression(pattern);
    if (!expression) return std::nullopt;
    if (is_qualified_name(pattern)) {
        Node child = first_child(node);
        for (int looked = 0; child && looked < kChildrenLookedAt; ++looked) {
            // A processing instruction's name is its target, which may be written like an element's.
            if (node_name(child).view() == pattern && node_type(child) == NODE_ELEMENT) return child;
            child = next_sibling(child);
        }
        if (!child) return Node();
    }
    return evaluate_single_node(node, Bstr(*expression).get());
}

Node find_attribute(const AttributeMap& map, const Node& element, BSTR name) {
    const std::wstring_view text = Bstr::view_of(name);
    // The DOM finds a loaded attribute also through another prefix of its namespace ("b:k" finds
    // "a:k" where a and b name one namespace): a name finds only the attribute written so.
    if (Node found = get_named_item(map, name)) {
        if (found_by_the_dom(text) || node_name(found).view() == text) return found;
    }
    if (!is_qualified_name(text) || found_by_the_dom(text)) return nullptr;
    const bool declaration = is_namespace_declaration(text);
    // Prefixed attributes and declarations made since the load (and loaded ones whose prefix
    // nothing declares) are attributes the DOM holds in no namespace, under their whole name.
    if (Node found = get_qualified_item(map, name)) return found;
    if (!declaration) return nullptr;
    // The declarations the document was loaded with: the map holds them after the attributes.
    for (long position = length(map) - 1; position >= 0; --position) {
        Node at = attribute_at(map, element, position);
        if (at && node_name(at).view() == text) return at;
    }
    return nullptr;
}

bool found_by_the_dom(std::wstring_view name) {
    return split_qualified_name(name).prefix.empty() && !is_namespace_declaration(name);
}

}  // namespace orvane::dom
