#include "dom/dom.h"

#include "dom/file_stream.h"
#include "runtime/atomic_file.h"
#include "runtime/errors.h"

#include <string>

namespace orvane::dom {

namespace {

// msxml2.h of the cross toolchain names the document class without defining it.
constexpr CLSID kDomDocument = {0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

Variant string_variant(BSTR text) { return Variant::of_bstr(text); }

Variant node_variant(const Node& node) { return Variant::of_object(node.get()); }

// The object a DOM call is made on. A call on no object at all, such as a view that was never
// bound, is the automation "object not set" error rather than a crash.
template <typename T>
T* on(const com_ptr<T>& object) {
    if (!object) raise(ErrorNumber::ObjectNotSet);
    return object.get();
}

// The answer of a DOM call that hands its result out through its last parameter; a failure
// raises the DOM's error.
template <typename Result, typename Call>
Result answer_of(Call&& call) {
    Result result{};
    if constexpr (requires { result.put(); }) {
        check(call(result.put()));
    } else {
        check(call(&result));
    }
    return result;
}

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
    throw Error::described(E_FAIL, L"\"" + std::wstring(text) + L"\" is not a valid " + std::wstring(kind) + L" name");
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
    const Variant location = string_variant(source);
    return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->load(location.get(), out); }) != VARIANT_FALSE;
}

bool load_xml(const Document& document, BSTR xml) {
    return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->loadXML(xml, out); }) != VARIANT_FALSE;
}

void save(const Document& document, BSTR destination) {
    // The DOM writes into a stream rather than to the path itself: given a path, it empties the
    // old file before it writes and reports a failed write as success.
    AtomicFile file(Bstr::view_of(destination));
    com_ptr<FileStream> stream = FileStream::onto(file);
    Variant target;
    V_VT(target.raw()) = VT_UNKNOWN;
    V_UNKNOWN(target.raw()) = com_ptr<IUnknown>(static_cast<IStream*>(stream.get())).detach();
    const HRESULT hr = on(document)->save(target.get());
    stream->rethrow_failure();
    if (hr != S_OK) file.fail(FAILED(hr) ? hr : E_FAIL, L"the document could not be written");
    file.commit();
}

Element create_element(const com_ptr<IXMLDOMDocument>& document, BSTR name) {
    require_name(name, L"element");
    return answer_of<Element>([&](auto out) { return on(document)->createElement(name, out); });
}

Text create_text_node(const com_ptr<IXMLDOMDocument>& document, BSTR text) {
    return answer_of<Text>([&](auto out) { return on(document)->createTextNode(text, out); });
}

Node first_child(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_firstChild(out); });
}

Node last_child(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_lastChild(out); });
}

bool has_child_nodes(const Node& node) {
    return answer_of<VARIANT_BOOL>([&](auto out) { return on(node)->hasChildNodes(out); }) != VARIANT_FALSE;
}

DOMNodeType node_type(const Node& node) {
    return answer_of<DOMNodeType>([&](auto out) { return on(node)->get_nodeType(out); });
}

Bstr node_name(const Node& node) {
    return answer_of<Bstr>([&](auto out) { return on(node)->get_nodeName(out); });
}

Bstr node_value(const Node& node) {
    const Variant value = answer_of<Variant>([&](auto out) { return on(node)->get_nodeValue(out); });
    return value.is_null() ? Bstr() : to_bstr(value.get());
}

void set_node_value(const Node& node, BSTR text) { check(on(node)->put_nodeValue(string_variant(text).get())); }

com_ptr<IXMLDOMDocument> owner_document(const Node& node) {
    return answer_of<com_ptr<IXMLDOMDocument>>([&](auto out) { return on(node)->get_ownerDocument(out); });
}

Node append_child(const Node& parent, const Node& child) {
    return answer_of<Node>([&](auto out) { return on(parent)->appendChild(child.get(), out); });
}

Node insert_before(const Node& parent, const Node& child, const Node& reference) {
    return answer_of<Node>([&](auto out) { return on(parent)->insertBefore(child.get(), node_variant(reference).get(), out); });
}

Node remove_child(const Node& parent, const Node& child) {
    return answer_of<Node>([&](auto out) { return on(parent)->removeChild(child.get(), out); });
}

Node clone_node(const Node& node, bool deep) {
    return answer_of<Node>([&](auto out) { return on(node)->cloneNode(deep ? VARIANT_TRUE : VARIANT_FALSE, out); });
}

NodeList child_nodes(const Node& node) {
    return answer_of<NodeList>([&](auto out) { return on(node)->get_childNodes(out); });
}

AttributeMap attributes(const Node& node) {
    return answer_of<AttributeMap>([&](auto out) { return on(node)->get_attributes(out); });
}

Node select_single_node(const Node& node, BSTR pattern) {
    return answer_of<Node>([&](auto out) { return on(node)->selectSingleNode(pattern, out); });
}

Variant get_attribute(const Element& element, BSTR name) {
    // The platform's DOM refuses such a name here too, but without saying why.
    require_name(name, L"attribute");
    return answer_of<Variant>([&](auto out) { return on(element)->getAttribute(name, out); });
}

void set_attribute(const Element& element, BSTR name, BSTR value) {
    require_name(name, L"attribute");
    check(on(element)->setAttribute(name, string_variant(value).get()));
}

Attribute get_attribute_node(const Element& element, BSTR name) {
    return answer_of<Attribute>([&](auto out) { return on(element)->getAttributeNode(name, out); });
}

void remove_attribute_node(const Element& element, const Attribute& attribute) {
    Attribute removed;
    const HRESULT hr = on(element)->removeAttributeNode(attribute.get(), removed.put());
    if (hr != E_NOTIMPL) return check(hr);
    // Wine's DOM lacks removeAttributeNode. An element holds one attribute of a name, so taking
    // that name out of its map removes the same node; asking for the removed node keeps it alive
    // for the views that still hold it.
    Node taken;
    check(on(attributes(element))->removeNamedItem(name(attribute).get(), taken.put()));
}

Bstr name(const Attribute& attribute) {
    return answer_of<Bstr>([&](auto out) { return on(attribute)->get_name(out); });
}

Bstr value(const Attribute& attribute) {
    return to_bstr(answer_of<Variant>([&](auto out) { return on(attribute)->get_value(out); }).get());
}

void set_value(const Attribute& attribute, BSTR text) { check(on(attribute)->put_value(string_variant(text).get())); }

long length(const AttributeMap& map) {
    return answer_of<long>([&](auto out) { return on(map)->get_length(out); });
}

long length(const NodeList& list) {
    return answer_of<long>([&](auto out) { return on(list)->get_length(out); });
}

Node item(const AttributeMap& map, long index) {
    return answer_of<Node>([&](auto out) { return on(map)->get_item(index, out); });
}

Node item(const NodeList& list, long index) {
    return answer_of<Node>([&](auto out) { return on(list)->get_item(index, out); });
}

Node get_named_item(const AttributeMap& map, BSTR name) {
    return answer_of<Node>([&](auto out) { return on(map)->getNamedItem(name, out); });
}

}  // namespace orvane::dom
