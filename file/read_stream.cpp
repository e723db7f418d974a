#include "file/read_stream.h"

#include "file/busy_retry.h"

namespace orvane::file {

com_ptr<ReadStream> ReadStream::open(const std::wstring& path, DWORD& error) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    BusyRetry retry;
    for (;;) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file != INVALID_HANDLE_VALUE) return com_ptr<ReadStream>::adopt(new ReadStream(file));
        error = GetLastError();
        // Access is denied for good where the file's attributes can be read (a folder, a file this
        // user may not read); a file that is being deleted as another program replaces it shows
        // none.
        const bool busy = error == ERROR_ACCESS_DENIED ? GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES
                                                       : is_busy_error(error);
        if (!busy || !retry.wait()) return nullptr;
    }
}

ReadStream::~ReadStream() { CloseHandle(m_hFile); }

bool ReadStream::is_disk_file() const noexcept { return GetFileType(m_hFile) == FILE_TYPE_DISK; }

unsigned long long ReadStream::size() const noexcept {
    LARGE_INTEGER size{};
    return GetFileSizeEx(m_hFile, &size) ? static_cast<unsigned long long>(size.QuadPart) : 0;
}

size_t ReadStream::peek(void* buffer, size_t size) const noexcept {
    // A read at an offset still moves a synchronous handle's position: it goes back to the start.
    OVERLAPPED at = {};
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, static_cast<DWORD>(size), &read, &at)) read = 0;
    SetFilePointerEx(m_hFile, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
    return read;
}

com_ptr<IStream> ReadStream::copy_in_memory() const {
    const unsigned long long whole = size();
    if (whole > 0xFFFFFFFFull) return nullptr;
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, whole ? static_cast<SIZE_T>(whole) : 1);
    if (!memory) return nullptr;
    DWORD read = 0;
    void* bytes = GlobalLock(memory);
    const bool copied = ReadFile(m_hFile, bytes, static_cast<DWORD>(whole), &read, nullptr);
    GlobalUnlock(memory);
    com_ptr<IStream> stream;
    if (!copied || FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.put()))) {
        GlobalFree(memory);
        return nullptr;
    }
    ULARGE_INTEGER length;
    length.QuadPart = read;
    stream->SetSize(length);
    return stream;
}

HRESULT ReadStream::Read(void* data, ULONG size, ULONG* read) {
    if (read) *read = 0;
    if (!data && size) return STG_E_INVALIDPOINTER;
    DWORD got = 0;
    if (!ReadFile(m_hFile, data, size, &got, nullptr)) return STG_E_READFAULT;
    if (read) *read = got;
    return S_OK;
}

HRESULT ReadStream::Write(const void*, ULONG, ULONG* written) {
    if (written) *written = 0;
    return STG_E_ACCESSDENIED;
}

}  // namespace orvane::file
