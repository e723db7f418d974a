#include "collections/property_groups.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "store/property_group.h"

namespace orvane {

CPropertyGroups::CPropertyGroups() = default;
CPropertyGroups::~CPropertyGroups() = default;

long CPropertyGroups::Count() const { return dom::length(dom::child_nodes(m_oElement)) - 1; }

dom::Node CPropertyGroups::ChildAt(long position) const {
    // The value text node is never handed out as a group.
    if (position == dom::length(dom::child_nodes(m_oElement)) - 1 &&
        dom::node_type(dom::last_child(m_oElement)) == NODE_TEXT) {
        raise(ErrorNumber::SubscriptOutOfRange);
    }
    return dom::item(dom::child_nodes(m_oElement), position);
}

com_ptr<CPropertyGroup> CPropertyGroups::Item(const VARIANT& index) const {
    dom::Node node = std::visit(
        [&](const auto& key) {
            if constexpr (std::is_same_v<std::decay_t<decltype(key)>, Position>) {
                return ChildAt(key.value);
            } else {
                return dom::select_single_node(m_oElement, key.get());
            }
        },
        classify_index(index));
    if (!node) return nullptr;
    return CPropertyGroup::bound_to(node.as<IXMLDOMElement>());
}

com_ptr<IEnumVARIANT> CPropertyGroups::NewEnum() { return CPropGrpWalker::walk(com_ptr<CPropertyGroups>(this)); }

}  // namespace orvane
