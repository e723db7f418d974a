#include "file/file_stream.h"

namespace orvane::file {

com_ptr<FileStream> FileStream::onto(SaveOutput& output) {
    return com_ptr<FileStream>::adopt(new FileStream(output.file(), &output));
}

com_ptr<FileStream> FileStream::reading(AtomicFile& file) {
    return com_ptr<FileStream>::adopt(new FileStream(file, nullptr));
}

void FileStream::rethrow_failure() const {
    if (m_eFailure) std::rethrow_exception(m_eFailure);
}

HRESULT FileStream::Read(void* data, ULONG size, ULONG* read) {
    if (read) *read = 0;
    if (m_bFailed) return STG_E_READFAULT;
    if (!data && size) return STG_E_INVALIDPOINTER;
    try {
        const size_t got = m_oFile.read(m_nRead, data, size);
        m_nRead += got;
        if (read) *read = static_cast<ULONG>(got);
    } catch (...) {
        m_bFailed = true;
        m_eFailure = std::current_exception();
        return STG_E_READFAULT;
    }
    return S_OK;
}

HRESULT FileStream::Write(const void* data, ULONG size, ULONG* written) {
    if (written) *written = 0;
    // After one failure nothing more is written: the file is incomplete whatever follows.
    if (m_bFailed) return STG_E_WRITEFAULT;
    if (!m_pOutput) return STG_E_ACCESSDENIED;
    if (!data && size) return STG_E_INVALIDPOINTER;
    try {
        m_pOutput->write(data, size);
    } catch (...) {
        // The DOM answers success whatever a write answered: what failed must be kept, or a
        // shortened file would be put in the target's place.
        m_bFailed = true;
        m_eFailure = std::current_exception();
        return STG_E_WRITEFAULT;
    }
    if (written) *written = size;
    return S_OK;
}

}  // namespace orvane::file
