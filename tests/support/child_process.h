#pragma once
// Another program that a test starts from a command line; its handle is closed with the object.

#include <windows.h>

#include <string>
#include <utility>

namespace orvane::testing {

class ChildProcess {
public:
    explicit ChildProcess(std::wstring command) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            m_nStartError = GetLastError();
            return;
        }
        CloseHandle(process.hThread);
        m_hProcess = process.hProcess;
    }
    ChildProcess(ChildProcess&& other) noexcept
        : m_hProcess(std::exchange(other.m_hProcess, nullptr)), m_nStartError(other.m_nStartError) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess() {
        if (m_hProcess) CloseHandle(m_hProcess);
    }

    // Whether it started; the system's error when it did not.
    bool started() const { return m_hProcess != nullptr; }
    DWORD start_error() const { return m_nStartError; }
    HANDLE handle() const { return m_hProcess; }

    // Waits at most `milliseconds` for its end: whether it ended.
    bool wait(DWORD milliseconds = INFINITE) const {
        return m_hProcess && WaitForSingleObject(m_hProcess, milliseconds) == WAIT_OBJECT_0;
    }
    void kill(UINT code) const {
        if (m_hProcess) TerminateProcess(m_hProcess, code);
    }
    // Its exit code; STILL_ACTIVE while it runs.
    DWORD exit_code() const {
        DWORD code = STILL_ACTIVE;
        if (m_hProcess) GetExitCodeProcess(m_hProcess, &code);
        return code;
    }

private:
    HANDLE m_hProcess = nullptr;
    DWORD m_nStartError = 0;
};

}  // namespace orvane::testing
