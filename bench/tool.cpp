// The command-line tool against the least program that does its work: `orvane get` of one
// property of a 3 MB file, and a program that loads that file through the library and looks the
// property up, each started as a process of its own with its output to NUL.

#include "cases.h"
#include "measure.h"

#include <string>

namespace bench {

namespace {

std::wstring folder_of_this_program() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// Starts the command line and waits for it; false when it cannot start or exits other than 0.
bool run_process(std::wstring command_line, HANDLE nul) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

}  // namespace

void run_tool() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
    const std::wstring here = folder_of_this_program();
    const std::wstring tool = L"\"" + here + L"..\\bin\\orvane.exe\" get load-3m.xml Group@size";
    const std::wstring least = L"\"" + here + L"load_and_lookup.exe\" load-3m.xml";
    if (!run_process(tool, nul) || !run_process(least, nul)) {
        std::printf("the tool part cannot run: %ls or %ls fails\n", tool.c_str(), least.c_str());
        CloseHandle(nul);
        return;
    }
    report("orvane.exe", "get, 3 MB file (a process; against a program of one Load and one lookup)",
           compare([&](long n) { for (long i = 0; i < n; ++i) run_process(tool, nul); },
                   [&](long n) { for (long i = 0; i < n; ++i) run_process(least, nul); }));
    CloseHandle(nul);
}

}  // namespace bench
