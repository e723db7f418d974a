#pragma once
// A document's text written to its file in the encoding that its XML declaration names. This
// platform's DOM writes UTF-8 whatever the declaration says: under a declared UTF-16 the file
// would not load, and under a one-byte encoding (ISO-8859-1, windows-1252) every character beyond
// ASCII would load as other characters. A text that begins with a byte order mark is in the
// declared encoding already and goes through as it is; so does one without a declaration or
// with a declared UTF-8.
//
// - Declared UTF-16: the text is written in UTF-16 (little-endian, with a byte order mark).
// - Declared another encoding: the text is held until its end. Text in UTF-8 with a character
//   beyond ASCII is written with the declaration naming UTF-8 instead (the library has no
//   converter for every encoding a document may name); any other text is written as it came.

#include "file/atomic_file.h"

#include <cstddef>
#include <string>

namespace orvane::file {

class DeclaredEncoding {
public:
    explicit DeclaredEncoding(AtomicFile& file) noexcept : m_oFile(file) {}

    void write(const char* data, size_t size);
    // Writes what is held back; the text is complete.
    void finish();

private:
    enum class Mode { Head, Through, Utf16, HeldWhole };

    void decide();
    void pass_on(const char* data, size_t size);
    void write_utf16(const char* data, size_t size);

    AtomicFile& m_oFile;
    Mode m_eMode = Mode::Head;
    std::string m_sHeld;     // the head until the declaration is read; in HeldWhole, all the text
    std::string m_sPartial;  // the first bytes of a character cut off by the end of a write
    std::string m_sEncoding; // as the declaration names it
    size_t m_nEncodingAt = 0;
};

}  // namespace orvane::file
