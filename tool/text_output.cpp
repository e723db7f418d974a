/*
 * Gathers wide text in memory and writes it to a standard handle: to a console as wide characters,
 * to a file or pipe as UTF-8 or UTF-16 bytes. The constructor settles which of these applies. Text
 * leaves the buffer when it reaches the threshold, on flush and on destruction, so two outputs
 * that share a target need a flush between them to keep their order.
 */
#include "tool/text_output.h"

#include <utility>

namespace orvane::tool {

namespace {

// Counted in wide characters, not bytes: 65,536 of them, or 128 KB as UTF-16.
constexpr std::size_t kFlushAt = 64 * 1024;

void write_bytes(HANDLE output, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        // At most 1 MiB at a time, which also keeps the size within a DWORD. A write may take less
        // than it was given, so the loop moves on by what was written.
        DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
        if (!WriteFile(output, bytes, chunk, &written, nullptr) || written == 0) return;
        bytes += written;
        size -= written;
    }
}

std::string utf8_of(std::wstring_view text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    // The first call only measures, the second fills the buffer.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// A file that is empty where the output starts: appending (>>) to text gets no second mark.
bool at_start_of_file(HANDLE output) {
    // Pipes and other non-disk handles have no file position to ask for.
    if (GetFileType(output) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER here{}, none{};
    // A move by 0 from the current position changes nothing and reports where the output stands.
    return SetFilePointerEx(output, none, &here, FILE_CURRENT) && here.QuadPart == 0;
}

}  // namespace

text_output::text_output(DWORD standard_handle, encoding redirected)
    : m_hOutput(GetStdHandle(standard_handle)), m_nEncoding(redirected) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a redirected stream is told apart here.
    m_bConsole = m_hOutput && m_hOutput != INVALID_HANDLE_VALUE && GetConsoleMode(m_hOutput, &mode);
    // Settled before anything is written, while the position still shows whether the file had
    // text.
    m_bMarkPending = !m_bConsole && m_nEncoding == encoding::utf16 && at_start_of_file(m_hOutput);
}

text_output::~text_output() { flush(); }

text_output& text_output::operator<<(std::wstring_view text) {
    m_sPending.append(text);
    if (m_sPending.size() >= kFlushAt) flush();
    return *this;
}

void text_output::line(std::wstring_view text) { *this << text << L"\r\n"; }

void text_output::flush() {
    if (m_sPending.empty() || !m_hOutput || m_hOutput == INVALID_HANDLE_VALUE) return;
    if (m_bConsole) {
        std::wstring_view rest = m_sPending;
        while (!rest.empty()) {
            DWORD written = 0;
            DWORD chunk = rest.size() > 8192 ? 8192 : static_cast<DWORD>(rest.size());
            if (chunk < rest.size() && IS_HIGH_SURROGATE(rest[chunk - 1])) --chunk;  // a pair stays whole
            if (!WriteConsoleW(m_hOutput, rest.data(), chunk, &written, nullptr) || written == 0) break;
            rest.remove_prefix(written);
        }
    } else if (m_nEncoding == encoding::utf16) {
        // The exchange clears the flag, so the mark goes before the first block only; a run that
        // prints nothing writes no mark.
        if (std::exchange(m_bMarkPending, false)) m_sPending.insert(m_sPending.begin(), L'\xFEFF');
        write_bytes(m_hOutput, m_sPending.data(), m_sPending.size() * sizeof(wchar_t));
    } else {
        std::string bytes = utf8_of(m_sPending);
        write_bytes(m_hOutput, bytes.data(), bytes.size());
    }
    m_sPending.clear();
}

}  // namespace orvane::tool
