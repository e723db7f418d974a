/*
 * Turns UTF-8 text into the bytes of a code page by way of UTF-16. When the whole text survives a
 * round trip through the code page it is encoded as it stands. Otherwise a scanner cuts the markup
 * into runs, and a character that fails the same round trip becomes a numeric reference in text
 * and attribute values, or a refusal of the whole text elsewhere. A separate lookup asks MLang for
 * the code page that an encoding name stands for. No state is kept between calls.
 */
#include "file/code_page_text.h"

#include "runtime/apartment_factories.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"

#include <windows.h>

#include <mlang.h>

#include <cwchar>

namespace orvane::file {

namespace {

// The cross toolchain's mlang.h declares these without defining them.
constexpr CLSID kMultiLanguage = {0x275c23e2, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};
constexpr IID kMultiLanguage2 = {0xdccfc164, 0x2b38, 0x11d2, {0xb7, 0xec, 0x00, 0xc0, 0x4f, 0x8f, 0x5d, 0x9a}};

// None for bytes that are not UTF-8.
std::optional<std::wstring> widened(std::string_view utf8) {
    // MultiByteToWideChar fails on a length of zero, which would read below as text that is not
    // UTF-8.
    if (utf8.empty()) return std::wstring();
    // One unit per byte is enough room, so no measuring call is needed: a UTF-8 sequence gives at
    // most as many UTF-16 units as it has bytes (four bytes give two units).
    std::wstring wide(utf8.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    if (length <= 0) return std::nullopt;
    wide.resize(length);
    return wide;
}

// Measures first, then converts. With no flags set, a character the code page lacks is replaced
// without an error, so output is taken from here only after holds() has accepted the text or its
// parts.
std::string encoded(std::wstring_view text, unsigned code_page) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

// Whether the code page holds the text exactly: it reads back as it was (a code page may write a
// character it lacks as a default or as a look-alike, which reads back as another).
bool holds(std::wstring_view text, unsigned code_page) {
    const std::string bytes = encoded(text, code_page);
    // No bytes for a text that is not empty means the conversion failed; an empty text counts as
    // held.
    if (bytes.empty()) return text.empty();
    std::wstring back(bytes.size(), L'\0');
    const int length = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), back.data(),
                                           static_cast<int>(back.size()));
    // A failed conversion answers 0, and the empty view that gives differs from the text, which is
    // not empty here.
    return length >= 0 && std::wstring_view(back.data(), length) == text;
}

// Where a character stands in the text as the DOM writes it.
enum class Place { Text, AttributeValue, Tag, Comment, Instruction, CData, DocumentType };

// Text and attribute values take references and never need a description, so the default is
// reached for the document type declaration alone.
const wchar_t* described(Place place) {
    switch (place) {
    case Place::Tag: return L"a name";
    case Place::Comment: return L"a comment";
    case Place::Instruction: return L"a processing instruction or the XML declaration";
    case Place::CData: return L"a CDATA section";
    default: return L"the document type declaration";
    }
}

// The text split into runs of one place each, handed to `run` in order.
template <typename Run>
void for_each_run(std::wstring_view text, Run&& run) {
    // The runs cover the text without gap or overlap, so joining them gives the text back. Text
    // that ends inside a construct still comes out, as a last run up to the end.
    size_t i = 0;
    auto until = [&](std::wstring_view end, Place place) {
        const size_t close = text.find(end, i);
        const size_t stop = close == std::wstring_view::npos ? text.size() : close + end.size();
        run(text.substr(i, stop - i), place);
        i = stop;
    };
    while (i < text.size()) {
        const std::wstring_view rest = text.substr(i);
        // The order of these tests matters: "<!--" and "<![CDATA[" also begin with "<!" and would
        // be taken for a document type declaration if that were tested first.
        if (rest.front() != L'<') {
            const size_t open = text.find(L'<', i);
            const size_t stop = open == std::wstring_view::npos ? text.size() : open;
            run(text.substr(i, stop - i), Place::Text);
            i = stop;
        } else if (rest.substr(0, 4) == L"<!--") {
            until(L"-->", Place::Comment);
        } else if (rest.substr(0, 9) == L"<![CDATA[") {
            until(L"]]>", Place::CData);
        } else if (rest.substr(0, 2) == L"<?") {
            until(L"?>", Place::Instruction);
        } else if (rest.substr(0, 2) == L"<!") {
            // Up to its closing ">", past an internal subset and quoted text.
            size_t at = i + 2;
            // In `<!DOCTYPE a [<!ENTITY b ">">]>` the first ">" is quoted, the second stands at
            // depth 1, and only the third, at depth 0, ends the run.
            int depth = 0;
            wchar_t quote = 0;
            for (; at < text.size(); ++at) {
                const wchar_t c = text[at];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    quote = c;
                } else if (c == L'[') {
                    ++depth;
                } else if (c == L']') {
                    --depth;
                } else if (c == L'>' && depth <= 0) {
                    break;
                }
            }
            const size_t stop = at < text.size() ? at + 1 : text.size();
            run(text.substr(i, stop - i), Place::DocumentType);
            i = stop;
        } else {
            // A tag: its names and the values of its attributes, each value between its quotes.
            size_t start = i;
            // `<a b="x>y">` gives the runs `<a b="`, `x>y` and `">`: the quotes go with the tag,
            // and a ">" inside a value does not end it. An empty value gives an empty run, which
            // holds() accepts.
            wchar_t quote = 0;
            for (; i < text.size(); ++i) {
                const wchar_t c = text[i];
                if (quote) {
                    if (c != quote) continue;
                    run(text.substr(start, i - start), Place::AttributeValue);
                    start = i;
                    quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    run(text.substr(start, i + 1 - start), Place::Tag);
                    start = i + 1;
                    quote = c;
                } else if (c == L'>') {
                    ++i;
                    break;
                }
            }
            run(text.substr(start, i - start), quote ? Place::AttributeValue : Place::Tag);
        }
    }
}

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::optional<unsigned> code_page_named(std::string_view encoding) {
    com_ptr<IMultiLanguage2> languages;
    try {
        create_instance(kMultiLanguage, kMultiLanguage2, languages.put_void());
    } catch (...) {
        return std::nullopt;
    }
    MIMECSETINFO info = {};
    // Widened byte by byte, which is right for the ASCII that encoding names are made of.
    const Bstr name(std::wstring(encoding.begin(), encoding.end()));
    // uiInternetEncoding is the code page of the character set itself, while uiCodePage may name
    // only the family it belongs to.
    if (FAILED(languages->GetCharsetInfo(name.get(), &info)) || info.uiInternetEncoding == 0) return std::nullopt;
    // MLang can know a name whose conversion table is not installed; such a name answers none as
    // an unknown one does.
    if (!IsValidCodePage(info.uiInternetEncoding)) return std::nullopt;
    return info.uiInternetEncoding;
}

