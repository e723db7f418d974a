#pragma once
// The stream the DOM saves a document into: each write goes through the save's output to its
// AtomicFile. The DOM sees only that a write failed; the stream keeps the error that said why, for
// the caller to raise. A finished file is read back through a stream of its own, from its start.

#include "file/atomic_file.h"
#include "file/save_output.h"
#include "file/sequential_stream.h"
#include "runtime/com_ptr.h"
#include "runtime/errors.h"

#include <objidl.h>

#include <exception>

namespace orvane::file {

class FileStream final : public SequentialStream {
public:
    static com_ptr<FileStream> onto(SaveOutput& output);
    static com_ptr<FileStream> reading(AtomicFile& file);

    // Raises the error of the first write that failed, if one did.
    void rethrow_failure() const;

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override;

private:
    FileStream(AtomicFile& file, SaveOutput* output) noexcept : m_oFile(file), m_pOutput(output) {}
    ~FileStream() override = default;

    AtomicFile& m_oFile;
    SaveOutput* m_pOutput;  // none on a stream that reads
    unsigned long long m_nRead = 0;
    bool m_bFailed = false;
    std::exception_ptr m_eFailure;
};

}  // namespace orvane::file
