/*
 * Recodes a text as it arrives in pieces, in a mode that is settled once. Pieces gather in m_sHeld
 * until decide() can read the declaration; after that they go straight to the AtomicFile, are
 * recoded to UTF-16 on the way, or are held until the end. finish() has to follow the last write,
 * because a held text, or one that ended before the mode was settled, reaches the file only there.
 */
#include "file/declared_encoding.h"

#include "file/code_page_text.h"

#include <algorithm>
#include <utility>

namespace orvane::file {

namespace {

// A declaration longer than this is not looked into: the text goes through as it is.
constexpr size_t kLongestDeclaration = 1024;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only `encoding` is folded to capitals, so `name` must be given in capitals. The folding is ASCII
// alone and does not depend on the locale.
bool names(const std::string& encoding, const char* name) {
    const std::string_view expected(name);
    return encoding.size() == expected.size() &&
           std::equal(encoding.begin(), encoding.end(), expected.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
           });
}

// How many bytes the UTF-8 sequence that starts with `lead` has; 0 for a byte no sequence starts with.
size_t sequence_length(unsigned char lead) {
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms, and
    // 0xF5 upwards would lie beyond U+10FFFF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The character of a complete sequence, or a value beyond Unicode for one that is ill-formed
// (continuation bytes, overlong forms, surrogates).
char32_t decoded(const unsigned char* bytes, size_t length) {
    constexpr char32_t kInvalid = 0x110000;
    if (length == 1) return bytes[0];
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t c = bytes[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return kInvalid;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    // Indexed by length. E0 80 AF decodes to 0x2F, below the 0x800 that three bytes start at, and
    // is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
    return c;
}

// Whether the text is UTF-8 that has a character beyond ASCII.
bool is_utf8_beyond_ascii(const std::string& text) {
    bool beyond = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequence_length(bytes[i]);
        // The length is checked against the end before decoded() reads the continuation bytes.
        if (length == 0 || i + length > text.size() || decoded(bytes + i, length) > 0x10FFFF) return false;
        beyond |= length > 1;
        i += length;
    }
    return beyond;
}

// Takes one 16-bit unit; a character beyond U+FFFF must be split into surrogates first. 0x20AC is
// written AC 20, or 20 AC when big-endian.
void append_unit(std::string& out, char32_t unit, bool big_endian) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
}

}  // namespace

void DeclaredEncoding::write(const char* data, size_t size) {
    switch (m_eMode) {
    case Mode::Head:
        m_sHeld.append(data, size);
        decide();
        break;
    case Mode::Through:
        m_oFile.write(data, size);
        break;
    case Mode::Utf16:
        write_utf16(data, size);
        break;
    case Mode::HeldWhole:
        m_sHeld.append(data, size);
        break;
    }
}

