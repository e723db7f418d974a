// Reaching a group by a path relative to another, creating the missing groups on request.

#include "collections/property_groups.h"
#include "dom/xml_text.h"
#include "store/property_group.h"

namespace orvane {

com_ptr<CPropertyGroup> CPropertyGroup::SubPropGroup(BSTR strSub, bool bCreate) {
    // The whole string is first tried as one pattern; an invalid pattern finds nothing.
    dom::Node found;
    suppress([&] { found = dom::select_single_node(m_oElement, strSub); });
    if (found) {
        if (dom::node_type(found) != NODE_ELEMENT) return nullptr;
        return bound_to(found);
    }
    if (!bCreate) return nullptr;
    return create_sub_prop_group(strSub);
}

com_ptr<CPropertyGroup> CPropertyGroup::create_sub_prop_group(BSTR strPath) {
    com_ptr<CPropertyGroup> current(this);
    std::wstring_view rest = Bstr::view_of(strPath);
    bool current_is_new = false;  // below a group just made, no plain name exists yet
    for (;;) {
        const size_t slash = rest.find(L'/');
        const Bstr segment(rest.substr(0, slash));
        if (!segment.empty() && segment.view().front() == L'@') raise(ErrorNumber::SubscriptOutOfRange);

        // A segment is looked up once, as a selection: an element found is the next group, and
        // anything else found already exists and cannot become one; an invalid pattern finds
        // nothing. A pattern that is no plain name ("..", "text()") may find something even below
        // a new group.
        com_ptr<CPropertyGroup> next;
        if (!current_is_new || !dom::is_qualified_name(segment.view())) {
            dom::Node found;
            suppress([&] { found = dom::select_single_node(current->m_oElement, segment.get()); });
            if (found) {
                suppress([&] { next = bound_to(found); });
                if (!next) raise(ErrorNumber::DuplicateKey);
            }
        }
        current_is_new = !next;
        current = next ? next : current->insert_new_group(segment.get(), nullptr);

        if (slash == std::wstring_view::npos) return current;
        rest.remove_prefix(slash + 1);
    }
}

}  // namespace orvane
