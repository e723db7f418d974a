#include "dom/atomic_file.h"

#include "runtime/errors.h"

#include <atomic>
#include <cwchar>
#include <new>
#include <utility>
#include <vector>

namespace orvane::dom {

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
    return separator == std::wstring::npos ? std::wstring(L".\\") : full_path.substr(0, separator + 1);
}

// The name of a new file in `folder` that no user's file has in practice: "~orv", a number and
// ".tmp", as the platform's own temporary files are named. Saves of one process count up from a
// number of their own, so that processes saving into one folder rarely meet.
std::wstring temporary_name(const std::wstring& folder, unsigned attempt) {
    static std::atomic<unsigned> saves{GetTickCount() ^ (GetCurrentProcessId() << 16)};
    unsigned number = saves.fetch_add(1);
    // A name taken gives way to one far from it and from the names other processes try next.
    if (attempt > 0) number = (number ^ GetCurrentProcessId()) * 2654435761u + attempt;
    wchar_t name[20];
    swprintf(name, sizeof name / sizeof name[0], L"~orv%08x.tmp", number);
    return folder + name;
}

// How many taken names a save tries past before it gives up.
constexpr unsigned kNameAttempts = 100;

// Writes are collected up to this size before they go to the system.
constexpr size_t kPendingLimit = 1 << 20;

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

// Attributes that a replaced file passes on to the file that takes its place. (The file system
// marks a file it writes for backup in any case, as it would the target written in place.)
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

AtomicFile::AtomicFile(std::wstring_view target) : m_sTarget(full_path_of(target)) {
    if (target.empty()) fail_with_system_error(ERROR_INVALID_NAME);
    const DWORD attributes = GetFileAttributesW(m_sTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"it is a folder");
        // The platform may let a privileged process replace a read-only file; its owner marked
        // it so that nothing would.
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"the file is read-only");
        }
    }
    create_beside_target(attributes);
}

// The new file must be in the target's folder: a rename across volumes would be a copy. It is
// created with the attributes it keeps of the target (none of a target that does not exist yet)
// and opened once: a name that is taken makes it try another, never open what is there.
void AtomicFile::create_beside_target(DWORD target_attributes) {
    const bool replaces = target_attributes != INVALID_FILE_ATTRIBUTES;
    const DWORD kept = replaces ? target_attributes & kKeptAttributes : 0;
    const std::wstring folder = folder_of(m_sTarget);
    for (unsigned attempt = 0;; ++attempt) {
        std::wstring name = temporary_name(folder, attempt);
        m_hFile = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kept ? kept : FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (m_hFile != INVALID_HANDLE_VALUE) {
            m_sTemporary = std::move(name);
            break;
        }
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (!taken || attempt + 1 == kNameAttempts) fail_with_system_error(error);
    }
}

AtomicFile::~AtomicFile() {
    close();
    if (!m_bCommitted && !m_sTemporary.empty()) DeleteFileW(m_sTemporary.c_str());
}

void AtomicFile::close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

void AtomicFile::write(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (m_sPending.size() + size > kPendingLimit) write_pending();
    if (size < kPendingLimit) {
        try {
            m_sPending.append(bytes, size);
            return;
        } catch (const std::bad_alloc&) {
            // Collecting only saves calls: without the memory for it, the bytes go out at once.
            write_pending();
        }
    }
    write_out(bytes, size);
}

void AtomicFile::write_pending() {
    write_out(m_sPending.data(), m_sPending.size());
    m_sPending.clear();
}

void AtomicFile::write_out(const char* next, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(m_hFile, next, chunk, &written, nullptr)) fail_with_system_error(GetLastError());
        if (written == 0) fail_with_system_error(ERROR_WRITE_FAULT);
        next += written;
        size -= written;
        m_nSize += written;
    }
}

void AtomicFile::finish() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    write_pending();
    m_sPending = std::string();
    if (!FlushFileBuffers(m_hFile)) fail_with_system_error(GetLastError());
    const HANDLE handle = std::exchange(m_hFile, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle)) fail_with_system_error(GetLastError());
}

void AtomicFile::commit() {
    finish();

    // One rename over the target, which the file system does at once. (ReplaceFileW would keep
    // more of the old file's metadata, but on this platform it moves the old file away before it
    // moves the new one in: a moment with no file at all.)
    if (!MoveFileExW(m_sTemporary.c_str(), m_sTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail_with_system_error(GetLastError());
    }
    m_bCommitted = true;
}

void AtomicFile::fail(HRESULT hr, std::wstring_view reason) const {
    throw Error::described(hr, L"Cannot save \"" + m_sTarget + L"\": " + std::wstring(reason));
}

void AtomicFile::fail_with_system_error(DWORD error) const { fail(HRESULT_FROM_WIN32(error), system_message(error)); }

}  // namespace orvane::dom
