#pragma once
// CProperties: the live collection of a group's properties, a view onto the attribute map of
// the group's element.

#include "dom/dom.h"
#include "interfaces/shims.h"

#include <cstdint>

namespace orvane {

class CProperty;

class CProperties final : public implements<CProperties, _CProperties> {
public:
    // The collection of `element`'s properties, `map` being its attribute map.
    CProperties(dom::AttributeMap map, dom::Node element);
    ~CProperties() override;

    long Count() const { return dom::length(m_oAttrMap); }
    com_ptr<CProperty> Item(const VARIANT& index) const;
    com_ptr<IEnumVARIANT> NewEnum();

    // Library-internal: the property at a position, or null past the end.
    com_ptr<CProperty> at(long position) const;
    // Where a walk stands. The map's item counts its way from the first attribute, and an
    // attribute has no next sibling; so a walk that has gone far takes a snapshot of the element's
    // attributes, a selection whose items the DOM reaches in one step, and reads it while no
    // document has been edited since (dom/edits.h). The snapshot counts as a hold on attributes.
    struct WalkCursor {
        dom::Held<IXMLDOMNodeList> snapshot;
        long length = 0;
        std::uint64_t edits = 0;
    };
    // What a walk hands out at a (non-negative) position, or null at its end: the same as at.
    com_ptr<CProperty> walked_at(long position, WalkCursor& cursor) const;

private:
    com_ptr<CProperty> property_of(const dom::Node& node) const;
    void take_snapshot(WalkCursor& cursor) const;

    dom::AttributeMap m_oAttrMap;
    // The element whose map it is: a position that the map fails to hand out is read through it
    // (see dom::attribute_at).
    dom::Node m_oOwner;
};

}  // namespace orvane
