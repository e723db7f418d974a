/*
 * Resolves a path through the system, and tells a device by the form of the resolved path.
 */
#include "file/file_paths.h"

#include <windows.h>

#include <vector>

namespace orvane::file {

std::wstring full_path_of(std::wstring_view path) {
    const std::wstring given(path);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return given;
        // On success the length leaves out the terminating null; when the buffer is too small it
        // includes it, so an equal length also means another try.
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

bool is_device_name(const std::wstring& full_path) {
    const std::wstring_view prefix = L"\\\\.\\";
    return full_path.compare(0, prefix.size(), prefix) == 0 &&
           full_path.find_first_of(L"\\/", prefix.size()) == std::wstring::npos;
}

}  // namespace orvane::file
