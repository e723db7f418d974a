// Two programs on one settings file, each with two threads in apartments of their own, all doing
// load, add one property, save: every load of the file (always complete on disk) succeeds and no
// save fails for the others' opens; then all doing locked edits of one counter: none is lost.
// ORVANE_SHARING_ROUNDS sets the rounds of each thread (a longer run); the suite runs a few.

#include "orvane.hpp"

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::testing::ChildProcess;
using orvane::testing::files_in;
using orvane::testing::Folder;
using orvane::testing::narrow;

long rounds_per_thread() {
    const char* given = std::getenv("ORVANE_SHARING_ROUNDS");
    return given && std::atol(given) > 0 ? std::atol(given) : 40;
}

std::wstring worker_program() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"sharing_worker.exe";
}

// Runs two workers side by side and answers what each reported.
std::vector<std::string> run_workers(const wchar_t* mode, const std::wstring& file, const Folder& results,
                                     long rounds) {
    std::vector<ChildProcess> started;
    for (int number = 0; number < 2; ++number) {
        started.emplace_back(L"\"" + worker_program() + L"\" " + mode + L" \"" + file + L"\" " +
                             std::to_wstring(rounds) + L" \"" + results.file(L"worker" + std::to_wstring(number)) +
                             L"\" p" + std::to_wstring(number));
        EXPECT_TRUE(started.back().started()) << started.back().start_error();
    }
    std::vector<std::string> reports;
    for (int number = 0; number < 2; ++number) {
        started[number].wait();
        EXPECT_EQ(started[number].exit_code(), 0u) << "worker " << number;
        std::ifstream in(results.file(L"worker" + std::to_wstring(number)).c_str());
        std::stringstream text;
        text << in.rdbuf();
        reports.push_back(text.str());
    }
    return reports;
}

// An editor killed while it holds the lock: the system lets go of the lock with the process.
TEST(Sharing, AnEditorKilledWhileItHoldsTheLockBlocksNoOne) {
    Folder folder;
    const std::wstring file = folder.file(L"settings.xml");
    const std::wstring event_name = L"orvane-sharing-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    ChildProcess holder(L"\"" + worker_program() + L"\" hold \"" + file + L"\" " + event_name);
    ASSERT_TRUE(holder.started()) << holder.start_error();
    HANDLE either[] = {ready, holder.handle()};
    ASSERT_EQ(WaitForMultipleObjects(2, either, FALSE, 60000), WAIT_OBJECT_0) << "the holder did not start its edit";

    auto add_one = [](orvane::group root) { root.set(L"count", root.get<long>(L"count", 0) + 1); };
    try {
        orvane::edit(file, add_one, std::chrono::milliseconds(50));
        ADD_FAILURE() << "the edit did not wait for the holder";
    } catch (const orvane::error& failure) {
        EXPECT_EQ(failure.code(), HRESULT_FROM_WIN32(ERROR_TIMEOUT)) << narrow(failure.description());
    }
    holder.kill(9);
    holder.wait();
    CloseHandle(ready);
    EXPECT_TRUE(orvane::edit(file, add_one));
    orvane::registry settings;
    ASSERT_TRUE(settings.load(file));
    EXPECT_EQ(settings.root().get<long>(L"count", 0), 1);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"}) << "the lock file went";
}

TEST(Sharing, TwoProgramsOnOneFileLoadEveryTimeSaveEveryTimeAndLoseNoLockedEdit) {
    const long rounds = rounds_per_thread();
    Folder folder, results;
    const std::wstring file = folder.file(L"settings.xml");
    {
        orvane::registry settings;
        settings.root().set(L"Stats/count", 0);
        settings.save(file);
    }
    for (const std::string& report : run_workers(L"plain", file, results, rounds)) {
        EXPECT_EQ(report.substr(0, report.find('\n')), "loads 0 saves 0 edits 0") << report;
    }
    for (const std::string& report : run_workers(L"edit", file, results, rounds)) {
        EXPECT_EQ(report.substr(0, report.find('\n')), "loads 0 saves 0 edits 0") << report;
    }
    orvane::registry settings;
    ASSERT_TRUE(settings.load(file));
    EXPECT_EQ(settings.root().get<long>(L"Stats/count", -1), 2 * 2 * rounds) << "an update was lost";
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"}) << "nothing is left beside it";
}

}  // namespace
