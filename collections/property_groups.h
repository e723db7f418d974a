#pragma once
// CPropertyGroups: the live collection of a group's sub-groups: the element's child nodes, less
// the value text node that the layout keeps last.

#include "dom/dom.h"
#include "interfaces/shims.h"

namespace orvane {

class CPropertyGroup;

class CPropertyGroups final : public implements<CPropertyGroups, _CPropertyGroups> {
public:
    CPropertyGroups();
    ~CPropertyGroups() override;

    long Count() const;
    com_ptr<CPropertyGroup> Item(const VARIANT& index) const;
    com_ptr<IEnumVARIANT> NewEnum();

    // Library-internal.
    dom::Element Element() const { return m_oElement; }
    void attach_element(const dom::Element& element);
    // The sub-group at a position, or null past the end; the value text node's position is out
    // of range.
    com_ptr<CPropertyGroup> at(long position) const;
    // What a walk hands out at a position, or null at its end: the value text node's position
    // ends it.
    com_ptr<CPropertyGroup> walked_at(long position) const;

private:
    static com_ptr<CPropertyGroup> group_of(const dom::Node& node);
    // The sub-group at a position, or null past the end and at the value text node's place (which
    // value_text then reports).
    com_ptr<CPropertyGroup> view_at(long position, bool& value_text) const;

    dom::Element m_oElement;
    dom::NodeList m_oChildren;  // the element's live list of children
};

}  // namespace orvane
