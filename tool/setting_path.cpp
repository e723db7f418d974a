/*
 * Turns a written address into group names and an optional property name, and back. parse cuts off
 * the property at the "@", then splits the rest at each "/", and checks every piece as a name
 * before storing it. A bad piece throws a usage failure, so a path that parse returns holds only
 * valid names, and text() gives back exactly what was written.
 */
#include "tool/setting_path.h"

#include "tool/outcome.h"

namespace orvane::tool {

namespace {

// XML's name characters, as far as the command line needs them: letters and every character past
// ASCII, "_" and ":" start a name; digits, "-" and "." may follow. Anything else ("*", "[", "(",
// "/", "@", quotes, spaces) would make a pattern or is no name.
bool starts_name(wchar_t c) {
    // The last test also lets both halves of a surrogate pair through, so characters beyond 16
    // bits count as letters.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' || c >= 0x80;
}
bool continues_name(wchar_t c) { return starts_name(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.'; }

bool is_name(std::wstring_view text) {
    if (text.empty() || !starts_name(text.front())) return false;
    for (wchar_t c : text) {
        if (!continues_name(c)) return false;
    }
    return true;
}

[[noreturn]] void refuse(std::wstring_view written, std::wstring_view why) {
    throw failure(exit_code::usage, L"\"" + std::wstring(written) + L"\" is no setting path: " + std::wstring(why));
}

}  // namespace

setting_path setting_path::parse(std::wstring_view written) {
    setting_path path;
    std::wstring_view groups = written;
    // The cut is at the first "@". In "A@b@c" the property would be "b@c", which is refused
    // because "@" is no name character; a "/" after the "@" fails the same way.
    if (std::size_t at = written.find(L'@'); at != std::wstring_view::npos) {
        std::wstring_view property = written.substr(at + 1);
        if (!is_name(property)) refuse(written, L"after \"@\" comes a property name");
        path.property = std::wstring(property);
        groups = written.substr(0, at);
    }
    // Skipped for "" and "@product", which leaves groups empty: the top group. "Editor/Fonts"
    // takes two rounds, and the second finds no slash and leaves the loop.
    while (!groups.empty()) {
        std::size_t slash = groups.find(L'/');
        std::wstring_view segment = groups.substr(0, slash);
        if (!is_name(segment)) {
            refuse(written, segment.empty() ? L"a group name is empty" : L"\"" + std::wstring(segment) +
                                                                              L"\" is no group name");
        }
        path.groups.emplace_back(segment);
        if (slash == std::wstring_view::npos) break;
        groups.remove_prefix(slash + 1);
        // Catches "A/" and "A/@b"; without it the loop would simply end and accept them as "A" and
        // "A@b".
        if (groups.empty()) refuse(written, L"a group name is empty");
    }
    return path;
}

std::wstring setting_path::text() const {
    std::wstring written;
    for (const std::wstring& group : groups) {
        if (!written.empty()) written += L'/';
        written += group;
    }
    if (property) written += L'@' + *property;
    return written;
}

}  // namespace orvane::tool
