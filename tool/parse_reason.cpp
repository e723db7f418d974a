/*
 * Explains why an XML file does not load by loading it again with the MSXML document class and
 * reading its parse error. When that error has no line number, the file is read once more with
 * XmlLite, whose status and stopping place make the message instead. An empty answer from
 * parse_reason means that MSXML accepted the file. COM must already be started on the calling
 * thread, since the document is created through CoCreateInstance.
 */
#include "tool/parse_reason.h"

#include "orvane.hpp"

#include <msxml2.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <utility>

namespace orvane::tool {

namespace {

// The platform's document class and the two interfaces asked for (mingw's import libraries lack
// some of them).
constexpr CLSID kDomDocument = {0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr IID kDomDocumentInterface = {0x2933bf81, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

constexpr IID kXmlReader = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

std::wstring at(long line, long column, std::wstring_view reason) {
    return L"line " + std::to_wstring(line) + L", column " + std::to_wstring(column) + L": " + std::wstring(reason);
}

// The reader's statuses that a hand-edited file meets, in words (the platform keeps no text for them).
std::wstring reader_text(HRESULT hr) {
    static const std::pair<HRESULT, const wchar_t*> kTexts[] = {
        {MX_E_INPUTEND, L"the document ends before it is complete"},
        {MX_E_ENCODING, L"the text does not match its encoding"},
        {WC_E_WHITESPACE, L"white space is expected"},
        {WC_E_SEMICOLON, L"\";\" is expected"},
        {WC_E_GREATERTHAN, L"\">\" is expected"},
        {WC_E_QUOTE, L"a quotation mark is expected"},
        {WC_E_EQUAL, L"\"=\" is expected"},
        {WC_E_LESSTHAN, L"\"<\" is not allowed here"},
        {WC_E_XMLCHARACTER, L"a character that XML does not allow"},
        {WC_E_NAMECHARACTER, L"a character that a name does not allow"},
        {WC_E_SYNTAX, L"the markup is not well-formed"},
        {WC_E_COMMENT, L"a comment is not closed correctly"},
        {WC_E_NAME, L"a name is expected"},
        {WC_E_ROOTELEMENT, L"a document has one top element"},
        {WC_E_ELEMENTMATCH, L"the end tag does not match the start tag"},
        {WC_E_UNIQUEATTRIBUTE, L"an attribute is repeated in one element"},
        {WC_E_XMLDECL, L"the XML declaration is not well-formed"},
        {WC_E_ENTITYCONTENT, L"an entity reference is not well-formed"},
    };
    // The statuses are compared exactly; one that is not in the table gets the system's text for
    // its code below.
    for (const auto& [code, text] : kTexts) {
        if (code == hr) return text;
    }
    return L"the XML is not well-formed (" + orvane::detail::system_text(hr) + L")";
}

// Where the platform's streaming reader stops in the file, when the parser's own error says only
// that there is one (as some versions of the parser do).
std::wstring reader_reason(const std::wstring& path) {
    using create_reader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    // Loaded at run time, so that a missing library or entry point only costs the better message:
    // the result is empty and the caller keeps the text it has.
    HMODULE module = LoadLibraryW(L"xmllite.dll");
    if (!module) return {};
    std::wstring reason;
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // types.
    auto create = reinterpret_cast<create_reader>(reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
    orvane::ref<IXmlReader> reader;
    orvane::ref<IStream> stream;
    // Each step runs only if the one before succeeded, and a failure in any of them leaves the
    // reason empty. The stream denies nothing to others, so a file that another program has open
    // for writing can still be read.
    if (create && SUCCEEDED(create(kXmlReader, reader.put_void(), nullptr)) &&
        SUCCEEDED(SHCreateStreamOnFileW(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, stream.put())) &&
        SUCCEEDED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) &&
        SUCCEEDED(reader->SetInput(stream.get()))) {
        XmlNodeType type;
        HRESULT hr;
        // Read answers S_OK for each node, S_FALSE at the end of the document and a failure code
        // where it has to stop. The nodes do not matter here, only how the loop ends.
        while ((hr = reader->Read(&type)) == S_OK) {
        }
        UINT line = 0, column = 0;
        reader->GetLineNumber(&line);
        reader->GetLinePosition(&column);
        // S_FALSE is no failure, so a document the reader gets through leaves the reason empty.
        if (FAILED(hr)) reason = line > 0 ? at(line, column, reader_text(hr)) : reader_text(hr);
    }
    // The reader's code lives in the loaded library, so it must be released before FreeLibrary;
    // left to its destructor, the release would call into unloaded code.
    reader.reset();
    stream.reset();
    FreeLibrary(module);
    return reason;
}

// Takes over the BSTR and frees it, so the caller must not use it afterwards. Null is allowed: its
// length counts as 0 and freeing it does nothing. Line breaks and spaces at the end are cut, so
// that the text fits into a one-line message.
std::wstring taken(BSTR text) {
    std::wstring copy(text ? text : L"", SysStringLen(text));
    SysFreeString(text);
    while (!copy.empty() && (copy.back() == L'\n' || copy.back() == L'\r' || copy.back() == L' ')) copy.pop_back();
    return copy;
}

}  // namespace

std::wstring parse_reason(const std::wstring& path) {
    orvane::ref<IXMLDOMDocument> document;
    if (FAILED(CoCreateInstance(kDomDocument, nullptr, CLSCTX_INPROC_SERVER, kDomDocumentInterface,
                                document.put_void()))) {
        return L"the XML parser cannot be started";
    }
    // Without this, load could return before parsing is done, and neither its result nor the parse
    // error would be final.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    VARIANT source;
    VariantInit(&source);
    V_VT(&source) = VT_BSTR;
    // The VARIANT owns this string, and VariantClear frees it after the load.
    V_BSTR(&source) = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->load(source, &loaded);
    VariantClear(&source);
    // Both tests are needed: for a document that does not parse, load returns S_FALSE, which
    // counts as success, and only the flag tells.
    if (SUCCEEDED(hr) && loaded != VARIANT_FALSE) return {};

    orvane::ref<IXMLDOMParseError> error;
    long line = 0, column = 0;
    BSTR reason = nullptr;
    if (FAILED(document->get_parseError(error.put())) || !error) return L"the XML parser gives no reason";
    error->get_line(&line);
    error->get_linepos(&column);
    error->get_reason(&reason);
    std::wstring text = taken(reason);
    if (text.empty()) text = L"the XML parser gives no reason";
    // Lines count from 1, so 0 means that the error has no place.
    if (line > 0) return at(line, column, text);
    std::wstring located = reader_reason(path);
    // If the streaming reader finds nothing wrong or cannot run, the parser's text stands without
    // a place.
    return located.empty() ? text : located;
}

}  // namespace orvane::tool
