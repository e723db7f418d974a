/*
 * Ties the file name from the command line to a full path, and loads the document at that path.
 * The constructor refuses an empty name or a device before anything is opened. why_not_loaded then
 * probes the file, lets the library load it and asks parse_reason only if that fails; load turns a
 * non-empty answer into a failure.
 */
#include "tool/settings_file.h"

#include "tool/outcome.h"
#include "tool/parse_reason.h"

namespace orvane::tool {

std::wstring full_path(std::wstring_view text) {
    std::wstring written(text);
    // The first call counts the terminating null, the second does not: for "C:\a.xml" they give 9
    // and 8, and the resize drops the extra character.
    DWORD size = GetFullPathNameW(written.c_str(), 0, nullptr, nullptr);
    if (size == 0) return written;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(written.c_str(), size, full.data(), nullptr);
    full.resize(size);
    return full;
}

// The device namespace, and a device name in any folder (NUL, COM1), which the full path gives in
// that form.
bool is_device(const std::wstring& full) { return full.rfind(L"\\\\.\\", 0) == 0; }

// Call this right after the failed call, before another system call replaces the thread's last
// error.
std::wstring last_error_text() { return orvane::detail::system_text(HRESULT_FROM_WIN32(GetLastError())); }

std::wstring about(const settings_file& file, std::wstring_view what) {
    return file.name() + L": " + std::wstring(what);
}

settings_file::settings_file(std::wstring_view written) : m_sWritten(written), m_sPath(full_path(m_sWritten)) {
    if (m_sWritten.empty()) throw failure(exit_code::usage, L"the file name is empty");
    if (is_device(m_sPath)) throw failure(exit_code::unreadable, about(*this, L"is a device, not a file"));
}

orvane::registry settings_file::load() const {
    orvane::registry document;
    // The check does the loading itself: an empty answer means that document now holds the file.
    if (std::wstring why = why_not_loaded(document); !why.empty()) {
        throw failure(exit_code::unreadable, about(*this, why));
    }
    return document;
}

std::wstring settings_file::why_not_loaded(const orvane::registry& into) const {
    // Sharing everything keeps the probe from failing over, or disturbing, a program that has the
    // file open for reading, writing or deletion. The backup flag lets a folder be opened as well,
    // so that it is reported as no file and not as an access error.
    HANDLE file = CreateFileW(m_sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"cannot be read: " + last_error_text();
    BY_HANDLE_FILE_INFORMATION information{};
    bool plain = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                 !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    if (!plain) return L"cannot be read: it is no file";
    if (into.load(m_sPath)) return {};
    std::wstring reason = parse_reason(m_sPath);
    // An empty reason means that the parser took the file, so the refusal was the library's own.
    return L"does not load: " + (reason.empty() ? std::wstring(L"the library refuses the document") : reason);
}

}  // namespace orvane::tool
