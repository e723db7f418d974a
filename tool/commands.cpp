#include "tool/commands.h"

#include "tool/changes.h"
#include "tool/group_text.h"
#include "tool/group_walk.h"
#include "tool/settings_file.h"
#include "tool/setting_path.h"

namespace orvane::tool {

namespace {

// The value at the path, if it is there.
std::optional<std::wstring> value_at(const orvane::registry& document, const setting_path& path) {
    std::optional<orvane::group> owner = find_group(document.root(), path.groups);
    if (!owner) return std::nullopt;
    if (!path.property) return owner->value();
    std::optional<orvane::property> property = owner->properties().item(*path.property);
    if (!property) return std::nullopt;
    return property->value();
}

exit_code get(const request& asked, text_output& out) {
    settings_file file(asked.operands[0]);
    setting_path path = setting_path::parse(asked.operands[1]);
    std::optional<std::wstring> value = value_at(file.load(), path);
    if (!value) value = asked.fallback;
    if (!value) return exit_code::not_found;
    out.line(*value);
    return exit_code::done;
}

// set and remove: every change made on the file's document and saved once, under the file's edit
// lock, so that an edit of another program (or of another call) at the same time loses nothing.
exit_code change(const request& asked) {
    settings_file file(asked.operands[0]);
    change_list changes(asked);
    try {
        orvane::edit(file.path(), [&](orvane::group top) { changes.apply(top); });
    } catch (const orvane::error& failed) {
        if (failed.code() == HRESULT_FROM_WIN32(ERROR_INVALID_DATA)) {
            throw failure(exit_code::unreadable, about(file, file.why_not_loaded(orvane::registry())));
        }
        throw failure(exit_code::unwritable, about(file, nothing_saved(failed.description())));
    } catch (const failure& refused) {
        throw failure(refused.code(), about(file, refused.message()));
    }
    return exit_code::done;
}

exit_code show(const request& asked, text_output& out) {
    settings_file file(asked.operands[0]);
    setting_path path = setting_path::parse(asked.operands.size() > 1 ? asked.operands[1] : std::wstring());
    if (path.property) throw failure(exit_code::usage, L"\"" + path.text() + L"\" is a property, not a group");
    orvane::registry document = file.load();
    std::optional<orvane::group> group = find_group(document.root(), path.groups);
    if (!group) throw failure(exit_code::not_found, about(file, path.text() + L": no such group"));
    if (asked.xml) {
        write_xml(*group, out);
    } else if (asked.command == L"list") {
        write_list(*group, out);
    } else {
        write_tree(*group, out);
    }
    return exit_code::done;
}

exit_code check(const request& asked, text_output& out) {
    settings_file file(asked.operands[0]);
    std::wstring why = file.why_not_loaded(orvane::registry());
    out.line(about(file, why.empty() ? L"loads" : why));
    return why.empty() ? exit_code::done : exit_code::unreadable;
}

}  // namespace

exit_code run_command(const request& asked, text_output& out) {
    try {
        if (asked.command == L"get") return get(asked, out);
        if (asked.command == L"set" || asked.command == L"remove") return change(asked);
        if (asked.command == L"list" || asked.command == L"show") return show(asked, out);
        return check(asked, out);
    } catch (const orvane::error& failed) {
        // The library failed where the command expects nothing to fail (a group it cannot walk,
        // the library not registered): its own text, as a file that cannot be read.
        throw failure(exit_code::unreadable, asked.operands.front() + L": " + failed.description());
    }
}

}  // namespace orvane::tool
