#pragma once
// A setting's address in a file, as the command line writes it: "Editor/Fonts@size" is the
// property size of the group Fonts in Editor, "Editor/Fonts" that group (its value), "@product"
// a property of the top group and "" the top group itself. Each segment names the first sub-group
// of that name; a segment or property is a plain XML name, so an address is never a selection
// pattern.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::tool {

struct setting_path {
    std::vector<std::wstring> groups;     // from the top group down
    std::optional<std::wstring> property;  // none: the address is the group's

    // The address as written; a malformed one is a usage failure that names it.
    static setting_path parse(std::wstring_view written);
    std::wstring text() const;
};

}  // namespace orvane::tool
