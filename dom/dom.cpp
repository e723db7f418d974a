#include "dom/dom.h"

#include "runtime/errors.h"

#include <string>

namespace orvane::dom {

namespace {

// msxml2.h of the cross toolchain names the document class without defining it.
constexpr CLSID kDomDocument = {0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

Variant string_variant(BSTR text) { return Variant::of_bstr(text); }

Variant node_variant(const Node& node) { return Variant::of_object(node.get()); }

// Name characters of XML 1.0 (fifth edition), the colon left out: it only separates a prefix.
bool is_name_start_char(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
    return is_name_start_char(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name without a colon. Characters beyond the basic plane come as surrogate pairs; a lone
// surrogate is no character at all.
bool is_local_name(std::wstring_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size();) {
        const bool first = i == 0;
        char32_t c = text[i++];
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        }
        if (!(first ? is_name_start_char(c) : is_name_char(c))) return false;
    }
    return true;
}

// A name with at most one prefix: "name" or "prefix:name".
bool is_qualified_name(std::wstring_view name) {
    const size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos) return is_local_name(name);
    return is_local_name(name.substr(0, colon)) && is_local_name(name.substr(colon + 1));
}

// The platform's DOM takes names that are no XML names and then writes documents that cannot be
// read back; such a name is refused here, as a DOM failure that says what was wrong.
void require_name(BSTR name, std::wstring_view kind) {
    const std::wstring_view text = Bstr::view_of(name);
    if (is_qualified_name(text)) return;
    const std::wstring description = L"\"" + std::wstring(text) + L"\" is not a valid " + std::wstring(kind) + L" name";
    com_ptr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(create.put()))) {
        create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        SetErrorInfo(0, create.try_as<IErrorInfo>().get());
    }
    throw Error::from_failure(E_FAIL);
}

}  // namespace

Document new_document() {
    Document document;
    check(CoCreateInstance(kDomDocument, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IXMLDOMDocument2), document.put_void()));
    Variant xpath = Variant::of_string(L"XPath");
    check(document->setProperty(Bstr(L"SelectionLanguage").get(), xpath.get()));
    check(document->put_async(VARIANT_FALSE));
    check(document->put_resolveExternals(VARIANT_FALSE));
    return document;
}

bool load(const Document& document, BSTR source) {
    VARIANT_BOOL done = VARIANT_FALSE;
    check(document->load(string_variant(source).get(), &done));
    return done != VARIANT_FALSE;
}

bool load_xml(const Document& document, BSTR xml) {
    VARIANT_BOOL done = VARIANT_FALSE;
    check(document->loadXML(xml, &done));
    return done != VARIANT_FALSE;
}

void save(const Document& document, BSTR destination) { check(document->save(string_variant(destination).get())); }

Element create_element(const com_ptr<IXMLDOMDocument>& document, BSTR name) {
    require_name(name, L"element");
    Element element;
    check(document->createElement(name, element.put()));
    return element;
}

Text create_text_node(const com_ptr<IXMLDOMDocument>& document, BSTR text) {
    Text node;
    check(document->createTextNode(text, node.put()));
    return node;
}

Node first_child(const Node& node) {
    Node child;
    check(node->get_firstChild(child.put()));
    return child;
}

Node last_child(const Node& node) {
    Node child;
    check(node->get_lastChild(child.put()));
    return child;
}

bool has_child_nodes(const Node& node) {
    VARIANT_BOOL has = VARIANT_FALSE;
    check(node->hasChildNodes(&has));
    return has != VARIANT_FALSE;
}

DOMNodeType node_type(const Node& node) {
    DOMNodeType type = NODE_INVALID;
    check(node->get_nodeType(&type));
    return type;
}

Bstr node_name(const Node& node) {
    Bstr name;
    check(node->get_nodeName(name.put()));
    return name;
}

Bstr node_value(const Node& node) {
    Variant value;
    check(node->get_nodeValue(value.put()));
    return value.is_null() ? Bstr() : to_bstr(value.get());
}

void set_node_value(const Node& node, BSTR text) { check(node->put_nodeValue(string_variant(text).get())); }

com_ptr<IXMLDOMDocument> owner_document(const Node& node) {
    com_ptr<IXMLDOMDocument> document;
    check(node->get_ownerDocument(document.put()));
    return document;
}

Node append_child(const Node& parent, const Node& child) {
    Node added;
    check(parent->appendChild(child.get(), added.put()));
    return added;
}

Node insert_before(const Node& parent, const Node& child, const Node& reference) {
    Node added;
    check(parent->insertBefore(child.get(), node_variant(reference).get(), added.put()));
    return added;
}

Node remove_child(const Node& parent, const Node& child) {
    Node removed;
    check(parent->removeChild(child.get(), removed.put()));
    return removed;
}

Node clone_node(const Node& node, bool deep) {
    Node copy;
    check(node->cloneNode(deep ? VARIANT_TRUE : VARIANT_FALSE, copy.put()));
    return copy;
}

NodeList child_nodes(const Node& node) {
    NodeList list;
    check(node->get_childNodes(list.put()));
    return list;
}

AttributeMap attributes(const Node& node) {
    AttributeMap map;
    check(node->get_attributes(map.put()));
    return map;
}

Node select_single_node(const Node& node, BSTR pattern) {
    Node found;
    check(node->selectSingleNode(pattern, found.put()));
    return found;
}

Variant get_attribute(const Element& element, BSTR name) {
    // The platform's DOM refuses such a name here too, but without saying why.
    require_name(name, L"attribute");
    Variant value;
    check(element->getAttribute(name, value.put()));
    return value;
}

void set_attribute(const Element& element, BSTR name, BSTR value) {
    require_name(name, L"attribute");
    check(element->setAttribute(name, string_variant(value).get()));
}

Attribute get_attribute_node(const Element& element, BSTR name) {
    Attribute attribute;
    check(element->getAttributeNode(name, attribute.put()));
    return attribute;
}

void remove_attribute_node(const Element& element, const Attribute& attribute) {
    Attribute removed;
    const HRESULT hr = element->removeAttributeNode(attribute.get(), removed.put());
    if (hr != E_NOTIMPL) return check(hr);
    // Wine's DOM lacks removeAttributeNode. An element holds one attribute of a name, so taking
    // that name out of its map removes the same node; asking for the removed node keeps it alive
    // for the views that still hold it.
    Node taken;
    check(attributes(element)->removeNamedItem(name(attribute).get(), taken.put()));
}

Bstr name(const Attribute& attribute) {
    Bstr text;
    check(attribute->get_name(text.put()));
    return text;
}

Bstr value(const Attribute& attribute) {
    Variant text;
    check(attribute->get_value(text.put()));
    return to_bstr(text.get());
}

void set_value(const Attribute& attribute, BSTR text) { check(attribute->put_value(string_variant(text).get())); }

long length(const AttributeMap& map) {
    long count = 0;
    check(map->get_length(&count));
    return count;
}

long length(const NodeList& list) {
    long count = 0;
    check(list->get_length(&count));
    return count;
}

Node item(const AttributeMap& map, long index) {
    Node node;
    check(map->get_item(index, node.put()));
    return node;
}

Node item(const NodeList& list, long index) {
    Node node;
    check(list->get_item(index, node.put()));
    return node;
}

Node get_named_item(const AttributeMap& map, BSTR name) {
    Node node;
    check(map->getNamedItem(name, node.put()));
    return node;
}

}  // namespace orvane::dom