// Reads the encoding from the declaration once the head holds all of it.
void DeclaredEncoding::decide() {
    constexpr std::string_view kOpening = "<?xml";
    const std::string& head = m_sHeld;
    const size_t compared = std::min(head.size(), kOpening.size());
    Mode mode = Mode::Through;
    // Compares only as much as has arrived: "<?x" may still become a declaration and waits, "<a"
    // settles the mode at once.
    if (head.compare(0, compared, kOpening.substr(0, compared)) == 0) {
        // One more character is needed, to tell "<?xml " from a name that goes on, such as
        // "<?xml-stylesheet".
        if (head.size() <= kOpening.size()) return;
        const size_t end = head.find("?>");
        if (is_space(head[kOpening.size()]) && end == std::string::npos) {
            if (head.size() <= kLongestDeclaration) return;
        } else if (is_space(head[kOpening.size()])) {
            const std::string_view declaration = std::string_view(head).substr(0, end);
            size_t at = declaration.find("encoding");
            if (at != std::string_view::npos) {
                at += 8;
                while (at < end && (is_space(head[at]) || head[at] == '=')) ++at;
                const char quote = at < end ? head[at] : 0;
                const bool quoted = quote == '"' || quote == '\'';
                const size_t close = quoted ? declaration.find(quote, at + 1) : std::string_view::npos;
                if (close != std::string_view::npos) {
                    // An offset into m_sHeld, which finish() uses to replace the name; it stays
                    // right because the held text only grows at its end. In `<?xml version="1.0"
                    // encoding="latin1"?>` it is 30.
                    m_nEncodingAt = at + 1;
                    m_sEncoding = head.substr(at + 1, close - at - 1);
                    // The parser reads "UTF-16" and "UTF16" in either byte order, with or without
                    // a byte order mark, "UTF-16LE" and "UTF-16BE" only in the order they name.
                    const bool little = names(m_sEncoding, "UTF-16LE");
                    m_bBigEndian = names(m_sEncoding, "UTF-16BE");
                    m_bByteOrderMark = names(m_sEncoding, "UTF-16") || names(m_sEncoding, "UTF16");
                    mode = names(m_sEncoding, "UTF-8")                      ? Mode::Through
                           : little || m_bBigEndian || m_bByteOrderMark ? Mode::Utf16
                                                                         : Mode::HeldWhole;
                }
            }
        }
    }
    // Set before write() is called below, which would otherwise append to the head and come back
    // here without end.
    m_eMode = mode;
    if (mode == Mode::HeldWhole) return;
    // Taken out of m_sHeld so that finish() does not write the head a second time.
    const std::string held = std::exchange(m_sHeld, std::string());
    if (mode == Mode::Utf16 && m_bByteOrderMark) m_oFile.write("\xFF\xFE", 2);
    write(held.data(), held.size());
}

void DeclaredEncoding::write_utf16(const char* data, size_t size) {
    std::string out;
    // A UTF-8 byte never yields more than one UTF-16 unit, so twice the input is enough.
    out.reserve(2 * (m_sPartial.size() + size));
    std::string joined;
    if (!m_sPartial.empty()) {
        joined = std::exchange(m_sPartial, std::string()) + std::string(data, size);
        data = joined.data();
        size = joined.size();
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        const size_t length = sequence_length(bytes[i]);
        // A character cut off by the end of this piece waits in m_sPartial, at most three bytes,
        // and is joined to the front of the next.
        if (length > 0 && i + length > size) break;
        const char32_t c = length ? decoded(bytes + i, length) : 0x110000;
        // The loop counts on fail() not returning: a byte of length 0 would leave `i` where it is.
        if (c > 0x10FFFF) m_oFile.fail(E_FAIL, L"the XML component wrote text that is not UTF-8");
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and lower bits 0x200
            // give DE00.
            append_unit(out, 0xD800 + ((c - 0x10000) >> 10), m_bBigEndian);
            append_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), m_bBigEndian);
        } else {
            append_unit(out, c, m_bBigEndian);
        }
        i += length;
    }
    m_sPartial.assign(data + i, size - i);
    m_oFile.write(out.data(), out.size());
}

void DeclaredEncoding::finish() {
    // The rest of the cut-off character can no longer come.
    if (m_eMode == Mode::Utf16 && !m_sPartial.empty()) {
        m_oFile.fail(E_FAIL, L"the XML component wrote text that is not UTF-8");
    }
    // Besides a text held whole, this can be a head that ended before its mode was settled; that
    // one is written unchanged.
    std::string held = std::exchange(m_sHeld, std::string());
    if (m_eMode == Mode::HeldWhole) {
        if (const std::optional<unsigned> code_page = code_page_named(m_sEncoding)) {
            CodePageText converted = in_code_page(held, *code_page, m_sEncoding);
            if (!converted.refusal.empty()) m_oFile.fail(E_FAIL, converted.refusal);
            held = std::move(converted.bytes);
        } else if (is_utf8_beyond_ascii(held)) {
            // An encoding the platform has no converter for: the text stays UTF-8, and says so.
            held.replace(m_nEncodingAt, m_sEncoding.size(), "UTF-8");
        }
    }
    m_eMode = Mode::Through;
    m_oFile.write(held.data(), held.size());
}

}  // namespace orvane::file
