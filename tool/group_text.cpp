/*
 * Renders a group as a flat list, an indented tree or XML onto the text_output the caller passes
 * in. The tree and the XML recurse depth first through the sub-groups, so the stack grows with the
 * nesting of the document. Text is handed over while the walk goes on, so an error thrown midway
 * leaves the earlier part already with the output.
 */
#include "tool/group_text.h"

#include <string>

namespace orvane::tool {

namespace {

void write_tree_at(const orvane::group& group, text_output& out, const std::wstring& indent) {
    std::wstring value = group.value();
    out << indent << group.name();
    if (!value.empty()) out << L" = " << value;
    out.line();
    // Properties and sub-groups share this indent: under a top group at column 0 both start after
    // two spaces, and a sub-group's own properties after four.
    std::wstring inner = indent + L"  ";
    for (const orvane::property& property : group.properties()) {
        out << inner << L"@" << property.name() << L" = ";
        out.line(property.value());
    }
    for (const orvane::group& sub : group.groups()) write_tree_at(sub, out, inner);
}

// XML's escapes for text and for a double-quoted attribute; white space other than the space is
// written as a reference in an attribute, and a CR in text, so that both read back as they are.
std::wstring escaped(std::wstring_view text, bool attribute) {
    std::wstring out;
    // Only a lower bound, since escapes lengthen the text: "a<b" goes from 3 characters to 6.
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += attribute ? L"&quot;" : L"\""; break;
            case L'\t': out += attribute ? L"&#9;" : L"\t"; break;
            case L'\n': out += attribute ? L"&#10;" : L"\n"; break;
            // An XML parser turns a raw CR or CR LF into a single LF, so only the reference keeps
            // it.
            case L'\r': out += L"&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

void write_element(const orvane::group& group, text_output& out) {
    std::wstring name = group.name();
    out << L"<" << name;
    for (const orvane::property& property : group.properties()) {
        out << L" " << property.name() << L"=\"" << escaped(property.value(), true) << L"\"";
    }
    std::wstring value = group.value();
    orvane::groups subs = group.groups();
    // A group that has only properties ends here too, as in <a x="1"/>.
    if (subs.count() == 0 && value.empty()) {
        out << L"/>";
        return;
    }
    out << L">";
    for (const orvane::group& sub : subs) write_element(sub, out);
    // No line breaks or indentation go between the elements, because they would read back as part
    // of a group's text.
    out << escaped(value, false) << L"</" << name << L">";
}

}  // namespace

void write_list(const orvane::group& group, text_output& out) {
    for (const orvane::property& property : group.properties()) {
        out << property.name() << L"=";
        out.line(property.value());
    }
    for (const orvane::group& sub : group.groups()) {
        out << sub.name();
        out.line(L"/");
    }
}

void write_tree(const orvane::group& group, text_output& out) { write_tree_at(group, out, {}); }

void write_xml(const orvane::group& group, text_output& out) {
    write_element(group, out);
    out.line();
}

}  // namespace orvane::tool
