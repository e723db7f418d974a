#include "dom/name_index.h"

#include "runtime/thread_slot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::dom::name_index {

namespace {

struct Known;

// Names are looked up as the pattern holds them, without a copy.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>{}(name); }
};

// An element's child elements by name, each name's in document order.
using Names = std::unordered_map<std::wstring, std::vector<Known*>, NameHash, std::equal_to<>>;

struct Known {
    Node node;                        // held, so that the object's address stays this node's
    std::unique_ptr<Names> children;  // made by the first lookup in the node
    bool document = false;            // a registry's document, known until it is forgotten
    std::optional<Binding> binding;   // of the last view bound to the node, which stands while
    std::uint64_t bound_at = 0;       // the edit count is still this
    const std::wstring* name = nullptr;  // the name it is listed under among its parent's children
    size_t level = 0;                    // elements deep in its document's tree; a document is 0
};

// Keyed by the objects' addresses. A map's entries stay where they are while others come and go,
// so a Known* stays valid until its own entry goes.
using Table = std::unordered_map<IXMLDOMNode*, Known>;

// Nodes belong to their apartment's thread, and so does what the index knows of them. The table
// is left at the thread's end, when the DOM may be gone already.
ThreadSlot<Table> tables;

Table& known() {
    if (Table* table = tables.get()) return *table;
    if (!tables.usable()) {
        thread_local Table* table = new Table;
        return *table;
    }
    Table* table = new Table;
    tables.set(table);
    return *table;
}

Known* find(IXMLDOMNode* node) {
    const auto found = known().find(node);
    return found == known().end() ? nullptr : &found->second;
}

void let_go(IXMLDOMNode* node);

// Lets go of the node's children and of everything known below them.
void let_go_of_children(Known& parent) {
    const std::unique_ptr<Names> children = std::move(parent.children);
    if (!children) return;
    for (const auto& [name, entries] : *children) {
        for (Known* entry : entries) let_go(entry->node.get());
    }
}

void let_go(IXMLDOMNode* node) {
    const auto found = known().find(node);
    if (found == known().end()) return;
    let_go_of_children(found->second);
    const Node held = std::move(found->second.node);  // released once the entry is gone
    known().erase(found);
}

// Everything but the documents themselves, which stay known without their children.
void let_go_of_everything() {
    Table gone;
    gone.swap(known());
    for (auto& [address, entry] : gone) {
        if (!entry.document) continue;
        Known& document = known()[address];
        document.node = std::move(entry.node);
        document.document = true;
    }
}

Known& known_as(const Node& node) {
    Known& entry = known()[node.get()];
    if (!entry.node) entry.node = node;
    return entry;
}

// Lists a child element of `parent` under its name, after its namesakes.
void list_child(Known& parent, const Node& child) {
    const auto listed = parent.children->try_emplace(std::wstring(node_name(child).view())).first;
    Known& entry = known_as(child);
    entry.name = &listed->first;
    entry.level = parent.level + 1;
    listed->second.push_back(&entry);
}

Names& children_of(Known& parent) {
    if (parent.children) return *parent.children;
    parent.children = std::make_unique<Names>();
    const auto add = [&](const Node& child) { list_child(parent, child); };
    try {
        // A document's one element is its top element, asked for directly: the DOM answers no next
        // sibling of a document type declaration.
        if (parent.document) {
            if (const Node top = document_element(parent.node.try_as<IXMLDOMDocument2>())) add(top);
        } else {
            for (Node child = first_child(parent.node); child; child = next_sibling(child)) {
                if (node_type(child) == NODE_ELEMENT) add(child);
            }
        }
    } catch (...) {
        let_go_of_children(parent);
        throw;
    }
    return *parent.children;
}

