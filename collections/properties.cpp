#include "collections/properties.h"

#include "collections/index.h"
#include "collections/walkers.h"
#include "dom/name_lookup.h"
#include "store/property.h"

namespace orvane {

CProperties::CProperties(dom::AttributeMap map, dom::Node element)
    : m_oAttrMap(std::move(map)), m_oOwner(std::move(element)) {}
CProperties::~CProperties() = default;

com_ptr<CProperty> CProperties::Item(const VARIANT& index) const {
    return visit_index(
        index, [&](long position) { return at(position); },
        [&](BSTR name) {
            return property_of(dom::find_attribute(m_oAttrMap, m_oOwner, name));
        });
}

com_ptr<CProperty> CProperties::at(long position) const {
    return property_of(dom::attribute_at(m_oAttrMap, m_oOwner, position));
}

// Up to here the map's item costs less than a selection of every attribute.
constexpr long kFirstSnapshotPosition = 128;

com_ptr<CProperty> CProperties::walked_at(long position, WalkCursor& cursor) const {
    if (cursor.snapshot && cursor.edits != dom::edit_count()) cursor.snapshot = nullptr;
    if (!cursor.snapshot && position >= kFirstSnapshotPosition) take_snapshot(cursor);
    if (!cursor.snapshot) return at(position);
    return position < cursor.length ? property_of(dom::item(cursor.snapshot, position)) : nullptr;
}

void CProperties::take_snapshot(WalkCursor& cursor) const {
    dom::NodeList attributes = dom::select_nodes(m_oOwner, Bstr(L"@*").get());
    const long length = dom::length(attributes);
    // The selection holds the element's attributes in the map's order, but not its namespace
    // declarations, which the map holds as well: such an element is read through the map.
    if (length != dom::length(m_oAttrMap)) return;
    cursor.snapshot = std::move(attributes);
    cursor.length = length;
    cursor.edits = dom::edit_count();
}

com_ptr<CProperty> CProperties::property_of(const dom::Node& node) const {
    if (!node) return nullptr;
    return make<CProperty>(dom::as_attribute(node), m_oOwner);
}

com_ptr<IEnumVARIANT> CProperties::NewEnum() { return CPropertyWalker::walk(com_ptr<CProperties>(this)); }

}  // namespace orvane
