// orvane: reads and writes OrvaneLib settings files from batch files, installers and a support
// engineer's prompt (docs/cli.md).

#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/outcome.h"
#include "tool/text_output.h"

#include "orvane.hpp"

#include <string_view>
#include <vector>

using namespace orvane::tool;

namespace {

int exit_with(exit_code code) { return static_cast<int>(code); }

int run(const std::vector<std::wstring_view>& arguments) {
    request asked;
    try {
        asked = parse_command_line(arguments);
    } catch (const failure& misused) {
        // The options were not parsed to the end, so asked cannot tell which encoding was wanted;
        // this message is UTF-8 when redirected.
        text_output errors(STD_ERROR_HANDLE, encoding::utf8);
        errors.line(L"orvane: " + misused.message());
        return exit_with(misused.code());
    }
    encoding redirected = asked.utf16 ? encoding::utf16 : encoding::utf8;
    text_output out(STD_OUTPUT_HANDLE, redirected);
    // Help is tested first, so it wins over --version, and neither starts COM or touches a file.
    if (asked.help) {
        out.line(help_of(asked.command));
        return exit_with(exit_code::done);
    }
    if (asked.version) {
        out.line(L"orvane " ORVANE_VERSION);
        return exit_with(exit_code::done);
    }
    try {
        // Declared before the command runs, so that it outlives the library objects the command
        // creates, and inside the try, so that its own failure is caught below.
        orvane::apartment com;
        return exit_with(run_command(asked, out));
    } catch (const failure& failed) {
        // What the command printed goes out before the message, which keeps the order when both
        // streams end in the same place.
        out.flush();
        text_output(STD_ERROR_HANDLE, redirected).line(L"orvane: " + failed.message());
        return exit_with(failed.code());
    } catch (const orvane::error& failed) {
        // COM itself cannot start on this thread.
        out.flush();
        text_output(STD_ERROR_HANDLE, redirected).line(L"orvane: " + failed.description());
        return exit_with(exit_code::unreadable);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Skips the program name; with argc 0 both ends are argv and the list is empty. The views
    // point into argv, which lives as long as the process.
    std::vector<std::wstring_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return run(arguments);
}
