#include "store/property.h"

namespace orvane {

CProperty::CProperty(const dom::Attribute& attribute) { m_oAttr = attribute; }
CProperty::~CProperty() = default;

}  // namespace orvane
