#include "file/atomic_file.h"

#include "file/busy_retry.h"
#include "file/file_paths.h"
#include "runtime/errors.h"

#include <atomic>
#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace orvane::file {

namespace {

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

// How many of the last tries of a rename must have found the target held by no one for a save that
// fails to name permissions rather than another program as the cause.
constexpr unsigned kUnheldTriesThatCount = 10;

// Whether a file's name is one that temporary_name gives.
bool is_temporary_name(const wchar_t* name) {
    if (std::wcslen(name) != 16 || std::wcsncmp(name, L"~orv", 4) != 0 || std::wcscmp(name + 12, L".tmp") != 0) {
        return false;
    }
    for (int i = 4; i < 12; ++i) {
        if (!std::iswxdigit(name[i])) return false;
    }
    return true;
}

// A save killed between creating its new file and marking it for deletion leaves that file behind,
// empty. The first save of a process into a folder removes such files: a name of ours, nothing in
// it, and no handle open on it anywhere (the open that asks for it alone fails while a save of any
// process holds its new file). A file with anything in it is left alone, whoever made it.
void remove_dead_saves_files(const std::wstring& folder) {
    static std::mutex guard;
    static std::set<std::wstring> cleaned;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!cleaned.insert(folder).second) return;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW((folder + L"~orv*.tmp").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!is_temporary_name(found.cFileName) || found.nFileSizeLow != 0 || found.nFileSizeHigh != 0) continue;
        const HANDLE file = CreateFileW((folder + found.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        LARGE_INTEGER size;
        FILE_DISPOSITION_INFO disposition = {TRUE};
        if (GetFileSizeEx(file, &size) && size.QuadPart == 0) {
            SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
        }
        CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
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

// The path of the file that an open handle reaches, symbolic links followed; `given` where the
// system cannot say (a volume without a drive letter).
std::wstring final_path_of(HANDLE file, const std::wstring& given) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return given;
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// Whether a full path is in the system's namespace of devices ("\\.\...") or given as the system's
// own name ("\\?\..."), where any device may be named.
bool in_device_namespace(const std::wstring& full_path) {
    return full_path.compare(0, 4, L"\\\\.\\") == 0 || full_path.compare(0, 4, L"\\\\?\\") == 0;
}

// Whether the path the system reports for an open file (symbolic links followed) is `full_path`
// itself: then no link stands anywhere on the way to the file.
bool leads_directly(const std::wstring& final_path, const std::wstring& full_path) {
    const std::wstring_view local = L"\\\\?\\";
    const std::wstring_view unc = L"\\\\?\\UNC\\";
    const std::wstring_view final(final_path);
    if (final.substr(0, unc.size()) == unc) {
        return full_path.size() > 2 && full_path.compare(0, 2, L"\\\\") == 0 &&
               final.substr(unc.size()) == std::wstring_view(full_path).substr(2);
    }
    return final.substr(0, local.size()) == local && final.substr(local.size()) == full_path;
}

// What a save needs to know of the file it is to replace, read through one handle that asks for
// no access to the content, so that another process's sharing does not stand in the way.
struct Replaced {
    bool exists = false;
    bool device = false;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    std::wstring final_path;
    FileSecurity security;
};

Replaced inspect(const std::wstring& full_path) {
    Replaced replaced;
    replaced.final_path = full_path;
    // The path's own attributes, read without opening it. Only a file or a folder answers them (a
    // device or a pipe does not), so where the file is reached without a link, nothing more need be
    // asked of it: what the handle would tell beyond its security and path is what takes most of a
    // small save's time on this platform, where the first question about an open file's content
    // fetches a descriptor of it from the system. A link's own attributes are not its file's.
    const DWORD own_attributes = GetFileAttributesW(full_path.c_str());
    const DWORD own_error = own_attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    if (own_error == ERROR_FILE_NOT_FOUND || own_error == ERROR_PATH_NOT_FOUND) {
        replaced.device = is_device_name(full_path);
        return replaced;
    }
    const bool plain = own_error == ERROR_SUCCESS && !(own_attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                       !in_device_namespace(full_path);
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(full_path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A file whose security the process may not read is still replaced, without it.
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        file = CreateFileW(full_path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        replaced.attributes = own_error == ERROR_SUCCESS ? own_attributes : GetFileAttributesW(full_path.c_str());
        replaced.exists = replaced.attributes != INVALID_FILE_ATTRIBUTES;
        replaced.device = is_device_name(full_path);
        return replaced;
    }
    replaced.exists = true;
    bool direct = false;
    if (plain) {
        replaced.final_path = final_path_of(file, full_path);
        direct = leads_directly(replaced.final_path, full_path);
    }
    if (direct) {
        replaced.attributes = own_attributes;
    } else {
        replaced.device = GetFileType(file) != FILE_TYPE_DISK;
        // (The basic information only: under Wine the whole of GetFileInformationByHandle asks the
        // volume's details too, and took more time than the rest of a small save.)
        FILE_BASIC_INFO information;
        replaced.attributes = GetFileInformationByHandleEx(file, FileBasicInfo, &information, sizeof information)
                                  ? information.FileAttributes
                                  : GetFileAttributesW(full_path.c_str());
        if (!replaced.device && !plain) replaced.final_path = final_path_of(file, full_path);
    }
    if (!replaced.device) replaced.security = FileSecurity::of(file);
    CloseHandle(file);
    return replaced;
}

// Renames an open file over `to` through its own handle: a rename by name would open the file
// once more to move it.
BOOL rename_over(HANDLE file, const wchar_t* to) {
    const size_t length = std::wcslen(to);
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + (length + 1) * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
    std::wmemcpy(rename->FileName, to, length + 1);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

}  // namespace

AtomicFile::DiskCalls AtomicFile::DiskCalls::platform() {
    return {
        [](HANDLE file, const void* data, DWORD size, DWORD* written) {
            return WriteFile(file, data, size, written, nullptr);
        },
        [](HANDLE file) { return FlushFileBuffers(file); },
        [](HANDLE file, const wchar_t* to) { return rename_over(file, to); },
    };
}

AtomicFile::AtomicFile(std::wstring_view target, DiskCalls calls)
    : m_oCalls(std::move(calls)), m_sTarget(full_path_of(target)) {
    if (target.empty()) fail_with_system_error(ERROR_INVALID_NAME);
    Replaced replaced = inspect(m_sTarget);
    // A device takes what is written to it as it comes: it can be neither replaced whole nor
    // left as it was.
    if (replaced.device) fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"it is a device, not a file");
    if (replaced.exists) {
        if (replaced.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"it is a folder");
        }
        // The platform may let a privileged process replace a read-only file; its owner marked
        // it so that nothing would.
        if (replaced.attributes & FILE_ATTRIBUTE_READONLY) {
            fail(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), L"the file is read-only");
        }
    }
    m_sFinal = std::move(replaced.final_path);
    create_beside(m_sFinal, replaced.exists, replaced.attributes, replaced.security);
}

// The new file must be in the folder of the file it replaces: a rename across volumes would be
// a copy. It is created with the attributes it keeps of that file (none of a target that does
// not exist yet) and, where the replaced file's security is its own rather than what the folder
// gives every new file, with that security: so nothing is written to it that others could read
// while the old file kept it from them.
void AtomicFile::create_beside(const std::wstring& path, bool replaces, DWORD attributes,
                               const FileSecurity& security) {
    const DWORD kept = replaces ? attributes & kKeptAttributes : 0;
    const std::wstring folder = folder_of(path);
    remove_dead_saves_files(folder);
    DWORD error = create_new_file(folder, kept, nullptr);
    // A folder where no new file may be made. Where the target is there and may be written, writing
    // it in place could leave it torn, so the save is refused with the reason.
    if (error == ERROR_ACCESS_DENIED) {
        fail(HRESULT_FROM_WIN32(error), replaces ? L"the folder is not writable, and a safe save needs to create a "
                                                   L"file beside it"
                                                 : L"the folder is not writable");
    }
    if (error != ERROR_SUCCESS) fail_with_system_error(error);
    if (!security || FileSecurity::of(m_hFile).grants_as(security)) return;

    discard();
    error = create_new_file(folder, kept, security.descriptor());
    // Only a privileged process may name another owner: the saver then owns the new file, and
    // the access control list is kept.
    if (error == ERROR_INVALID_OWNER) {
        SECURITY_DESCRIPTOR access = security.access_only();
        error = create_new_file(folder, kept, &access);
    }
    if (error != ERROR_SUCCESS) fail_with_system_error(error);
}

// Opens a new file under a name of its own, never what is there: a name that is taken makes it
// try another. Answers the system's error, or ERROR_SUCCESS.
DWORD AtomicFile::create_new_file(const std::wstring& folder, DWORD attributes, PSECURITY_DESCRIPTOR security) {
    SECURITY_ATTRIBUTES given = {sizeof given, security, FALSE};
    for (unsigned attempt = 0;; ++attempt) {
        std::wstring name = temporary_name(folder, attempt);
        // Shared with no one: the rename goes through this handle.
        m_hFile = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL, 0,
                               security ? &given : nullptr, CREATE_NEW, attributes ? attributes : FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (m_hFile != INVALID_HANDLE_VALUE) {
            m_sTemporary = std::move(name);
            // A process killed between the creation and this mark leaves an empty file, which the
            // next process to save here removes; once it is set, the file goes with its handle
            // however the process ends.
            m_bDeletedOnClose = mark_for_deletion(true);
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (!taken || attempt + 1 == kNameAttempts) return error;
    }
}

bool AtomicFile::mark_for_deletion(bool deleted) noexcept {
    FILE_DISPOSITION_INFO disposition = {static_cast<BOOLEAN>(deleted)};
    return SetFileInformationByHandle(m_hFile, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Closes the new file and makes sure it is gone. Where the system cannot mark it for deletion,
// it is deleted by name, which is still this object's: no other save takes a name that exists.
void AtomicFile::discard() noexcept {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    if (!m_bDeletedOnClose) m_bDeletedOnClose = mark_for_deletion(true);
    CloseHandle(std::exchange(m_hFile, INVALID_HANDLE_VALUE));
    if (!m_bDeletedOnClose) DeleteFileW(m_sTemporary.c_str());
    m_bDeletedOnClose = false;
    m_sTemporary.clear();
}

AtomicFile::~AtomicFile() {
    if (!m_bCommitted) discard();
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
        if (!m_oCalls.write(m_hFile, next, chunk, &written)) fail_with_system_error(GetLastError());
        if (written == 0) fail_with_system_error(ERROR_WRITE_FAULT);
        next += written;
        size -= written;
        m_nSize += written;
    }
}

void AtomicFile::finish() {
    if (m_bFinished) return;
    write_pending();
    m_sPending = std::string();
    if (!m_oCalls.flush(m_hFile)) fail_with_system_error(GetLastError());
    m_bFinished = true;
}

size_t AtomicFile::read(unsigned long long offset, void* buffer, size_t size) const {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, chunk, &read, &at)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        fail_with_system_error(error);
    }
    return read;
}

void AtomicFile::commit() {
    finish();

    // The mark comes off only now that the file is complete: a process killed in the moment
    // between this and the rename is the one case that leaves the new file behind.
    if (m_bDeletedOnClose) {
        if (!mark_for_deletion(false)) fail_with_system_error(GetLastError());
        m_bDeletedOnClose = false;
    }
    // One rename over the target through the new file's handle, which the file system does at
    // once. (ReplaceFileW would keep more of the old file's metadata, but on this platform it moves
    // the old file away before it moves the new one in: a moment with no file at all.) While
    // another program has the target open the rename is tried again for a moment, the new file
    // marked for deletion meanwhile.
    BusyRetry retry;
    unsigned unheld = 0;  // tries in a row that found no one holding the target
    while (!m_oCalls.replace(m_hFile, m_sFinal.c_str())) {
        const DWORD error = GetLastError();
        const Blocker blocker = is_busy_error(error) ? blocker_of_replacement(error) : Blocker::None;
        unheld = blocker == Blocker::NoOne ? unheld + 1 : 0;
        m_bDeletedOnClose = mark_for_deletion(true);
        if (blocker == Blocker::None) fail_with_system_error(error);
        if (blocker == Blocker::Permissions) fail_as_not_replaceable(error);
        if (!retry.wait()) {
            if (unheld >= kUnheldTriesThatCount) fail_as_not_replaceable(error);
            fail(HRESULT_FROM_WIN32(error), L"another program holds the file open");
        }
        if (m_bDeletedOnClose) {
            if (!mark_for_deletion(false)) fail_with_system_error(GetLastError());
            m_bDeletedOnClose = false;
        }
    }
    m_bCommitted = true;
    CloseHandle(std::exchange(m_hFile, INVALID_HANDLE_VALUE));
}

// What stands in the way of a rename over the target that failed with a sharing or access error.
// Where the file's own permissions deny its deletion, no wait helps. Another program's handle on
// the file's content makes an open for exclusive use a sharing violation. Where that open
// succeeds, no one holds the content: the file system refused (a sticky folder, which this platform
// does not show otherwise), or a handle only on the file's attributes stood in the way for a moment
// (another save's look at it), which on this platform keeps a file from being replaced as well;
// only the tries together tell the two apart.
AtomicFile::Blocker AtomicFile::blocker_of_replacement(DWORD error) const {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return Blocker::OtherProgram;
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE target =
        CreateFileW(m_sFinal.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_ACCESS_DENIED ? Blocker::Permissions : Blocker::OtherProgram;
    }
    CloseHandle(target);
    target =
        CreateFileW(m_sFinal.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return Blocker::OtherProgram;
    CloseHandle(target);
    return Blocker::NoOne;
}

void AtomicFile::fail_as_not_replaceable(DWORD error) const {
    fail(HRESULT_FROM_WIN32(error),
         L"this user may not replace the file: its folder lets only the file's owner do that (a shared folder such as "
         L"a temporary one), or the file's own permissions do not allow it");
}

void AtomicFile::fail(HRESULT hr, std::wstring_view reason) const {
    throw Error::described(hr, L"Cannot save \"" + m_sTarget + L"\": " + std::wstring(reason));
}

void AtomicFile::fail_with_system_error(DWORD error) const { fail(HRESULT_FROM_WIN32(error), system_message(error)); }

}  // namespace orvane::file
