#pragma once
// A document's text written in a code page, as a file declared in that encoding holds it. A
// character the code page cannot hold is written as a character reference where XML has them (in
// text and in attribute values); anywhere else (a name, a comment, a processing instruction, a
// CDATA section, the document type declaration) it cannot be written at all, and the text is
// refused with the reason.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::file {

// The code page of an encoding name as a declaration writes it ("ISO-8859-1", "windows-1252"),
// from the platform's table of character sets; none for a name it does not know.
std::optional<unsigned> code_page_named(std::string_view encoding);

struct CodePageText {
    std::string bytes;
    std::wstring refusal;  // why the text cannot be written; empty when it is in `bytes`
};

// `utf8` written in the code page; `encoding` is its name for the reason of a refusal.
CodePageText in_code_page(std::string_view utf8, unsigned code_page, std::string_view encoding);

}  // namespace orvane::file
