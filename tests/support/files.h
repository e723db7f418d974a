#pragma once
// Files for tests: a file's bytes read and written whole, the names in a folder, and a new empty
// folder of the test's own.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string bytes_of(const std::wstring& path) {
    std::string bytes;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

inline void write_bytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

inline std::vector<std::wstring> files_in(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A new, empty folder of its own for each test, removed with whatever it holds.
class Folder {
public:
    Folder() : m_sPath(new_empty_folder()) {}
    explicit Folder(std::wstring path) : m_sPath(std::move(path)) { CreateDirectoryW(m_sPath.c_str(), nullptr); }
    ~Folder() {
        for (const std::wstring& name : files_in(m_sPath)) {
            SetFileAttributesW(file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(file(name).c_str());
        }
        RemoveDirectoryW(m_sPath.c_str());
    }
    std::wstring file(const std::wstring& name) const { return m_sPath + L"\\" + name; }
    const std::wstring& path() const { return m_sPath; }

private:
    // A folder that this object makes, so that it holds nothing at first: a test process that was
    // killed leaves its folder behind, and Wine soon gives a later process the same number.
    static std::wstring new_empty_folder() {
        static int counter = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        for (;;) {
            std::wstring path = std::wstring(temp) + L"orvane-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++counter);
            if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return path;
        }
    }
    std::wstring m_sPath;
};

}  // namespace orvane::testing
