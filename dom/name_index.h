#pragma once
// The child elements of elements by name, which lets a lookup by a name or a path of names find
// its node without looking through the children, whatever their number.
//
// The platform's DOM hands out a new node object on every call, also for a node it handed out
// before, so an object says nothing of which node it is. The index knows nodes by the objects it
// holds itself: a registry's document (index_document), the document's top element (root_of), and for
// every element it has indexed, one object for each child element. A lookup it answers hands out
// the object it holds, so a view bound to what it found holds an object the index knows, and that
// view's lookups are answered from the index in turn. Two objects the index knows are two nodes.
// A lookup from an object it does not know (a view from a walk or a position, or from before a
// change it could not follow) is none of its business, and is left to the caller.
//
// The adapter tells it of every change, before and after the DOM makes it (`Following`). A change
// through an object it knows is followed: a child element added at the end of an element, or one
// it handed out taken out. Where it cannot follow a change, it lets go of what the change may
// concern: an element's children, or everything it knows where it cannot tell which node changed.
// What it holds stays until then, or until the registry lets its document go (forget_document):
// about one node object and one entry per child element of every element looked up in, and the
// element's value text node for each of them that a view was bound to (binding_of).

#include "dom/dom.h"

#include <optional>
#include <string_view>

namespace orvane::dom::name_index {

// The index is to know this document's nodes; forget_document lets them go.
void index_document(const Document& document);
void forget_document(const Document& document);
// The document's top element, or null where it holds none; of a document the index knows, the
// same object on every call while the document's children stay as they are.
Node root_of(const Document& document);

// What a path of qualified names joined by "/" ("a", "p:a", "a/p:b/c") selects from `node`: the
// first element in document order whose names, step by step, are written so. A null node where
// there is none; no answer where the index does not know `node`.
std::optional<Node> first_on_path(const Node& node, std::wstring_view path);

// How many elements deep a node the index knows lies in its document's tree (1 for the top
// element); no answer for another node. The index knows elements of a document's tree only: what
// leaves the tree, it lets go of.
std::optional<size_t> level_of(const Node& node);

// What a group view bound to a node holds: the node as an element, and that element's value text
// node (its last child, a text node). The index remembers it for a node it knows once a view has
// been bound there, and answers it while no document has been edited since (dom/edits.h), which
// is exactly while the element's last child stays the same: a view bound to a node that a lookup
// or Root hands out again then asks the DOM nothing. No answer for a node the index does not know,
// or once an edit has been made.
struct Binding {
    Element element;
    Node value_text;
};
std::optional<Binding> binding_of(const Node& node);
void remember_binding(const Node& node, const Binding& binding);

// Told of one change by the adapter: constructed before the DOM makes it, made() once it has.
// A change that was not made (the DOM failed) is treated as one the index could not follow.
class Following {
public:
    explicit Following(const Change& change);
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;
    ~Following();
    void made();

private:
    Change m_oChange;
    bool m_bFollowed = false;  // the parent is known and its children indexed: the change is followed
    bool m_bMade = false;
};

}  // namespace orvane::dom::name_index
