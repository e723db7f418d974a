// Reaching a group by a path relative to another, creating the missing groups on request.

#include "collections/property_groups.h"
#include "store/property_group.h"

namespace orvane {

com_ptr<CPropertyGroup> CPropertyGroup::SubPropGroup(BSTR strSub, bool bCreate) {
    // The whole string is first tried as one pattern; an invalid pattern finds nothing.
    dom::Node found;
    suppress([&] { found = dom::select_single_node(m_oNode, strSub); });
    if (found) {
        if (dom::node_type(found) != NODE_ELEMENT) return nullptr;
        return bound_to(found);
    }
    if (!bCreate) return nullptr;
    return CreateSubPropGroup(strSub);
}

com_ptr<CPropertyGroup> CPropertyGroup::CreateSubPropGroup(BSTR strPath) {
    com_ptr<CPropertyGroup> current(this);
    std::wstring_view rest = Bstr::view_of(strPath);
    for (;;) {
        const size_t slash = rest.find(L'/');
        const std::wstring_view segment = rest.substr(0, slash);
        if (!segment.empty() && segment.front() == L'@') raise(ErrorNumber::SubscriptOutOfRange);

        com_ptr<CPropertyGroup> next;
        suppress([&] { next = current->PropertyGroups()->Item(Variant::of_string(segment).get()); });
        if (!next) next = current->AddPropertyGroup(Bstr(segment).get(), nullptr);
        current = next;

        if (slash == std::wstring_view::npos) return current;
        rest.remove_prefix(slash + 1);
    }
}

}  // namespace orvane
