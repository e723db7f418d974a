#include "collections/property_groups.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "store/property_group.h"

namespace orvane {

CPropertyGroups::CPropertyGroups(const dom::Element& element) : m_oElement(element) {}
CPropertyGroups::~CPropertyGroups() = default;

// The list is live: every call on it reads the element's children as they are then. It is asked
// for on the first count or position: a lookup by name (the removals' and paths' too) needs none.
const dom::NodeList& CPropertyGroups::children() const {
    if (!m_oChildren) m_oChildren = dom::child_nodes(m_oElement);
    return m_oChildren;
}

// The layout keeps the element's value text node as its last child, and it is no sub-group:
// every child before it is one, and the position just past them is the value text node's.
long CPropertyGroups::Count() const { return dom::length(children()) - 1; }

// The list's item walks the children from the first, as its length does. The value text node is
// known without counting them all: binding a group makes it the element's last child and every
// edit inserts before it, so an element is never last, and a child that is none is the value text
// node exactly when it has no next sibling.
com_ptr<CPropertyGroup> CPropertyGroups::view_of(const dom::Node& child, bool& value_text) {
    value_text = false;
    if (!child) return nullptr;
    if (dom::Element element = child.try_as<IXMLDOMElement>()) {
        return make<CPropertyGroup>(std::move(element));
    }
    value_text = !dom::next_sibling(child);
    return value_text ? nullptr : group_of(child);
}

// The first child is the element's own to hand out: a walk, and a look at position 0, make no list.
dom::Node CPropertyGroups::child_at(long position) const {
    return position == 0 ? dom::first_child(m_oElement) : dom::item(children(), position);
}

com_ptr<CPropertyGroup> CPropertyGroups::at(long position) const {
    bool value_text = false;
    com_ptr<CPropertyGroup> group = view_of(child_at(position), value_text);
    if (value_text) raise(ErrorNumber::SubscriptOutOfRange);
    return group;
}

com_ptr<CPropertyGroup> CPropertyGroups::walked_at(long position, WalkCursor& cursor) const {
    const bool follows = cursor.child && cursor.position == position - 1 && cursor.edits == dom::edit_count();
    dom::Node child = follows ? dom::next_sibling(cursor.child) : child_at(position);
    bool value_text = false;
    com_ptr<CPropertyGroup> group = view_of(child, value_text);
    // Taken after the binding, which may have given the child a value text node: that edit is
    // inside the child and moves none of its siblings.
    if (group) cursor = {std::move(child), position, dom::edit_count()};
    return group;
}

com_ptr<CPropertyGroup> CPropertyGroups::Item(const VARIANT& index) const {
    return visit_index(
        index, [&](long position) { return at(position); },
        [&](BSTR pattern) { return group_of(dom::select_single_node(m_oElement, pattern)); });
}

// Binding refuses a node that is no element (a comment, a processing instruction, text between
// sub-groups, an attribute that a pattern selected) as a type mismatch.
com_ptr<CPropertyGroup> CPropertyGroups::group_of(const dom::Node& node) {
    if (!node) return nullptr;
    return CPropertyGroup::bound_to(node);
}

com_ptr<IEnumVARIANT> CPropertyGroups::NewEnum() { return CPropGrpWalker::walk(com_ptr<CPropertyGroups>(this)); }

}  // namespace orvane
