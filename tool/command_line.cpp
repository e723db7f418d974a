/*
 * Turns the program's arguments into a request, or throws a usage failure whose message ends with
 * the fitting usage lines. One table, kCommands, drives it all: the command's name selects a form,
 * argument_reader checks options against that form while it fills the request, and
 * parse_command_line then checks the operand count. Positional changes and those from options end
 * up in the same list, so later code need not know how a change was written. Paths are only copied
 * here, not parsed, and no file is opened.
 */
#include "tool/command_line.h"

#include "tool/outcome.h"

#include <array>

namespace orvane::tool {

namespace {

// Each option is one bit, so a form can hold any combination and a single & tests for one. --help
// and --utf16 have no bit, as every command takes them.
enum option_bit : unsigned { kDefault = 1, kChanges = 2, kXml = 4 };

// The operand limits count FILE as well: get has 2 and 2, for FILE and PATH.
struct command_form {
    std::wstring_view name;
    std::size_t least_operands;
    std::size_t most_operands;
    unsigned options;
    std::wstring_view usage;
    std::wstring_view help;
};

// usage_of prints the forms in this order. The parser reads limits and options from here too, so a
// changed form needs its usage and help text changed with it.
constexpr std::array<command_form, 6> kCommands = {{
    {L"get", 2, 2, kDefault, L"orvane get FILE PATH [--default TEXT]",
     L"Prints the value at PATH: GROUP/GROUP@PROPERTY is a property, GROUP/GROUP a group's value.\r\n"
     L"When it is missing, prints TEXT given with --default, or nothing (exit code 1).\r\n"
     L"Never changes the file."},
    {L"set", 1, 3, kChanges, L"orvane set FILE [PATH VALUE] [--set PATH VALUE]... [--remove PATH]... [--changes LIST]",
     L"Stores VALUE at PATH, making the groups that are missing, and the file when it does not exist.\r\n"
     L"Every change of one call (--set, --remove, the lines of a LIST file: \"set PATH VALUE\" or\r\n"
     L"\"remove PATH\") is saved at once, or none is, under the file's edit lock (FILE.lock): another\r\n"
     L"program's edit at the same time waits, and loses nothing."},
    {L"remove", 1, 2, kChanges,
     L"orvane remove FILE [PATH] [--remove PATH]... [--set PATH VALUE]... [--changes LIST]",
     L"Removes the property or group at PATH; one that is not there is exit code 1, and nothing is\r\n"
     L"saved. Several changes are saved at once, or none is, as with set."},
    {L"list", 1, 2, kXml, L"orvane list FILE [PATH] [--xml]",
     L"Lists the properties (NAME=VALUE) and sub-groups (NAME/) of the group at PATH, or of the top\r\n"
     L"group. --xml prints the group's XML."},
    {L"show", 1, 2, kXml, L"orvane show FILE [PATH] [--xml]",
     L"Shows the group at PATH, or the whole file, as an indented tree: groups by name (with their\r\n"
     L"value after \" = \"), properties as @NAME = VALUE beneath them. --xml prints the group's XML."},
    {L"check", 1, 1, 0, L"orvane check FILE",
     L"Says whether FILE loads; when it does not, why: the parser's reason, with line and column\r\n"
     L"(exit code 3)."},
}};

constexpr std::wstring_view kEveryCommand =
    L"Options of every command: --utf16 writes redirected output as UTF-16 (UTF-8 otherwise);\r\n"
    L"--help prints the command's help.\r\n"
    L"Exit codes: 0 done, 1 not found, 2 usage, 3 the file cannot be read or does not load,\r\n"
    L"4 a change was refused or the file cannot be saved (nothing was written).";

const command_form* form_of(std::wstring_view name) {
    for (const command_form& form : kCommands) {
        if (form.name == name) return &form;
    }
    return nullptr;
}

// Never returns, and callers rely on it: value_after indexes the arguments and parse_command_line
// dereferences form right after their checks.
[[noreturn]] void misuse(std::wstring_view why, std::wstring_view command = {}) {
    throw failure(exit_code::usage, std::wstring(why) + L"\r\n" + usage_of(command));
}

bool is_help(std::wstring_view argument) { return argument == L"--help" || argument == L"-h" || argument == L"/?"; }

// Reads the options and operands after the command.
class argument_reader {
public:
    argument_reader(const command_form& form, const std::vector<std::wstring_view>& arguments, request& into)
        : m_pForm(&form), m_aArguments(arguments), m_oRequest(into) {}

