#pragma once
// The file a command works on: named by the command line, reached as a plain file of the file
// system (never a device, a URL or another location the parser would read), loaded through the
// library; a file that does not load is reported with the parser's reason.

#include "orvane.hpp"

#include <string>
#include <string_view>

namespace orvane::tool {

class settings_file {
public:
    explicit settings_file(std::wstring_view written);

    // The name as the command line gave it, for messages.
    const std::wstring& name() const noexcept { return m_sWritten; }
    // The full path the library is given.
    const std::wstring& path() const noexcept { return m_sPath; }

    // The file's document; a failure that says why when it cannot be read or does not load.
    orvane::registry load() const;
    // Nothing when the file loads; otherwise why not, as the command line reports it.
    std::wstring why_not_loaded(const orvane::registry& into) const;

private:
    std::wstring m_sWritten;
    std::wstring m_sPath;
};

// A path made full with the current folder; whether it names a device (\\.\CON, NUL, COM1, a
// pipe), which may never answer a read.
std::wstring full_path(std::wstring_view written);
bool is_device(const std::wstring& full);
// The system's text for the thread's last error.
std::wstring last_error_text();

// "<file>: <what>", the form of every message about a file.
std::wstring about(const settings_file& file, std::wstring_view what);

}  // namespace orvane::tool
