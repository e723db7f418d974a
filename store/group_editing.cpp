// The editing members of a group: each is a short, fixed sequence of DOM operations on the
// group's element. New sub-groups always go immediately before the value text node, which so
// stays the element's last child.

#include "collections/index.h"
#include "collections/properties.h"
#include "collections/property_groups.h"
#include "dom/name_index.h"
#include "dom/nesting_policy.h"
#include "store/property.h"
#include "store/property_group.h"

#include <optional>
#include <utility>

namespace orvane {

com_ptr<CProperty> CPropertyGroup::AddProperty(BSTR strName, BSTR strValue) {
    if (Bstr::view_of(strName).empty()) raise(ErrorNumber::SubscriptOutOfRange);
    // An attribute that exists with an empty value is present too.
    if (!dom::get_attribute(m_oElement, strName).is_null()) raise(ErrorNumber::DuplicateKey);
    dom::set_attribute(m_oElement, strName, strValue);
    return make<CProperty>(dom::get_attribute_node(m_oElement, strName), node());
}

void CPropertyGroup::RemoveProperty(const VARIANT& index) {
    const dom::AttributeMap map = dom::attributes(m_oElement);
    const bool removed = visit_index(
        index, [&](long position) { return dom::remove_attribute_at(map, m_oElement, position); },
        [&](BSTR name) { return dom::remove_attribute(map, m_oElement, name); });
    // Nothing at that index: there is no object to remove.
    if (!removed) raise(ErrorNumber::ObjectNotSet);
}

com_ptr<CPropertyGroup> CPropertyGroup::AddPropertyGroup(BSTR strName, BSTR strValue) {
    // The existence test is a selection: whatever it finds, of any kind, counts as existing; a
    // name that is no valid pattern finds nothing and is left for createElement to judge.
    dom::Node existing;
    suppress([&] { existing = dom::select_single_node(m_oElement, strName); });
    if (existing) raise(ErrorNumber::DuplicateKey);
    return insert_new_group(strName, strValue);
}

com_ptr<CPropertyGroup> CPropertyGroup::insert_new_group(BSTR strName, BSTR strValue) {
    if (Bstr::view_of(strName).empty()) raise(ErrorNumber::InvalidProcedureCall);
    dom::require_readable_nesting(m_oElement, nullptr);
    // The new group gets its value before it is inserted: a value that is refused adds nothing.
    dom::Element element = dom::create_element(m_oElement, strName);
    com_ptr<CPropertyGroup> group = make<CPropertyGroup>(element);
    group->Value(strValue);
    dom::insert_before(m_oElement, element, m_oValueText);
    // A lookup of the new group is answered with this very element where the index follows it.
    dom::name_index::remember_binding(element, {element, group->m_oValueText});
    return group;
}

void CPropertyGroup::RemovePropertyGroup(const VARIANT& index) {
    com_ptr<CPropertyGroup> group = PropertyGroups()->Item(index);
    if (!group) raise(ErrorNumber::ObjectNotSet);
    dom::Node before = dom::previous_sibling(group->node());
    if (before && dom::node_type(before) != NODE_TEXT) before = nullptr;
    dom::remove_child(m_oElement, group->node());
    // What followed the removed group now follows the text before it.
    if (before) join_texts(before, dom::next_sibling(before));
}

// A removal has left the text `before` followed by `after`: two texts side by side are one text
// in the file, and they become one here too, the later one, which may be the value text node that
// views hold.
void CPropertyGroup::join_texts(const dom::Node& before, const dom::Node& after) {
    if (!after || dom::node_type(after) != NODE_TEXT) return;
    const std::wstring joined = std::wstring(dom::node_value(before).view()) + std::wstring(dom::node_value(after).view());
    dom::set_node_value(after, Bstr(joined).get());
    dom::remove_child(m_oElement, before);
}

void CPropertyGroup::AddPropertyGroupObj(_CPropertyGroup* oPropGrp) {
    if (!oPropGrp) raise(ErrorNumber::ObjectNotSet);
    com_ptr<CPropertyGroup> source = implementation_of(oPropGrp);
    if (!source) raise(ErrorNumber::TypeMismatch);
    dom::require_readable_nesting(m_oElement, source->node());
    // The copy is taken before it is inserted, so a group can copy itself or an ancestor.
    dom::Node copy = dom::clone_node(source->node(), true);
    dom::insert_before(m_oElement, copy, m_oValueText);
}

Bstr CPropertyGroup::getNamedProp(BSTR Name, BSTR Default) {
    // A read that fails, whatever the reason, counts as a missing property: the default is then
    // stored and answered, and only the errors of storing it reach the caller.
    std::optional<Bstr> stored;
    suppress([&] {
        Variant value = dom::get_attribute(m_oElement, Name);
        if (!value.is_null()) stored = to_bstr(std::move(value));
    });
    if (stored) return std::move(*stored);
    AddProperty(Name, Default);
    return Bstr(Bstr::view_of(Default));
}

}  // namespace orvane
