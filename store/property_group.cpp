#include "store/property_group.h"

#include "collections/properties.h"
#include "collections/property_groups.h"
#include "store/property.h"

namespace orvane {

CPropertyGroup::CPropertyGroup() = default;
CPropertyGroup::~CPropertyGroup() = default;

com_ptr<CPropertyGroup> CPropertyGroup::bound_to(const dom::Node& node) {
    com_ptr<CPropertyGroup> group = make<CPropertyGroup>();
    group->attach_node(node);
    return group;
}

com_ptr<CPropertyGroup> CPropertyGroup::bound_to_element(dom::Element element) {
    com_ptr<CPropertyGroup> group = make<CPropertyGroup>();
    group->attach_element(std::move(element));
    return group;
}

void CPropertyGroup::attach_node(const dom::Node& node) {
    // A document left without any child (by a load that raised an error) has no root to bind:
    // object not set. Only an element is a group: the platform's DOM lets a comment, a processing
    // instruction or a text node take a child too, and a group bound to one would lose what is
    // written to it: a type mismatch.
    attach_element(dom::as_element(node));
}

void CPropertyGroup::attach_element(dom::Element element) {
    if (!element) raise(ErrorNumber::ObjectNotSet);
    m_oNode = element;
    m_oElement = std::move(element);
    dom::Node last = dom::last_child(m_oNode);  // null when it has no child
    if (last && dom::node_type(last) == NODE_TEXT) {
        m_oValueText = std::move(last);
        return;
    }
    // The element does not end with text: it gets an empty value text node, once.
    m_oValueText = dom::create_text_node(dom::owner_document(m_oNode), Bstr(L"").get());
    dom::append_child(m_oNode, m_oValueText);
}

Bstr CPropertyGroup::Name() const { return dom::node_name(m_oNode); }

Bstr CPropertyGroup::Value() const { return dom::node_value(m_oValueText); }

void CPropertyGroup::Value(BSTR strNew) { dom::set_node_value(m_oValueText, strNew); }

com_ptr<CProperties> CPropertyGroup::Properties() const {
    com_ptr<CProperties> properties = make<CProperties>();
    properties->attach_attribute_map(dom::attributes(m_oNode));
    properties->attach_owner(m_oNode);
    return properties;
}

com_ptr<CPropertyGroups> CPropertyGroup::PropertyGroups() const {
    com_ptr<CPropertyGroups> groups = make<CPropertyGroups>();
    groups->attach_element(m_oElement);
    return groups;
}

}  // namespace orvane
