#include "collections/properties.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "store/property.h"

namespace orvane {

CProperties::CProperties() = default;
CProperties::~CProperties() = default;

com_ptr<CProperty> CProperties::Item(const VARIANT& index) const {
    dom::Node node = std::visit(
        [&](const auto& key) {
            if constexpr (std::is_same_v<std::decay_t<decltype(key)>, Position>) {
                return dom::item(m_oAttrMap, key.value);
            } else {
                return dom::get_named_item(m_oAttrMap, key.get());
            }
        },
        classify_index(index));
    if (!node) return nullptr;
    return CProperty::bound_to(node.as<IXMLDOMAttribute>());
}

com_ptr<IEnumVARIANT> CProperties::NewEnum() { return CPropertyWalker::walk(com_ptr<CProperties>(this)); }

}  // namespace orvane
