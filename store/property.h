#pragma once
// CProperty: the view onto one attribute of a group element. It holds the attribute node and the
// element it was read from; every read and write goes straight to the node. Its hold is counted,
// so that a removal of the property leaves the node alive for the view (dom/held.h).

#include "dom/dom.h"
#include "interfaces/shims.h"

namespace orvane {

class CProperty final : public implements<CProperty, _CProperty> {
public:
    CProperty(const dom::Attribute& attribute, const dom::Node& element);
    ~CProperty() override;

    Bstr Name() const { return dom::name(m_oAttr); }
    Bstr Value() const { return dom::value(m_oAttr); }
    void Value(BSTR strNew) { dom::set_value(m_oAttr, strNew); }

private:
    // The platform's DOM hands out a namespace declaration of a loaded document as an attribute
    // node of its own, which it frees, when its last reference goes, by reading the document it
    // came from. A reload or the registry's end lets that document go while the view lives; the
    // element keeps it until the attribute has gone (members end in reverse order).
    dom::Node m_oElement;
    dom::Held<IXMLDOMAttribute> m_oAttr;
};

}  // namespace orvane
