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

// A child that is no element (a comment, a processing instruction, text between sub-groups) is
// refused as a type mismatch, as Item refuses it at the same position: the platform's DOM lets
// such nodes take a value text node without complaint, and a group bound to one would write its
// value where no one can read it back.
com_ptr<IDispatch> CPropGrpWalker::ViewAt(long position) const {
    dom::Node child = dom::item(dom::child_nodes(m_oGroups->Element()), position);
    return CPropertyGroup::bound_to(child.as<IXMLDOMElement>());
}

}  // namespace orvane
