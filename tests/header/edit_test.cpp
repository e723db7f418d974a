// orvane::edit: the file changed under a lock that every edit respects, the lock let go on every
// way out, and each way it fails with its status and a text that names the file and the cause.

#include "orvane.hpp"

#include "tests/support/files.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvane::testing::bytes_of;
using orvane::testing::files_in;
using orvane::testing::Folder;
using orvane::testing::narrow;
using orvane::testing::write_bytes;

// Reads the file through a registry of its own, so the count comes from what was saved and not
// from the object the edit worked on. The default -1 tells a missing counter from a count of zero;
// it may be stored in this registry, but nothing saves it.
long counter_in(const std::wstring& file) {
    orvane::registry settings;
    EXPECT_TRUE(settings.load(file));
    return settings.root().get<long>(L"Stats/runs", -1);
}

TEST(HeaderEdit, ChangesTheFileUnderItsLockAndLetsGoOfIt) {
    Folder folder;
    const std::wstring file = folder.file(L"settings.xml");
    // The change returns nothing, and the edit still saves and answers true. The first run finds
    // no counter, starts from 0 and stores 1; the second stores 2.
    auto count_run = [](orvane::group root) { root.set(L"Stats/runs", root.get<long>(L"Stats/runs", 0) + 1); };

    EXPECT_TRUE(orvane::edit(file, count_run)) << "no file yet: the edit starts from a fresh document";
    EXPECT_TRUE(orvane::edit(file, count_run));
    EXPECT_EQ(counter_in(file), 2);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"}) << "the lock file goes";

    // A change may take the registry, and may answer that it changed nothing.
    const std::string before = bytes_of(file);
    // The property does go into the document in memory. The answer false is what keeps it from the
    // file, and the edit passes that answer on.
    EXPECT_FALSE(orvane::edit(file, [](const orvane::registry& settings) {
        EXPECT_EQ(settings.root().name(), L"Root");
        settings.root().add_property(L"unsaved");
        return false;
    }));
    EXPECT_EQ(bytes_of(file), before);
    // Answers true without changing a thing, so the edit counts as done. The zero count also shows
    // that the unsaved property never came back from the file.
    EXPECT_TRUE(orvane::edit(file, [](orvane::group root) { return root.properties().count() == 0; }));
    const std::string saved = bytes_of(file);

    // A change that throws saves nothing and lets go of the lock.
    EXPECT_THROW(orvane::edit(file,
                              [](orvane::group root) {
                                  // The property goes in before the throw, so that a save on the
                                  // way out would show in the bytes compared below.
                                  root.add_property(L"half");
                                  throw std::runtime_error("the change gave up");
                              }),
                 std::runtime_error);
    EXPECT_EQ(bytes_of(file), saved);
    // A wait of zero leaves no time for a lock to clear, so success means that the throwing edit
    // had let go. The counter moves from 2 to 3, because the edits in between left it alone.
    EXPECT_TRUE(orvane::edit(file, count_run, std::chrono::milliseconds(0))) << "the lock is free at once";
    EXPECT_EQ(counter_in(file), 3);
}

TEST(HeaderEdit, ALockFileThatNobodyHoldsIsTakenAtOnce) {
    // What an editor that was killed leaves: an empty lock file that no handle holds.
    Folder folder;
    const std::wstring file = folder.file(L"settings.xml");
    write_bytes(file + L".lock", "");
    // With no time to wait, the edit has to take the leftover file over. The listing then shows
    // that the lock file goes, although this edit did not find the folder without one.
    EXPECT_TRUE(orvane::edit(file, [](orvane::group root) { root.set(L"a", 1); }, std::chrono::milliseconds(0)));
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"});
}

TEST(HeaderEdit, EachFailureNamesTheFileAndItsCauseAndChangesNothing) {
    const struct {
        const char* what;
        // Prepares the folder and answers the file to edit; what it holds open stays open until
        // the case is done.
        std::function<std::wstring(const Folder&, HANDLE& held)> prepare;
        HRESULT code;
        long number;
        // Looked for anywhere in the description, while the code and the number have to match
        // exactly.
        std::wstring cause;
    } cases[] = {
        {"a lock another editor holds",
         [](const Folder& f, HANDLE& held) {
             // Share mode 0 keeps other opens out for as long as the handle lives, so the edit
             // uses up its 100 milliseconds and reports a timeout.
             held = CreateFileW(f.file(L"settings.xml.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, 0, nullptr);
             return f.file(L"settings.xml");
         },
         HRESULT_FROM_WIN32(ERROR_TIMEOUT), 0, L"another program is editing it (its lock \""},
        {"a file of the lock's name that is no lock",
         [](const Folder& f, HANDLE&) {
             // The content makes the difference: the empty lock file of the test above was taken,
             // this one has to stay where it is.
             write_bytes(f.file(L"settings.xml.lock"), "mine");
             return f.file(L"settings.xml");
         },
         HRESULT_FROM_WIN32(ERROR_FILE_EXISTS), 0, L"is in the way, a file that is no lock"},
        {"a file that does not load",
         [](const Folder& f, HANDLE&) {
             // The tag never closes, so the load fails. The bytes compared afterwards show that no
             // fresh document was written over the broken one.
             write_bytes(f.file(L"settings.xml"), "<Root");
             return f.file(L"settings.xml");
         },
         HRESULT_FROM_WIN32(ERROR_INVALID_DATA), 0, L"the file does not load"},
        {"a folder that does not exist", [](const Folder& f, HANDLE&) { return f.file(L"missing\\settings.xml"); },
         HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), 0, L"settings.xml.lock\" cannot be made: "},
        {"an address", [](const Folder&, HANDLE&) { return std::wstring(L"http://localhost/settings.xml"); },
         MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 5), 5, L"edit takes the path of a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        HANDLE held = INVALID_HANDLE_VALUE;
        const std::wstring file = c.prepare(folder, held);
        // Both are taken after the preparation, so that a lock file or a broken document the case
        // itself made belongs to the expected state.
        const std::vector<std::wstring> names = files_in(folder.path());
        const std::string before = bytes_of(file);
        bool changed = false;
        try {
            orvane::edit(file, [&](orvane::group) { changed = true; }, std::chrono::milliseconds(100));
            ADD_FAILURE() << "no error";
        } catch (const orvane::error& failure) {
            EXPECT_EQ(failure.code(), c.code) << std::hex << failure.code();
            EXPECT_EQ(failure.number(), c.number);
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a test of the prefix.
            EXPECT_EQ(failure.description().rfind(L"Cannot edit \"" + file + L"\": ", 0), 0u)
                << narrow(failure.description());
            EXPECT_NE(failure.description().find(c.cause), std::wstring::npos) << narrow(failure.description());
        }
        // In each case the edit has to fail before it calls the change.
        EXPECT_FALSE(changed);
        EXPECT_EQ(bytes_of(file), before);
        // Closing the handle does not remove the lock file, which was opened without a flag to
        // delete it, so the listing below still has to contain it.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(files_in(folder.path()), names);
    }
}

}  // namespace
