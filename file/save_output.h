#pragma once
// What the DOM writes as it saves, on its way to the file: followed by the check that judges
// whether the parser will read it back, and written in the encoding that its declaration names.

#include "file/atomic_file.h"
#include "file/declared_encoding.h"
#include "file/read_back_check.h"

#include <cstddef>

namespace orvane::file {

class SaveOutput {
public:
    explicit SaveOutput(AtomicFile& file) noexcept : m_oFile(file), m_oEncoding(file) {}

    void write(const void* data, size_t size) {
        m_oCheck.pass(static_cast<const char*>(data), size);
        m_oEncoding.write(static_cast<const char*>(data), size);
    }
    // The DOM has written the whole document: what is held back goes to the file.
    void finish() { m_oEncoding.finish(); }

    const ReadBackCheck& check() const noexcept { return m_oCheck; }
    AtomicFile& file() const noexcept { return m_oFile; }

private:
    AtomicFile& m_oFile;
    ReadBackCheck m_oCheck;
    DeclaredEncoding m_oEncoding;
};

}  // namespace orvane::file
