// A process ends while threads of it take and give back blocks of a module's object heap: the
// platform stops those threads wherever they are, a lock held included, and the module still
// unloads and lets the process end.
#include "tests/support/child_process.h"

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
        orvane::testing::ChildProcess child(L"\"" + child_program() + L"\"");
        ASSERT_TRUE(child.started()) << child.start_error();
        const bool ended = child.wait(20000);
        if (!ended) child.kill(99);
        const DWORD code = child.exit_code();
        ASSERT_TRUE(ended) << "run " << run << ": the process did not end";
        EXPECT_EQ(code, 0u) << "run " << run;
    }
}

}  // namespace