// Look at `refusal` before `bytes`: the bytes are empty with a refusal, but also for an empty
// text.
CodePageText in_code_page(std::string_view utf8, unsigned code_page, std::string_view encoding) {
    const std::optional<std::wstring> wide = widened(utf8);
    if (!wide) return {{}, L"the XML component wrote text that is not UTF-8"};
    const std::wstring& text = *wide;
    if (holds(text, code_page)) return {encoded(text, code_page), {}};

    // Some character does not fit: the runs are written one by one, each character that does not
    // fit as a reference, where there are references.
    std::wstring written;
    written.reserve(text.size());
    // Doubles as the stop signal. for_each_run cannot be broken off, so once this is set the
    // remaining runs are appended untested to a string that is then dropped.
    std::wstring refusal;
    for_each_run(text, [&](std::wstring_view run, Place place) {
        if (!refusal.empty() || holds(run, code_page)) {
            written += run;
            return;
        }
        for (size_t i = 0; i < run.size();) {
            // A surrogate pair is tested and written as one character, since neither half means
            // anything alone. Runs are cut only beside ASCII characters, so no pair is split
            // between two of them.
            const size_t length = is_high_surrogate(run[i]) && i + 1 < run.size() ? 2 : 1;
            const std::wstring_view character = run.substr(i, length);
            i += length;
            if (holds(character, code_page)) {
                written += character;
                continue;
            }
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t c = length == 2 ? 0x10000 + ((character[0] - 0xD800) << 10) + (character[1] - 0xDC00)
                                           : character[0];
            // The longest reference, "&#x10FFFF;", takes 10 characters and its terminator.
            wchar_t reference[16];
            std::swprintf(reference, 16, L"&#x%X;", static_cast<unsigned>(c));
            if (place == Place::Text || place == Place::AttributeValue) {
                written += reference;
                continue;
            }
            wchar_t code[16];
            std::swprintf(code, 16, L"U+%04X", static_cast<unsigned>(c));
            refusal = L"the character " + std::wstring(code) + L" stands in " + described(place) + L", where " +
                      std::wstring(encoding.begin(), encoding.end()) +
                      L", the encoding the document declares, cannot write it";
            return;
        }
    });
    if (!refusal.empty()) return {{}, refusal};
    // Only characters that passed holds() and ASCII references are left, so this encoding
    // substitutes nothing.
    return {encoded(written, code_page), {}};
}

}  // namespace orvane::file
