#pragma once
// A file opened for the DOM to read a document from. It is opened sharing everything, so that
// another program may read it, write it or rename a new file over it meanwhile (this stream goes
// on reading the file it opened); a sharing error from another program's open is tried again for
// a moment (file/busy_retry.h).

#include "file/sequential_stream.h"
#include "runtime/com_ptr.h"

#include <objidl.h>
#include <windows.h>

#include <string>

namespace orvane::file {

class ReadStream final : public SequentialStream {
public:
    // The open file, or null with the system's error in `error`.
    static com_ptr<ReadStream> open(const std::wstring& path, DWORD& error);

    // Whether it is a file on a disk: not a device, a pipe or a socket.
    bool is_disk_file() const noexcept;
    // The file's size in bytes; 0 where the system does not say.
    unsigned long long size() const noexcept;
    // Reads up to `size` bytes from the file's start without moving the stream; answers how many.
    size_t peek(void* buffer, size_t size) const noexcept;
    // A stream of the whole file in memory, read from its start (null where that fails); the file
    // may then be closed.
    com_ptr<IStream> copy_in_memory() const;

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override;

private:
    explicit ReadStream(HANDLE file) noexcept : m_hFile(file) {}
    ~ReadStream() override;

    HANDLE m_hFile;
};

}  // namespace orvane::file
