#pragma once
// What a run of the tool ends with: the exit code a batch file branches on, and the failure that
// carries one with its message.

#include <exception>
#include <string>
#include <utility>

namespace orvane::tool {

// The documented exit codes (docs/cli.md); `if errorlevel N` is true for N and every code above.
enum class exit_code : int {
    done = 0,        // the command did what it was asked
    not_found = 1,   // the setting or group is not there (nothing printed, nothing written)
    usage = 2,       // the command line or a changes file is wrong
    unreadable = 3,  // the file cannot be read or does not load
    unwritable = 4,  // a change was refused or the file cannot be saved: nothing was written
};

// A run that cannot go on: the code it exits with and what it says on standard error.
class failure : public std::exception {
public:
    failure(exit_code code, std::wstring message) : m_nCode(code), m_sMessage(std::move(message)) {}

    exit_code code() const noexcept { return m_nCode; }
    const std::wstring& message() const noexcept { return m_sMessage; }
    const char* what() const noexcept override { return "orvane: failure"; }

private:
    exit_code m_nCode;
    std::wstring m_sMessage;
};

// A failure's text followed by "Nothing was saved." as its own sentence.
inline std::wstring nothing_saved(std::wstring text) {
    while (!text.empty() && (text.back() == L'.' || text.back() == L' ')) text.pop_back();
    return text + L". Nothing was saved.";
}

}  // namespace orvane::tool
