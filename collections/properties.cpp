#include "collections/properties.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "store/property.h"

namespace orvane {

CProperties::CProperties() = default;
CProperties::~CProperties() = default;

com_ptr<CProperty> CProperties::Item(const VARIANT& index) const {
    return visit_index(
        index, [&](long position) { return at(position); },
        [&](BSTR name) { return property_of(dom::get_named_item(m_oAttrMap, name)); });
}

com_ptr<CProperty> CProperties::at(long position) const {
    return property_of(m_oOwner ? dom::attribute_at(m_oAttrMap, m_oOwner, position) : dom::item(m_oAttrMap, position));
}

com_ptr<CProperty> CProperties::walked_at(long position) const { return at(position); }

com_ptr<CProperty> CProperties::property_of(const dom::Node& node) {
    if (!node) return nullptr;
    return CProperty::bound_to(node.as<IXMLDOMAttribute>());
}

com_ptr<IEnumVARIANT> CProperties::NewEnum() { return CPropertyWalker::walk(com_ptr<CProperties>(this)); }

}  // namespace orvane