    void read() {
        bool options_ended = false;
        while (m_nNext < m_aArguments.size()) {
            std::wstring_view argument = m_aArguments[m_nNext++];
            if (options_ended || argument.size() < 2 || argument.substr(0, 2) != L"--") {
                // A single dash starts a value ("-5"), not an option; -h alone asks for help.
                if (!options_ended && argument == L"-h") {
                    m_oRequest.help = true;
                } else {
                    m_oRequest.operands.emplace_back(argument);
                }
                continue;
            }
            if (argument == L"--") {
                // From here on everything is an operand, even -h or a second "--".
                options_ended = true;
                continue;
            }
            option(argument);
        }
    }

private:
    void option(std::wstring_view argument) {
        std::wstring_view name = argument;
        std::optional<std::wstring_view> attached;  // --default=TEXT
        // Splits at the first equals sign: --default=a=b gives the name --default and the text
        // a=b. Empty text, as in --default=, still counts as attached.
        if (std::size_t equals = argument.find(L'='); equals != std::wstring_view::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
        }
        auto allowed = [&](unsigned bit) {
            if (!(m_pForm->options & bit)) misuse(L"unknown option " + std::wstring(name), m_pForm->name);
        };
        // With text attached, --help, --utf16 and --xml match no branch but the last, so --xml=yes
        // is refused as an unknown option.
        if (name == L"--help" && !attached) {
            m_oRequest.help = true;
        } else if (name == L"--utf16" && !attached) {
            m_oRequest.utf16 = true;
        } else if (name == L"--xml" && !attached) {
            allowed(kXml);
            m_oRequest.xml = true;
        } else if (name == L"--default") {
            allowed(kDefault);
            m_oRequest.fallback = std::wstring(attached ? *attached : value_after(name));
        } else if (name == L"--set") {
            allowed(kChanges);
            // The path is taken before the value, as each value_after moves on by one argument:
            // for --set A@b 1 the two calls give A@b and 1; for --set=D@e 2 the only call gives 2.
            std::wstring path(attached ? *attached : value_after(name));
            m_oRequest.changes.push_back({false, std::move(path), std::wstring(value_after(name))});
        } else if (name == L"--remove") {
            allowed(kChanges);
            m_oRequest.changes.push_back({true, std::wstring(attached ? *attached : value_after(name)), {}});
        } else if (name == L"--changes") {
            allowed(kChanges);
            m_oRequest.changes_files.emplace_back(attached ? *attached : value_after(name));
        } else {
            misuse(L"unknown option " + std::wstring(argument), m_pForm->name);
        }
    }

    // Takes the next argument whatever it looks like, so in --default --xml the text is "--xml"
    // and no option is read from it.
    std::wstring_view value_after(std::wstring_view option) {
        if (m_nNext >= m_aArguments.size()) misuse(std::wstring(option) + L" needs a value", m_pForm->name);
        return m_aArguments[m_nNext++];
    }

    const command_form* m_pForm;
    const std::vector<std::wstring_view>& m_aArguments;
    request& m_oRequest;
    // Index 0 is the command's name, which the caller has already matched.
    std::size_t m_nNext = 1;
};

}  // namespace

// An empty command lists every form. Any other must be a name from kCommands: with no match the
// text would be empty, and the two pop_back calls need its final line break.
std::wstring usage_of(std::wstring_view command) {
    std::wstring text;
    for (const command_form& form : kCommands) {
        if (!command.empty() && form.name != command) continue;
        text += text.empty() ? L"usage: " : L"       ";
        text.append(form.usage).append(L"\r\n");
    }
    if (command.empty()) text += L"       orvane --help | COMMAND --help | --version\r\n";
    // Drops the last line break, so callers add whatever spacing they need.
    text.pop_back();
    text.pop_back();
    return text;
}

std::wstring help_of(std::wstring_view command) {
    std::wstring text = usage_of(command) + L"\r\n\r\n";
    if (const command_form* form = form_of(command)) {
        text.append(form->help).append(L"\r\n\r\n");
    } else {
        text += L"Reads and writes OrvaneLib settings files. PATH: GROUP/GROUP@PROPERTY is a property,\r\n"
                L"GROUP/GROUP a group (its value); @PROPERTY is a property of the top group.\r\n\r\n";
    }
    text.append(kEveryCommand);
    return text;
}

request parse_command_line(const std::vector<std::wstring_view>& arguments) {
    request parsed;
    if (arguments.empty()) misuse(L"no command given");
    std::wstring_view first = arguments.front();
    // Help and version count here only as the sole argument; --version get goes on to form_of and
    // is refused as an unknown option.
    if (is_help(first) && arguments.size() == 1) {
        parsed.help = true;
        return parsed;
    }
    if (first == L"--version" && arguments.size() == 1) {
        parsed.version = true;
        return parsed;
    }
    const command_form* form = form_of(first);
    if (!form) misuse((first.substr(0, 1) == L"-" ? L"unknown option " : L"unknown command ") + std::wstring(first));
    parsed.command = std::wstring(first);
    argument_reader(*form, arguments, parsed).read();
    // Comes before the operand counts, so that set -h needs no FILE. A bad option beside it has
    // still thrown inside read.
    if (parsed.help) return parsed;
    std::size_t count = parsed.operands.size();
    if (count < form->least_operands) misuse(count == 0 ? L"FILE is missing" : L"PATH is missing", form->name);
    if (count > form->most_operands) misuse(L"too many operands: " + parsed.operands.back(), form->name);
    // The table's range for set, 1 to 3, lets 2 through, which is a path without its value.
    if (form->name == L"set" && count == 2) misuse(L"VALUE is missing", form->name);
    if (form->name == L"set" && count == 3) {
        // Goes to the front, ahead of the changes that read stored from options: set F --set C 2 A
        // 1 makes A first, then C.
        parsed.changes.insert(parsed.changes.begin(), {false, parsed.operands[1], parsed.operands[2]});
    }
    if (form->name == L"remove" && count == 2) {
        parsed.changes.insert(parsed.changes.begin(), {true, parsed.operands[1], {}});
    }
    // A changes file counts by its name alone, as it has not been opened yet; one with no changes
    // in it passes here.
    if ((form->options & kChanges) && parsed.changes.empty() && parsed.changes_files.empty()) {
        misuse(L"no change given", form->name);
    }
    return parsed;
}

}  // namespace orvane::tool
