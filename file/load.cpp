#include "file/load.h"

#include "file/file_paths.h"
#include "file/read_stream.h"
#include "runtime/errors.h"

#include <cwctype>
#include <string>

namespace orvane::file {

namespace {

// The largest file loaded. A 32-bit process holds documents of up to the longest text it loads
// (dom/dom.h), which a file in UTF-16 spends two bytes a character on; no string of the DOM holds
// more than 2 GiB.
#if defined(_WIN64)
constexpr unsigned long long kLargestLoadableFile = (1ull << 31) - 1;
#else
constexpr unsigned long long kLargestLoadableFile = 2ull * dom::kLongestLoadableText;
#endif

// Whether the source begins with a URL's scheme ("http:", "file:"): a letter and at least one
// more of letters, digits, "+", "-" and ".", then ":". A drive ("C:") has one letter.
bool is_address(std::wstring_view source) {
    const size_t colon = source.find(L':');
    if (colon == std::wstring_view::npos || colon < 2 || !std::iswalpha(source[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const wchar_t c = source[i];
        if (!std::iswalnum(c) && c != L'+' && c != L'-' && c != L'.') return false;
    }
    return true;
}

// A file up to this size is read whole and closed before the DOM parses it: on this platform a
// file that is open cannot be replaced, so a reader that held it while parsing would hold up
// another program's save.
constexpr unsigned long long kReadWhole = 16ull * 1024 * 1024;

bool starts_with_zeros(const ReadStream& file) {
    unsigned char first[4] = {1, 1, 1, 1};
    return file.peek(first, sizeof first) == sizeof first && !(first[0] | first[1] | first[2] | first[3]);
}

}  // namespace

bool load(const dom::Document& document, BSTR source) {
    const std::wstring_view given = Bstr::view_of(source);
    if (given.empty() || is_address(given)) return dom::load(document, source);
    const std::wstring path = full_path_of(given);
    if (is_device_name(path)) return false;
    DWORD error = ERROR_SUCCESS;
    com_ptr<ReadStream> file = ReadStream::open(path, error);
    // What the system does not open as a file (a missing one, a name it refuses) the DOM is asked
    // for as before: it answers as it did. But the DOM makes the full path in a buffer of MAX_PATH
    // characters and, where that is too short, reads the buffer unfilled, as a path of whatever the
    // stack held there: it loads no such file, and over a stack left full by earlier calls it ran
    // out of stack and the process died.
    if (!file) return path.size() < MAX_PATH && dom::load(document, source);
    if (!file->is_disk_file() || file->size() > kLargestLoadableFile || starts_with_zeros(*file)) return false;
    com_ptr<IStream> contents;
    if (file->size() <= kReadWhole) contents = file->copy_in_memory();
    if (contents) {
        file = nullptr;
    } else {
        contents = com_ptr<IStream>(static_cast<IStream*>(file.get()));
    }
    bool loaded = false;
    suppress([&] { loaded = dom::read_from(document, contents.get()); });
    return loaded;
}

}  // namespace orvane::file
