/*
 * Follows a list of names down from a group, one level per name; an empty list gives back the
 * starting group itself.
 */
#include "tool/group_walk.h"

namespace orvane::tool {

std::optional<orvane::group> find_group(orvane::group top, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        std::optional<orvane::group> next = top.groups().item(name);
        if (!next) return std::nullopt;
        top = *std::move(next);
    }
    return top;
}

orvane::group make_group(orvane::group top, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        std::optional<orvane::group> next = top.groups().item(name);
        // Past the first gap each group is new and empty, so the rest is added too.
        top = next ? *std::move(next) : top.add_group(name);
    }
    return top;
}

}  // namespace orvane::tool
