#include "dom/selection_namespaces.h"

#include "dom/namespaces.h"
#include "dom/xml_text.h"

#include <optional>
#include <string>

namespace orvane::dom {

// Without this a prefixed name ("p:g") selects nothing, so a group of that name was never found
// and path creation added another on every call.
void declare_selection_prefixes(const Node& node, std::wstring_view pattern) {
    if (pattern.find(L':') == std::wstring_view::npos) return;
    std::wstring declarations;
    for (size_t colon = pattern.find(L':'); colon != std::wstring_view::npos; colon = pattern.find(L':', colon + 1)) {
        const bool axis = (colon + 1 < pattern.size() && pattern[colon + 1] == L':') ||
                          (colon > 0 && pattern[colon - 1] == L':');
        size_t start = colon;
        while (start > 0 && is_name_unit(pattern[start - 1])) --start;
        const std::wstring_view prefix = pattern.substr(start, colon - start);
        if (axis || prefix == L"xml" || !is_qualified_name(prefix)) continue;
        const std::wstring declaration = L"xmlns:" + std::wstring(prefix) + L"=";
        if (declarations.find(L" " + declaration) != std::wstring::npos) continue;
        const std::optional<std::wstring> uri = namespace_of(node, prefix);
        if (!uri) continue;
        const wchar_t quote = uri->find(L'"') == std::wstring::npos ? L'"' : L'\'';
        if (uri->find(quote) != std::wstring::npos) continue;
        declarations += L" " + declaration + quote + *uri + quote;
    }
    const com_ptr<IXMLDOMDocument2> document = node ? document_of(node).try_as<IXMLDOMDocument2>() : nullptr;
    if (!document) return;
    // Declarations the DOM refuses leave the pattern as it was: its prefixes then select nothing.
    set_selection_namespaces(document, declarations.empty() ? declarations : declarations.substr(1));
}

}  // namespace orvane::dom
