#include "collections/walkers.h"

#include "store/property.h"
#include "store/property_group.h"

namespace orvane {

CPropertyWalker::CPropertyWalker() = default;
CPropertyWalker::~CPropertyWalker() = default;
CPropGrpWalker::CPropGrpWalker() = default;
CPropGrpWalker::~CPropGrpWalker() = default;

long CPropertyWalker::Bound() const { return dom::length(m_oProps->AttributeMap()); }

com_ptr<IDispatch> CPropertyWalker::ViewAt(long position) const {
    return CProperty::bound_to(dom::item(m_oProps->AttributeMap(), position).as<IXMLDOMAttribute>());
}

// The element's last child is its value text node, which is no sub-group.
long CPropGrpWalker::Bound() const { return dom::length(dom::child_nodes(m_oGroups->Element())) - 1; }

// Binding refuses a child that is no element (a comment, a processing instruction, text between
// sub-groups) as a type mismatch, as Item refuses it at the same position.
com_ptr<IDispatch> CPropGrpWalker::ViewAt(long position) const {
    return CPropertyGroup::bound_to(dom::item(dom::child_nodes(m_oGroups->Element()), position));
}

}  // namespace orvane
