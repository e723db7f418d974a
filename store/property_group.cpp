#include "store/property_group.h"

#include "collections/properties.h"
#include "collections/property_groups.h"
#include "dom/name_index.h"
#include "store/property.h"

namespace orvane {

CPropertyGroup::~CPropertyGroup() = default;

com_ptr<CPropertyGroup> CPropertyGroup::bound_to(const dom::Node& node) {
    // A document left without any child (by a load that raised an error) has no root to bind:
    // object not set. Only an element is a group: the platform's DOM lets a comment, a processing
    // instruction or a text node take a child too, and a group bound to one would lose what is
    // written to it: a type mismatch.
    // A node that a lookup or Root hands out again was mostly bound before, and while no document
    // has been edited since, that binding stands.
    if (std::optional<dom::name_index::Binding> known = dom::name_index::binding_of(node)) {
        return make<CPropertyGroup>(std::move(known->element), std::move(known->value_text));
    }
    com_ptr<CPropertyGroup> group = make<CPropertyGroup>(dom::as_element(node));
    dom::name_index::remember_binding(node, {group->m_oElement, group->m_oValueText});
    return group;
}

CPropertyGroup::CPropertyGroup(dom::Element element, dom::Node value_text)
    : m_oElement(std::move(element)), m_oValueText(std::move(value_text)) {}

CPropertyGroup::CPropertyGroup(dom::Element element) : m_oElement(std::move(element)) {
    if (!m_oElement) raise(ErrorNumber::ObjectNotSet);
    dom::Node last = dom::last_child(m_oElement);  // null when it has no child
    if (last && dom::node_type(last) == NODE_TEXT) {
        m_oValueText = std::move(last);
        return;
    }
    // The element does not end with text: it gets an empty value text node, once.
    m_oValueText = dom::create_text_node(dom::owner_document(m_oElement), Bstr(L"").get());
    dom::append_child(m_oElement, m_oValueText);
}

Bstr CPropertyGroup::Name() const { return dom::node_name(m_oElement); }

Bstr CPropertyGroup::Value() const { return dom::node_value(m_oValueText); }

void CPropertyGroup::Value(BSTR strNew) { dom::set_node_value(m_oValueText, strNew); }

com_ptr<CProperties> CPropertyGroup::Properties() const {
    return make<CProperties>(dom::attributes(m_oElement), m_oElement);
}

com_ptr<CPropertyGroups> CPropertyGroup::PropertyGroups() const {
    return make<CPropertyGroups>(m_oElement);
}

}  // namespace orvane
