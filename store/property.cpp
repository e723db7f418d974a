/*
 * Binds a property view to its attribute, storing the element first.
 */
#include "store/property.h"

namespace orvane {

CProperty::CProperty(const dom::Attribute& attribute, const dom::Node& element) : m_oElement(element) {
    m_oAttr = attribute;
}
CProperty::~CProperty() = default;

}  // namespace orvane
