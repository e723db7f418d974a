/*
 * Turns the changes asked for in one call into a checked list, then makes them on a loaded
 * document. Building a change_list does the checking: command-line changes first, then the lines
 * of each changes file, all through add, which parses the path. apply walks the list in that
 * order, so a later change sees what an earlier one did. Nothing here saves or undoes: when apply
 * throws midway, the document in memory holds the changes made so far, and the caller must drop
 * it.
 */
#include "tool/changes.h"

#include "tool/group_walk.h"
#include "tool/outcome.h"
#include "tool/settings_file.h"

#include <cstring>

namespace orvane::tool {

namespace {

// A changes file's text: UTF-16 with its byte order mark, or UTF-8 (a mark skipped).
std::wstring text_of(const std::string& bytes, const std::wstring& file) {
    // The mark is dropped and the rest copied as two-byte units: the bytes FF FE 41 00 give (4 -
    // 2) / 2 = 1 character, "A". Without the mark, the bytes are read as UTF-8.
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
        std::wstring wide((bytes.size() - 2) / 2, L'\0');
        if (!wide.empty()) std::memcpy(wide.data(), bytes.data() + 2, wide.size() * sizeof(wchar_t));
        return wide;
    }
    std::string_view utf8 = bytes;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    try {
        return orvane::detail::widen(utf8);
    } catch (const orvane::error&) {
        throw failure(exit_code::usage, file + L": is neither UTF-8 nor UTF-16 text");
    }
}

std::string bytes_of(const std::wstring& file) {
    std::wstring full = full_path(file);
    // Tested before the open, since CreateFileW opens devices too, and reading the console would
    // wait for input.
    if (is_device(full)) throw failure(exit_code::usage, file + L": is a device, not a file");
    HANDLE handle = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw failure(exit_code::usage, file + L": cannot be read: " + last_error_text());
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(handle);
    return bytes;
}

}  // namespace

change_list::change_list(const request& asked) {
    // These go first wherever --changes stood among the arguments.
    for (const written_change& written : asked.changes) add(written);
    for (const std::wstring& file : asked.changes_files) read_changes_file(file);
}

void change_list::add(const written_change& written) {
    m_aChanges.push_back({written.remove, setting_path::parse(written.path), written.value});
    // An empty path has neither groups nor a property and means the top group. Refusing its
    // removal here is what lets apply call pop_back on the groups of any removal without a
    // property.
    if (written.remove && m_aChanges.back().path.groups.empty() && !m_aChanges.back().path.property) {
        throw failure(exit_code::usage, L"the top group cannot be removed");
    }
}

// One change a line: "set PATH VALUE" (VALUE is the rest of the line after one space, and may be
// empty) or "remove PATH"; blank lines and lines starting with "#" are skipped.
void change_list::read_changes_file(const std::wstring& file) {
    std::wstring text = text_of(bytes_of(file), file);
    std::size_t number = 0;
    // On the last line end is text.size(), so start becomes one more than that and the loop ends.
    // An empty file gives a single blank line, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        if (line.find_first_not_of(L" \t") == std::wstring_view::npos || line.front() == L'#') continue;
        // In "set A@b x y" the first space ends the verb and the second the path, so the value is
        // "x y". For a remove, a second space, even a trailing one, gets the line refused.
        std::size_t space = line.find(L' ');
        std::wstring_view verb = line.substr(0, space);
        std::wstring_view rest = space == std::wstring_view::npos ? std::wstring_view{} : line.substr(space + 1);
        std::size_t after_path = rest.find(L' ');
        std::wstring_view path = rest.substr(0, after_path);
        std::wstring_view value =
            after_path == std::wstring_view::npos ? std::wstring_view{} : rest.substr(after_path + 1);
        try {
            if (verb == L"set") {
                add({false, std::wstring(path), std::wstring(value)});
            } else if (verb == L"remove" && after_path == std::wstring_view::npos) {
                add({true, std::wstring(path), {}});
            } else {
                throw failure(exit_code::usage, L"expected \"set PATH VALUE\" or \"remove PATH\"");
            }
        } catch (const failure& bad) {
            // Also catches what add throws for a bad path, so that its message gains the file and
            // the line; number counts skipped lines too.
            throw failure(exit_code::usage, file + L", line " + std::to_wstring(number) + L": " + bad.message());
        }
    }
}

void change_list::apply(const orvane::group& top) const {
    for (const change& each : m_aChanges) {
        try {
            if (!each.remove) {
                orvane::group target = make_group(top, each.path.groups);
                if (each.path.property) {
                    target.set(*each.path.property, each.value);
                } else {
                    target.set_value(each.value);
                }
                continue;
            }
            // A removal is made on the owner: for A/B that is A, from which B is removed; for
            // A/B@c it is A/B itself.
            std::vector<std::wstring> owner_names = each.path.groups;
            if (!each.path.property) owner_names.pop_back();
            std::optional<orvane::group> owner = find_group(top, owner_names);
            // Looked up before removing, so that a missing target, or a missing owner, ends as
            // not_found and not as a change the library refused.
            bool there = owner && (each.path.property ? owner->properties().item(*each.path.property).has_value()
                                                      : owner->groups().item(each.path.groups.back()).has_value());
            if (!there) throw failure(exit_code::not_found, nothing_saved(each.path.text() + L": not found"));
            if (each.path.property) {
                owner->remove_property(*each.path.property);
            } else {
                owner->remove_group(each.path.groups.back());
            }
        } catch (const orvane::error& refused) {
            throw failure(exit_code::unwritable, nothing_saved(each.path.text() + L": " + refused.description()));
        }
    }
}

}  // namespace orvane::tool