// The first element in document order on the path below `from`: each step's candidates are
// tried in order, and a later one only where an earlier one holds no match.
Known* first_below(Known& from, std::wstring_view path) {
    const size_t slash = path.find(L'/');
    Names& names = children_of(from);
    const auto named = names.find(path.substr(0, slash));
    if (named == names.end() || named->second.empty()) return nullptr;
    if (slash == std::wstring_view::npos) return named->second.front();
    for (Known* candidate : named->second) {
        if (Known* found = first_below(*candidate, path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool has_parent(const Node& node) { return static_cast<bool>(parent_node(node)); }

}  // namespace

void index_document(const Document& document) { known_as(document).document = true; }

void forget_document(const Document& document) { let_go(document.get()); }

Node root_of(const Document& document) {
    Known* known_document = find(document.get());
    if (!known_document) return document_element(document);
    // A document holds one element at most: the one the index holds.
    for (const auto& [name, entries] : children_of(*known_document)) {
        if (!entries.empty()) return entries.front()->node;
    }
    return nullptr;
}

std::optional<Node> first_on_path(const Node& node, std::wstring_view path) {
    Known* from = find(node.get());
    if (!from) return std::nullopt;
    Known* found = first_below(*from, path);
    return found ? found->node : Node();
}

std::optional<size_t> level_of(const Node& node) {
    const Known* entry = find(node.get());
    if (!entry || entry->document) return std::nullopt;
    return entry->level;
}

std::optional<Binding> binding_of(const Node& node) {
    Known* entry = find(node.get());
    if (!entry || !entry->binding) return std::nullopt;
    if (entry->bound_at == edit_count()) return entry->binding;
    entry->binding.reset();  // its nodes need not stay alive for it
    return std::nullopt;
}

void remember_binding(const Node& node, const Binding& binding) {
    if (Known* entry = find(node.get())) {
        entry->binding = binding;
        entry->bound_at = edit_count();
    }
}

Following::Following(const Change& change) : m_oChange(change) {
    if (m_oChange.kind == Change::Kind::Attributes) return;
    const Node parent(m_oChange.parent);
    Known* known_parent = find(m_oChange.parent);
    if (m_oChange.kind == Change::Kind::Load) {
        if (known_parent) let_go_of_children(*known_parent);
        else let_go_of_everything();
        return;
    }
    // Other children than elements are none of the index's business; a fragment's children go in
    // in its place.
    const Node child(m_oChange.child);
    const DOMNodeType type = child ? node_type(child) : NODE_INVALID;
    const bool insertion = m_oChange.kind == Change::Kind::Insertion;
    // A node that has a parent is moved from there, out of whatever lists it.
    if (type == NODE_DOCUMENT_FRAGMENT || (type == NODE_ELEMENT && insertion && has_parent(child))) {
        let_go_of_everything();
        return;
    }
    if (type != NODE_ELEMENT) return;
    if (known_parent) {
        // A removal from children not yet indexed takes out nothing the index knows.
        if (insertion) children_of(*known_parent);
        m_bFollowed = static_cast<bool>(known_parent->children);
        return;
    }
    // A node the index does not know may be one it knows through another object, except where it
    // is in no document's tree (a new element, or one taken out), where the index knows nothing, or
    // is a document without children yet.
    if (!has_parent(parent)) {
        if (node_type(parent) != NODE_DOCUMENT || !first_child(parent)) return;
    }
    let_go_of_everything();
}

Following::~Following() {
    if (!m_bFollowed || m_bMade) return;
    // The DOM failed: what it did is not known.
    if (Known* parent = find(m_oChange.parent)) let_go_of_children(*parent);
}

namespace {

// Brings an indexed element's entries up to a change the DOM has made to its children.
void follow(const Change& change, Known& parent) {
    const Node child(change.child);
    Names& names = *parent.children;
    if (change.kind == Change::Kind::Insertion) {
        // Added after every element (before the value text node, which is last, or at the end): the
        // last of its name. Anywhere else its place among its namesakes is not known.
        const Node reference(change.reference);
        if (reference && next_sibling(reference)) return let_go_of_children(parent);
        list_child(parent, child);
        return;
    }
    // A removal: of the entry that is this object, or of one the index cannot tell.
    const Known* removed = find(child.get());
    const auto named = removed && removed->name ? names.find(*removed->name) : names.end();
    if (named != names.end()) {
        std::vector<Known*>& entries = named->second;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if ((*entry)->node.get() != child.get()) continue;
            entries.erase(entry);
            return let_go(child.get());
        }
    }
    let_go_of_children(parent);
}

}  // namespace

void Following::made() {
    if (!m_bFollowed) return;
    m_bMade = true;
    Known* parent = find(m_oChange.parent);
    if (!parent || !parent->children) return;
    // The change is made whatever becomes of following it: where the index cannot, it lets go.
    try {
        follow(m_oChange, *parent);
    } catch (...) {
        let_go_of_children(*parent);
    }
}

}  // namespace orvane::dom::name_index
