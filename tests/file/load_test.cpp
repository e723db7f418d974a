// Load of what is not a file the DOM could finish reading: a device, a pipe, a file larger than a
// document the process can hold, a file of zeros. Each answers False at once (the DOM itself never
// answers for most of them) and leaves a fresh registry; a file loads as before.
#include "store/property_group.h"
#include "store/registry.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane {
namespace {

using testing::Folder;
using testing::write_bytes;

// Makes a file of `size` bytes that the file system need not store (a sparse file reads as zeros).
void make_sized(const std::wstring& path, long long size) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file)) << GetLastError();
    CloseHandle(file);
}

TEST(Load, WhatIsNotADiskFileOrCannotBeHeldIsRefusedAtOnce) {
    Folder folder;
    // The server end of a pipe that never writes and never closes, as a FIFO whose writer waits.
    const std::wstring pipe = L"\\\\.\\pipe\\orvane-load-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const struct {
        const char* what;
        std::function<std::wstring()> prepare;
    } cases[] = {
        {"NUL", [] { return std::wstring(L"NUL"); }},
        {"COM1", [] { return std::wstring(L"COM1"); }},
        {"AUX", [] { return std::wstring(L"AUX"); }},
        {"a device name in a folder", [&] { return folder.file(L"com1.xml"); }},
        {"a pipe that never answers", [&] { return pipe; }},
        {"a character device", [] { return std::wstring(L"Z:\\dev\\zero"); }},
        {"a sparse file of 3 GB",
         [&] {
             make_sized(folder.file(L"sparse.xml"), 3000000000ll);
             return folder.file(L"sparse.xml");
         }},
        {"a file that starts with zeros",
         [&] {
             make_sized(folder.file(L"zeros.xml"), 20 * 1024 * 1024);
             return folder.file(L"zeros.xml");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(Bstr(L"<Old a='1'/>").get()));
        EXPECT_FALSE(registry->Load(Bstr(c.prepare()).get()));
        EXPECT_EQ(Bstr::view_of(registry->Root()->Name().get()), L"Root") << "a fresh registry";
    }
    CloseHandle(server);

    write_bytes(folder.file(L"settings.xml"), "<Settings a='1'/>");
    com_ptr<COrvane> registry = make<COrvane>();
    EXPECT_TRUE(registry->Load(Bstr(folder.file(L"settings.xml")).get()));
    EXPECT_EQ(Bstr::view_of(registry->Root()->Name().get()), L"Settings");
}

}  // namespace
}  // namespace orvane
