#pragma once
// A file written so that its target is either left exactly as it was or replaced whole: the
// content goes to a new file in the target's folder, and only once every byte of it is written
// and flushed to disk does one rename put it in the target's place. A failure at any step raises
// an error that names the path and the system's reason, and removes the new file.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::dom {

class AtomicFile {
public:
    // Creates the new file beside `target`. A target that is read-only or a folder is refused
    // before anything is written.
    explicit AtomicFile(std::wstring_view target);
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Collects small writes and hands them to the system in large pieces: every call into the
    // file system is costly.
    void write(const void* data, size_t size);

    // Writes out what is collected, flushes the new file and closes it: it may then be read.
    void finish();

    // Finishes the new file if that is not done yet and puts it in the target's place; after
    // this the object is done.
    void commit();

    // The new file, and how many bytes were written to it.
    const std::wstring& written_file() const noexcept { return m_sTemporary; }
    size_t size() const noexcept { return m_nSize; }

    const std::wstring& target() const noexcept { return m_sTarget; }

    // An error about this file that has no system error code behind it.
    [[noreturn]] void fail(HRESULT hr, std::wstring_view reason) const;

private:
    [[noreturn]] void fail_with_system_error(DWORD error) const;
    void create_beside_target(DWORD attributes);
    void write_pending();
    void write_out(const char* data, size_t size);
    void close();

    std::wstring m_sTarget;
    std::wstring m_sTemporary;
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    std::string m_sPending;
    size_t m_nSize = 0;
    bool m_bCommitted = false;
};

}  // namespace orvane::dom
