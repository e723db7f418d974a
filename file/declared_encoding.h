#pragma once
// A document's text written to its file in the encoding that its XML declaration names. This
// platform's DOM writes UTF-8 whatever the declaration says: under a declared UTF-16 the file
// would not load, and under a one-byte encoding (ISO-8859-1, windows-1252) every character beyond
// ASCII would load as other characters. A text that begins with a byte order mark is in the
// declared encoding already and goes through as it is; so does one without a declaration or
// with a declared UTF-8.
//
// - Declared UTF-16 (or UTF16): the text is written in UTF-16, little-endian, after a byte order
//   mark; declared UTF-16LE or UTF-16BE, in the byte order the name says, without one (the parser
//   reads those names in that order only).
// - Declared another encoding: the text is held until its end and written in the code page that
//   the platform's table of character sets gives the name (file/code_page_text.h), with character
//   references for what the code page cannot hold, or not at all where a reference cannot stand.
//   Under a name the platform has no code page for, text with a character beyond ASCII is
//   written in UTF-8 with the declaration naming UTF-8; any other text as it came.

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
    bool m_bBigEndian = false;      // UTF-16 written high byte first
    bool m_bByteOrderMark = false;  // UTF-16 written after a byte order mark
};

}  // namespace orvane::file
