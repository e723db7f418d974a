#pragma once
// A setting path's groups walked from the top group: each segment is the first sub-group of that
// name.

#include "orvane.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane::tool {

// The group the names lead to, if every one is there; nothing is created.
std::optional<orvane::group> find_group(orvane::group top, const std::vector<std::wstring>& names);
// The group the names lead to, the missing ones added on the way.
orvane::group make_group(orvane::group top, const std::vector<std::wstring>& names);

}  // namespace orvane::tool
