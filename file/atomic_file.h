#pragma once
// A file written so that its target is either left exactly as it was or replaced whole: the
// content goes to a new file in the target's folder, and only once every byte of it is written
// and flushed to disk does one rename put it in the target's place. A failure at any step raises
// an error that names the path and the system's reason, and the new file goes.
//
// The target is the file a path finally leads to: a save through a symbolic link replaces the
// file the link names, and the link stays. The new file is given the replaced file's security
// (owner where the process may assign it, access control list) and attributes before anything is
// written to it. Until the rename it is marked for deletion, so that the system removes it when
// its handle closes, also when the process is killed midway; what a process killed before the mark
// leaves, an empty file, the first save of a process into that folder removes.

#include "file/file_security.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::file {

class AtomicFile {
public:
    // The system calls through which the new file's bytes reach the disk and the file takes the
    // target's place. A test puts calls of its own here to make a step fail or to see their order.
    struct DiskCalls {
        std::function<BOOL(HANDLE file, const void* data, DWORD size, DWORD* written)> write;
        std::function<BOOL(HANDLE file)> flush;
        std::function<BOOL(HANDLE file, const wchar_t* to)> replace;

        static DiskCalls platform();
    };

    // Creates the new file beside the target. A target that is read-only, a folder or a device
    // is refused before anything is written, and so is a folder where no new file may be made.
    explicit AtomicFile(std::wstring_view target, DiskCalls calls = DiskCalls::platform());
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Collects small writes and hands them to the system in large pieces: every call into the
    // file system is costly.
    void write(const void* data, size_t size);

    // Writes out what is collected and flushes the new file; it may then be read back.
    void finish();

    // Reads the finished new file from `offset`; answers how many bytes were read (0 at its end).
    size_t read(unsigned long long offset, void* buffer, size_t size) const;

    // Finishes the new file if that is not done yet and puts it in the target's place; after
    // this the object is done.
    void commit();

    // How many bytes were written to the new file.
    size_t size() const noexcept { return m_nSize; }

    // An error about this file that has no system error code behind it.
    [[noreturn]] void fail(HRESULT hr, std::wstring_view reason) const;

private:
    enum class Blocker { None, OtherProgram, NoOne, Permissions };

    [[noreturn]] void fail_with_system_error(DWORD error) const;
    Blocker blocker_of_replacement(DWORD error) const;
    [[noreturn]] void fail_as_not_replaceable(DWORD error) const;
    void create_beside(const std::wstring& path, bool replaces, DWORD attributes, const FileSecurity& security);
    DWORD create_new_file(const std::wstring& folder, DWORD attributes, PSECURITY_DESCRIPTOR security);
    bool mark_for_deletion(bool deleted) noexcept;
    void discard() noexcept;
    void write_pending();
    void write_out(const char* data, size_t size);

    DiskCalls m_oCalls;
    std::wstring m_sTarget;
    // The file the target path leads to, which the new file replaces.
    std::wstring m_sFinal;
    std::wstring m_sTemporary;
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    std::string m_sPending;
    size_t m_nSize = 0;
    // Whether the system deletes the new file when its handle closes.
    bool m_bDeletedOnClose = false;
    bool m_bFinished = false;
    bool m_bCommitted = false;
};

}  // namespace orvane::file
