#include "runtime/atomic_file.h"

#include "runtime/errors.h"

#include <vector>

namespace orvane {

namespace {

// The full path of `path` as the system resolves it (relative to the current folder).
std::wstring full_path_of(std::wstring_view path) {
    const std::wstring given(path);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return given;
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

std::wstring folder_of(const std::wstring& full_path) {
    const size_t separator = full_path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring(L".") : full_path.substr(0, separator + 1);
}

// The system's text for an error code, without its closing line break.
std::wstring system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"system error " + std::to_wstring(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message;
}

// Attributes that a replaced file passes on to the file that takes its place.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

AtomicFile::AtomicFile(std::wstring_view target) : m_target(full_path_of(target)) {
    if (target.empty()) fail_with_system_error(ERROR_INVALID_NAME);
    m_targetAttributes = GetFileAttributesW(m_target.c_str());
    if (m_targetAttributes != INVALID_FILE_ATTRIBUTES) {
        if (m_targetAttributes & FILE_ATTRIBUTE_DIRECTORY) fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"it is a folder");
        // The platform may let a privileged process replace a read-only file; its owner marked
        // it so that nothing would.
        if (m_targetAttributes & FILE_ATTRIBUTE_READONLY) {
            fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"the file is read-only");
        }
    }

    // The new file must be in the target's folder: a rename across volumes would be a copy.
    wchar_t temporary[MAX_PATH] = {};
    const std::wstring folder = folder_of(m_target);
    if (!GetTempFileNameW(folder.c_str(), L"orv", 0, temporary)) {
        DWORD error = GetLastError();
        // The platform reports a missing folder as an invalid folder name.
        if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) error = ERROR_PATH_NOT_FOUND;
        fail_with_system_error(error);
    }
    m_temporary = temporary;
    m_handle = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary);
        m_temporary.clear();
        fail_with_system_error(error);
    }
}

AtomicFile::~AtomicFile() {
    close();
    if (!m_committed && !m_temporary.empty()) DeleteFileW(m_temporary.c_str());
}

void AtomicFile::close() {
    if (m_handle == INVALID_HANDLE_VALUE) return;
    CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

void AtomicFile::write(const void* data, size_t size) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(m_handle, next, chunk, &written, nullptr)) fail_with_system_error(GetLastError());
        if (written == 0) fail_with_system_error(ERROR_WRITE_FAULT);
        next += written;
        size -= written;
    }
}

void AtomicFile::commit() {
    if (!FlushFileBuffers(m_handle)) fail_with_system_error(GetLastError());
    const HANDLE handle = std::exchange(m_handle, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle)) fail_with_system_error(GetLastError());

    // One rename over the target, which the file system does at once. (ReplaceFileW would keep
    // more of the old file's metadata, but on this platform it moves the old file away before it
    // moves the new one in: a moment with no file at all.)
    if (m_targetAttributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD kept = m_targetAttributes & kKeptAttributes;
        SetFileAttributesW(m_temporary.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    }
    if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail_with_system_error(GetLastError());
    }
    m_committed = true;
}

void AtomicFile::fail(HRESULT hr, std::wstring_view reason) const {
    throw Error::described(hr, L"Cannot save \"" + m_target + L"\": " + std::wstring(reason));
}

void AtomicFile::fail_with_system_error(DWORD error) const { fail(HRESULT_FROM_WIN32(error), system_message(error)); }

}  // namespace orvane
