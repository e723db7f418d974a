#pragma once
// What an XML document can hold, judged on the text alone: which strings are names (with at most
// one namespace prefix) and which characters may stand in character data and attribute values;
// and how an attribute value that the DOM wrote reads once its references are replaced.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::dom {

// "name" or "prefix:name", each part an XML name without a colon.
bool is_qualified_name(std::wstring_view name);

struct QualifiedName {
    std::wstring_view prefix;  // empty when the name has none
    std::wstring_view local;
};
QualifiedName split_qualified_name(std::wstring_view name);

// Whether a UTF-16 unit can stand in a name: a name character of the basic plane, or half of a
// surrogate pair (whose character is checked as a whole by is_qualified_name).
bool is_name_unit(wchar_t c);

// The length of the text in UTF-8, in bytes: what the platform's parser measures its limits in.
size_t utf8_length(std::wstring_view text);

// The position of the first character that no XML 1.0 document can hold (NUL and the other C0
// controls but tab, line feed and carriage return; U+FFFE; U+FFFF; a surrogate that is not half
// of a pair), or npos when there is none.
size_t first_unstorable_character(std::wstring_view text);

// Text as it stands in an attribute value that the DOM wrote: with its five named entities and
// character references.
std::wstring unescaped(std::wstring_view text);

}  // namespace orvane::dom
