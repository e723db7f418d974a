/*
 * Creates property views in two steps, an empty object and then the attribute it works on.
 */
#include "store/property.h"

namespace orvane {

CProperty::CProperty() = default;
CProperty::~CProperty() = default;

com_ptr<CProperty> CProperty::bound_to(const dom::Attribute& attribute) {
    com_ptr<CProperty> property = make<CProperty>();
    property->attach_attribute(attribute);
    return property;
}

}  // namespace orvane
