#pragma once
// CProperty: the view onto one attribute of a group element. It holds the attribute node and
// nothing else; every read and write goes straight to the node. Its hold is counted, so that a
// removal of the property leaves the node alive for the view (dom/held.h).

#include "dom/dom.h"
#include "interfaces/shims.h"

namespace orvane {

class CProperty final : public implements<CProperty, _CProperty> {
public:
    explicit CProperty(const dom::Attribute& attribute);
    ~CProperty() override;

    Bstr Name() const { return dom::name(m_oAttr); }
    Bstr Value() const { return dom::value(m_oAttr); }
    void Value(BSTR strNew) { dom::set_value(m_oAttr, strNew); }

private:
    dom::Held<IXMLDOMAttribute> m_oAttr;
};

}  // namespace orvane
