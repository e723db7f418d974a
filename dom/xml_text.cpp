/*
 * Tests, measures and decodes XML text held as UTF-16, keeping no state between calls, so the
 * functions can be used in any order. Name checks build on each other: a qualified name is split
 * at its first colon, each part is decoded into code points, and these are looked up in the
 * character ranges. Length and storability work on single units, and the surrogate tests are
 * shared by all these checks.
 */
#include "dom/xml_text.h"

#include <cwchar>

namespace orvane::dom {

namespace {

// Name characters of XML 1.0 (fifth edition), the colon left out: it only separates a prefix.
bool is_name_start_char(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, hyphen and dot are added here only, so "a1" is a name and "1a" is not.
bool is_name_char(char32_t c) {
    return is_name_start_char(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A name without a colon. Characters beyond the basic plane come as surrogate pairs; a lone
// surrogate is no character at all.
bool is_local_name(std::wstring_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size();) {
        const bool first = i == 0;
        char32_t c = text[i++];
        if (is_high_surrogate(static_cast<wchar_t>(c)) && i < text.size() && is_low_surrogate(text[i])) {
            // For U+1F600 the units are D83D DE00: 0x3D shifted by 10 is 0xF400, and adding 0x200
            // and 0x10000 gives 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        }
        // A lone surrogate arrives undecoded and fails, because both sets of ranges skip D800 to
        // DFFF.
        if (!(first ? is_name_start_char(c) : is_name_char(c))) return false;
    }
    return true;
}

}  // namespace

bool is_name_unit(wchar_t c) { return is_name_char(c) || is_high_surrogate(c) || is_low_surrogate(c); }

QualifiedName split_qualified_name(std::wstring_view name) {
    const size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos) return {{}, name};
    // Both parts are views into the caller's text and must not outlive it. "a:b:c" gives "a" and
    // "b:c".
    return {name.substr(0, colon), name.substr(colon + 1)};
}

bool is_qualified_name(std::wstring_view name) {
    // Splitting yields an empty prefix for "name" and ":name" alike; testing for the colon first
    // lets the former pass and the latter fail.
    if (name.find(L':') == std::wstring_view::npos) return is_local_name(name);
    const QualifiedName parts = split_qualified_name(name);
    return is_local_name(parts.prefix) && is_local_name(parts.local);
}

size_t utf8_length(std::wstring_view text) {
    size_t length = 0;
    for (const wchar_t c : text) {
        // Half of a surrogate pair is half of a four-byte character.
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : (is_high_surrogate(c) || is_low_surrogate(c)) ? 2 : 3;
    }
    return length;
}

size_t first_unstorable_character(std::wstring_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') return i;
        // A low surrogate met here has no partner, since the loop steps over the second half of a
        // valid pair.
        if (c == 0xFFFE || c == 0xFFFF || is_low_surrogate(c)) return i;
        if (is_high_surrogate(c)) {
            if (i + 1 >= text.size() || !is_low_surrogate(text[i + 1])) return i;
            ++i;
        }
    }
    return std::wstring_view::npos;
}

std::wstring unescaped(std::wstring_view text) {
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        // An ampersand with no semicolon after it is copied as it stands.
        const size_t end = text[i] == L'&' ? text.find(L';', i) : std::wstring_view::npos;
        if (end == std::wstring_view::npos) {
            result += text[i];
            continue;
        }
        const std::wstring_view entity = text.substr(i + 1, end - i - 1);
        if (entity == L"amp") result += L'&';
        else if (entity == L"lt") result += L'<';
        else if (entity == L"gt") result += L'>';
        else if (entity == L"quot") result += L'"';
        else if (entity == L"apos") result += L'\'';
        else if (entity.size() > 1 && entity[0] == L'#') {
            const bool hex = entity[1] == L'x';
            const unsigned long code =
                std::wcstoul(std::wstring(entity.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
            // 0x1F600 becomes D83D DE00: 0xF600 shifted right by 10 is 0x3D, and its low ten bits
            // are 0x200.
            if (code >= 0x10000) {
                result += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
                result += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                result += static_cast<wchar_t>(code);
            }
        } else {
            result += text.substr(i, end - i + 1);
        }
        // Resuming after the semicolon means output is not decoded twice: "&amp;lt;" becomes
        // "&lt;", not "<".
        i = end;
    }
    return result;
}

}  // namespace orvane::dom
