// A process ends while threads of it take and give back blocks of a module's object heap: the
// platform stops those threads wherever they are, a lock held included, and the module still
// unloads and lets the process end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring child_program() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"heap_exit_child.exe";
}

TEST(ObjectHeap, AProcessEndsWhileOtherThreadsUseIt) {
    // Each run stops the threads at other points.
    for (int run = 0; run < 20; ++run) {
        std::wstring command = L"\"" + child_program() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process))
            << GetLastError();
        CloseHandle(process.hThread);
        const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
        if (!ended) TerminateProcess(process.hProcess, 99);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        ASSERT_TRUE(ended) << "run " << run << ": the process did not end";
        EXPECT_EQ(code, 0u) << "run " << run;
    }
}

}  // namespace
