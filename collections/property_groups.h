#pragma once
// CPropertyGroups: the live collection of a group's sub-groups: the element's child nodes, less
// the value text node that the layout keeps last.

#include "dom/dom.h"
#include "interfaces/shims.h"

#include <cstdint>

namespace orvane {

class CPropertyGroup;

class CPropertyGroups final : public implements<CPropertyGroups, _CPropertyGroups> {
public:
    explicit CPropertyGroups(const dom::Element& element);
    ~CPropertyGroups() override;

    long Count() const;
    com_ptr<CPropertyGroup> Item(const VARIANT& index) const;
    com_ptr<IEnumVARIANT> NewEnum();

    // Library-internal: the sub-group at a position, or null past the end; the value text node's position is out
    // of range.
    com_ptr<CPropertyGroup> at(long position) const;
    // Where a walk stands: the child it handed out last, that child's position, and the count of
    // document edits then (dom/edits.h). While no document has been edited since, the child at
    // the next position is that child's next sibling, which the DOM reaches in one step, where
    // the list's item counts its way from the first child.
    struct WalkCursor {
        dom::Node child;
        long position = -1;
        std::uint64_t edits = 0;
    };
    // What a walk hands out at a (non-negative) position, or null at its end: the value text
    // node's position ends it. The cursor is read and moved on.
    com_ptr<CPropertyGroup> walked_at(long position, WalkCursor& cursor) const;

private:
    static com_ptr<CPropertyGroup> group_of(const dom::Node& node);
    // The sub-group a child is, or null for none (past the end) and for the value text node (which
    // value_text then reports).
    static com_ptr<CPropertyGroup> view_of(const dom::Node& child, bool& value_text);

    const dom::NodeList& children() const;
    dom::Node child_at(long position) const;  // null where there is none

    dom::Element m_oElement;
    mutable dom::NodeList m_oChildren;  // the element's live list of children, once asked for
};

}  // namespace orvane
