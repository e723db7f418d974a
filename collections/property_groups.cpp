#include "collections/property_groups.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "store/property_group.h"

namespace orvane {

CPropertyGroups::CPropertyGroups() = default;
CPropertyGroups::~CPropertyGroups() = default;

// The layout keeps the element's value text node as its last child, and it is no sub-group:
// every child before it is one, and the position just past them is the value text node's.
long CPropertyGroups::Count() const { return dom::length(dom::child_nodes(m_oElement)) - 1; }

com_ptr<CPropertyGroup> CPropertyGroups::At(long position) const {
    if (position >= 0 && position == Count() && dom::node_type(dom::last_child(m_oElement)) == NODE_TEXT) {
        raise(ErrorNumber::SubscriptOutOfRange);
    }
    return GroupOf(dom::item(dom::child_nodes(m_oElement), position));
}

com_ptr<CPropertyGroup> CPropertyGroups::Item(const VARIANT& index) const {
    return visit_index(
        index, [&](long position) { return At(position); },
        [&](BSTR pattern) { return GroupOf(dom::select_single_node(m_oElement, pattern)); });
}

// Binding refuses a node that is no element (a comment, a processing instruction, text between
// sub-groups, an attribute that a pattern selected) as a type mismatch.
com_ptr<CPropertyGroup> CPropertyGroups::GroupOf(const dom::Node& node) {
    if (!node) return nullptr;
    return CPropertyGroup::bound_to(node);
}

com_ptr<IEnumVARIANT> CPropertyGroups::NewEnum() { return CPropGrpWalker::walk(com_ptr<CPropertyGroups>(this)); }

}  // namespace orvane
