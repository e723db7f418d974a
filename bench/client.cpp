/*
 * Sets up the two sides the benchmark compares, a registry from the library and a DOM document
 * from the platform, and loads the same XML into both. A Fixture creates the two objects first and
 * then fills them, from a file or from a text; its lookups afterwards turn one path into a group
 * on one side and an element on the other. A failed creation or load goes to must, which ends the
 * process. COM has to be initialised on the calling thread before any of this runs.
 */
#include "client.h"

#include <fstream>
#include <sstream>

namespace bench {

com_ptr<IXMLDOMDocument2> new_raw_document() {
    // Looked up on the first call and kept, so later calls, among them the timed creations, don't
    // pay for the ProgID lookup.
    static const CLSID document_class = [] {
        CLSID clsid;
        must(CLSIDFromProgID(L"Microsoft.XMLDOM", &clsid), "CLSIDFromProgID");
        return clsid;
    }();
    com_ptr<IXMLDOMDocument2> document;
    must(CoCreateInstance(document_class, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IXMLDOMDocument2),
                          document.put_void()),
         "creating a DOM document");
    Variant xpath = string_variant(L"XPath");
    must(document->setProperty(Bstr(L"SelectionLanguage").get(), xpath.get()), "setProperty");
    // With async off, load returns only when parsing is over, so its flag is final and a timed
    // load covers the whole parse.
    must(document->put_async(VARIANT_FALSE), "async");
    must(document->put_resolveExternals(VARIANT_FALSE), "resolveExternals");
    return document;
}

com_ptr<_COrvane> new_registry() {
    com_ptr<_COrvane> registry;
    must(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, registry.put_void()),
         "creating a registry");
    return registry;
}

Fixture::Fixture() : registry(new_registry()), document(new_raw_document()) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    BSTR file = SysAllocString(L"fixture.xml");  // Load takes its argument by reference
    must(registry->Load(&file, &loaded), "Load of fixture.xml");
    SysFreeString(file);
    if (!loaded) must(E_FAIL, "Load of fixture.xml");
    Variant source = string_variant(L"fixture.xml");
    must(document->load(source.get(), &loaded), "load of fixture.xml");
    // The DOM's load reports bad XML with S_FALSE, which must lets through as a success, so the
    // flag needs its own test.
    if (!loaded) must(E_FAIL, "load of fixture.xml");
}

Fixture::Fixture(BSTR xml) : registry(new_registry()), document(new_raw_document()) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    must(registry->LoadXML(&xml, &loaded), "LoadXML");
    if (!loaded) must(E_FAIL, "LoadXML");
    must(document->loadXML(xml, &loaded), "loadXML");
    if (!loaded) must(E_FAIL, "loadXML");
}

// A path that finds no group ends the benchmark here, so callers need no null test.
com_ptr<_CPropertyGroup> Fixture::group(const wchar_t* path) const {
    com_ptr<_CPropertyGroup> root;
    must(registry->get_Root(root.put()), "Root");
    if (!*path) return root;
    com_ptr<_CPropertyGroup> found;
    Bstr p(path);
    must(root->get_SubPropGroup(p.get(), VARIANT_FALSE, found.put()), "SubPropGroup");
    if (!found) must(E_FAIL, "the fixture's groups");
    return found;
}

// The root element is taken as the document's first child, so the XML has to begin with it: a
// declaration or comment before it would be the first child instead.
com_ptr<IXMLDOMElement> Fixture::element(const wchar_t* path) const {
    com_ptr<IXMLDOMNode> node;
    must(document->get_firstChild(node.put()), "firstChild");
    if (*path) {
        com_ptr<IXMLDOMNode> found;
        must(node->selectSingleNode(Bstr(path).get(), found.put()), "selectSingleNode");
        node = found;
    }
    return node.try_as<IXMLDOMElement>();
}

// Binary mode keeps the line ends as stored, and each byte widens to one wchar_t. A file that
// can't be opened gives an empty string.
std::wstring read_text(const wchar_t* file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // The benchmark's files are plain ASCII.
    return std::wstring(text.begin(), text.end());
}

}  // namespace bench
