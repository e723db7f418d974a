#pragma once
// The command line, read as wide text: the command, its operands and its options, checked against
// what the command takes. Anything it does not take is a usage failure that names it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::tool {

// One change that set or remove makes, as written: "--set PATH VALUE", "--remove PATH", or a line
// of a changes file.
struct written_change {
    bool remove = false;
    std::wstring path;
    std::wstring value;
};

struct request {
    std::wstring command;  // get, set, remove, list, show, check; empty for --help or --version alone
    bool help = false;
    bool version = false;
    std::vector<std::wstring> operands;  // FILE first
    std::optional<std::wstring> fallback;  // --default
    std::vector<written_change> changes;   // --set and --remove, in order
    std::vector<std::wstring> changes_files;  // --changes, read after the changes given on the line
    bool xml = false;
    bool utf16 = false;
};

request parse_command_line(const std::vector<std::wstring_view>& arguments);

// The usage lines of every command, or of one; its whole help text.
std::wstring usage_of(std::wstring_view command = {});
std::wstring help_of(std::wstring_view command = {});

}  // namespace orvane::tool
