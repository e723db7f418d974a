#include "collections/properties.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "store/property.h"

namespace orvane {

CProperties::CProperties() = default;
CProperties::~CProperties() = default;

com_ptr<CProperty> CProperties::Item(const VARIANT& index) const {
    return visit_index(
        index, [&](long position) { return At(position); },
        [&](BSTR name) { return PropertyOf(dom::get_named_item(m_oAttrMap, name)); });
}

com_ptr<CProperty> CProperties::At(long position) const {
    return PropertyOf(m_oOwner ? dom::attribute_at(m_oAttrMap, m_oOwner, position) : dom::item(m_oAttrMap, position));
}

com_ptr<CProperty> CProperties::WalkedAt(long position) const { return At(position); }

com_ptr<CProperty> CProperties::PropertyOf(const dom::Node& node) {
    if (!node) return nullptr;
    return CProperty::bound_to(node.as<IXMLDOMAttribute>());
}

com_ptr<IEnumVARIANT> CProperties::NewEnum() { return CPropertyWalker::walk(com_ptr<CProperties>(this)); }

}  // namespace orvane
