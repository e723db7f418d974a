#pragma once
// CProperties: the live collection of a group's properties, a view onto the attribute map of
// the group's element.

#include "dom/dom.h"
#include "interfaces/shims.h"

namespace orvane {

class CProperty;

class CProperties final : public implements<CProperties, _CProperties> {
public:
    CProperties();
    ~CProperties() override;

    long Count() const { return dom::length(m_oAttrMap); }
    com_ptr<CProperty> Item(const VARIANT& index) const;
    com_ptr<IEnumVARIANT> NewEnum();

    // Library-internal.
    dom::AttributeMap AttributeMap() const { return m_oAttrMap; }
    void attach_attribute_map(const dom::AttributeMap& map) { m_oAttrMap = map; }
    // The element whose map it is: a position that the map fails to hand out is read through it
    // (see dom::attribute_at).
    void attach_owner(const dom::Node& element) { m_oOwner = element; }
    // The property at a position, or null past the end.
    com_ptr<CProperty> at(long position) const;
    // What a walk hands out at a position, or null at its end: here the same as At.
    com_ptr<CProperty> walked_at(long position) const;

private:
    static com_ptr<CProperty> property_of(const dom::Node& node);

    dom::AttributeMap m_oAttrMap;
    dom::Node m_oOwner;
};

}  // namespace orvane
