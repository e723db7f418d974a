#pragma once
// Standard output and standard error as Unicode text: a console gets wide characters, as it shows
// them; a file or a pipe gets UTF-8, or UTF-16 (little-endian) when asked, which is what the
// platform's own tools write.

#include <windows.h>

#include <string>
#include <string_view>

namespace orvane::tool {

enum class encoding { utf8, utf16 };

class text_output {
public:
    // One of the process's standard handles (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE).
    text_output(DWORD standard_handle, encoding redirected);
    text_output(const text_output&) = delete;
    text_output& operator=(const text_output&) = delete;
    ~text_output();

    text_output& operator<<(std::wstring_view text);
    // The text and a line end (CR LF).
    void line(std::wstring_view text = {});
    // Writes what is held; a failed write (a pipe closed early) is dropped: there is no one to tell.
    void flush();

private:
    HANDLE m_hOutput;
    bool m_bConsole = false;
    encoding m_nEncoding;
    bool m_bMarkPending = false;  // a UTF-16 file starting here gets its byte order mark first
    std::wstring m_sPending;
};

}  // namespace orvane::tool
