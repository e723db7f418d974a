#include "dom/dom.h"

#include "dom/file_stream.h"
#include "dom/xml_text.h"
#include "runtime/apartment_factories.h"
#include "runtime/atomic_file.h"
#include "runtime/errors.h"

#include <cwchar>
#include <optional>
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

// A failed DOM call raises the DOM's own error. Where the DOM gives no text (this platform's DOM
// often gives none), the error keeps the DOM's status and gets a text that says what failed.
void check_dom(HRESULT hr, std::wstring_view what = {}) {
    if (SUCCEEDED(hr)) return;
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr description;
        info->GetDescription(description.put());
        if (!description.empty()) {
            SetErrorInfo(0, info.get());
            throw Error::from_failure(hr);
        }
    }
    if (!what.empty()) throw Error::described(hr, what);
    wchar_t code[16];
    std::swprintf(code, 16, L"%08lX", static_cast<unsigned long>(hr));
    throw Error::described(hr, L"The XML document component failed with error 0x" + std::wstring(code));
}

// The answer of a DOM call that hands its result out through its last parameter; a failure
// raises the DOM's error, or `what` where the DOM gives no text.
template <typename Result, typename Call>
Result answer_of(Call&& call, std::wstring_view what = {}) {
    Result result{};
    if constexpr (requires { result.put(); }) {
        check_dom(call(result.put()), what);
    } else {
        check_dom(call(&result), what);
    }
    return result;
}

// Text as it stands in an attribute value that the DOM wrote: with its five named entities and
// character references.
std::wstring unescaped(std::wstring_view text) {
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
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
            const unsigned long code = std::wcstoul(std::wstring(entity.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
            if (code >= 0x10000) {
                result += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
                result += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                result += static_cast<wchar_t>(code);
            }
        } else {
            result += text.substr(i, end - i + 1);
        }
        i = end;
    }
    return result;
}

[[noreturn]] void refuse_name(BSTR name, std::wstring_view kind, std::wstring_view reason) {
    throw Error::described(E_FAIL, L"\"" + std::wstring(Bstr::view_of(name)) + L"\" is not a valid " +
                                       std::wstring(kind) + L" name: " + std::wstring(reason));
}

// The platform's parser reads no name (prefix and colon included) longer than this in UTF-8: the
// DOM stores and saves a longer one, and the saved file then does not load.
constexpr size_t kLongestReadableName = 50000;

// The platform's DOM takes names that are no XML names and then writes documents that cannot be
// read back; such a name is refused here, as a DOM failure that says what was wrong.
void require_name(BSTR name, std::wstring_view kind) {
    const std::wstring_view text = Bstr::view_of(name);
    if (!is_qualified_name(text)) {
        throw Error::described(E_FAIL, L"\"" + std::wstring(text) + L"\" is not a valid " + std::wstring(kind) + L" name");
    }
    if (utf8_length(text) > kLongestReadableName) refuse_name(name, kind, L"it is longer than 50000 bytes in UTF-8");
}

// The platform's DOM stores any text and then writes a document that cannot be read back (or, for
// a NUL, cuts the text short); text is refused here before it reaches a node.
void require_text(BSTR text) {
    const std::wstring_view view = Bstr::view_of(text);
    const size_t at = first_unstorable_character(view);
    if (at == std::wstring_view::npos) return;
    wchar_t code[8];
    std::swprintf(code, 8, L"%04X", static_cast<unsigned>(view[at]));
    throw Error::described(E_INVALIDARG, L"The text cannot be stored: its character " + std::to_wstring(at + 1) +
                                             L" is U+" + code + L", which an XML document cannot hold");
}

bool is_namespace_declaration(std::wstring_view name) {
    const QualifiedName parts = split_qualified_name(name);
    return parts.prefix.empty() ? parts.local == L"xmlns" : parts.prefix == L"xmlns";
}

Node parent_node(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_parentNode(out); });
}

// The namespace that a prefix stands for at a node: the nearest declaration on the node or one of
// the elements around it; none when no element there declares the prefix.
std::optional<std::wstring> namespace_of(const Node& node, std::wstring_view prefix) {
    if (prefix == L"xml") return std::wstring(L"http://www.w3.org/XML/1998/namespace");
    const Bstr declaration(L"xmlns:" + std::wstring(prefix));
    for (Node at = node; at && node_type(at) == NODE_ELEMENT; at = parent_node(at)) {
        const Element element = at.as<IXMLDOMElement>();
        const Variant uri = answer_of<Variant>([&](auto out) { return element->getAttribute(declaration.get(), out); });
        if (!uri.is_null()) return std::wstring(to_bstr(uri.get()).view());
    }
    return std::nullopt;
}

// A prefixed name must use a prefix declared where the node goes: the platform's DOM stores any
// prefix, and an undeclared one is lost when the document is read back. The prefix xmlns only
// declares namespaces.
void require_declared_prefix(const Node& scope, BSTR name, std::wstring_view kind) {
    const QualifiedName parts = split_qualified_name(Bstr::view_of(name));
    if (parts.prefix.empty()) return;
    if (parts.prefix == L"xmlns") refuse_name(name, kind, L"the prefix xmlns only declares namespaces");
    if (!namespace_of(scope, parts.prefix)) {
        refuse_name(name, kind, L"the prefix \"" + std::wstring(parts.prefix) + L"\" is not declared");
    }
}

// An attribute name must be an XML name that is no namespace declaration (declarations belong to
// the document), whose prefix is declared, and that does not name, through another prefix of the
// same namespace, an attribute the element has: a document with both cannot be read back.
void require_attribute_name(const Element& element, BSTR name) {
    require_name(name, L"attribute");
    const std::wstring_view text = Bstr::view_of(name);
    if (is_namespace_declaration(text)) refuse_name(name, L"attribute", L"namespaces are declared in the document");
    require_declared_prefix(element, name, L"attribute");
    const QualifiedName parts = split_qualified_name(text);
    if (parts.prefix.empty()) return;
    const std::optional<std::wstring> uri = namespace_of(element, parts.prefix);
    const AttributeMap map = attributes(element);
    for (long i = 0, count = length(map); i < count; ++i) {
        Node attribute;
        suppress([&] { attribute = item(map, i); });
        if (!attribute) continue;
        const Bstr other = node_name(attribute);
        const QualifiedName other_parts = split_qualified_name(other.view());
        if (other_parts.prefix.empty() || other_parts.prefix == parts.prefix || other_parts.local != parts.local ||
            is_namespace_declaration(other.view())) {
            continue;
        }
        if (namespace_of(element, other_parts.prefix) == uri) {
            refuse_name(name, L"attribute", L"the element has \"" + std::wstring(other.view()) + L"\" in the same namespace");
        }
    }
}

// The default namespace that an element declares itself, as its start tag shows it.
std::optional<std::wstring> declared_default_namespace(const Node& element) {
    const Node alone = clone_node(element, false);
    const Bstr xml = answer_of<Bstr>([&](auto out) { return on(alone)->get_xml(out); });
    const std::wstring_view tag = xml.view();
    constexpr std::wstring_view kDeclaration = L" xmlns=\"";
    const size_t start = tag.find(kDeclaration);
    if (start == std::wstring_view::npos) return std::nullopt;
    const size_t value = start + kDeclaration.size();
    const size_t end = tag.find(L'"', value);
    if (end == std::wstring_view::npos) return std::nullopt;
    return unescaped(tag.substr(value, end - value));
}

[[noreturn]] void refuse_namespace_declaration_change(std::wstring_view name) {
    throw Error::described(E_FAIL, L"\"" + std::wstring(name) +
                                       L"\" is a namespace declaration, which the names in the document depend on: "
                                       L"it cannot be changed or removed");
}

// The document a node belongs to; a document is its own.
com_ptr<IXMLDOMDocument> document_of(const Node& node) {
    if (com_ptr<IXMLDOMDocument> document = node.try_as<IXMLDOMDocument>()) return document;
    return owner_document(node);
}

// A pattern's prefixes mean nothing to the DOM's selection until the document's selection
// namespaces declare them: without this a prefixed name ("p:g") selects nothing, so a group of
// that name was never found and path creation added another on every call. The prefixes the
// pattern uses are declared as they are bound where the selection starts (and no others, so that
// none stays declared from an earlier selection elsewhere).
void declare_prefixes_of(const Node& node, std::wstring_view pattern) {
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
    const Variant value = Variant::of_string(declarations.empty() ? declarations : declarations.substr(1));
    // Declarations the DOM refuses leave the pattern as it was: its prefixes then select nothing.
    document->setProperty(Bstr(L"SelectionNamespaces").get(), value.get());
}

}  // namespace

Document new_document() {
    Document document = create_instance<IXMLDOMDocument2>(kDomDocument);
    Variant xpath = Variant::of_string(L"XPath");
    check_dom(document->setProperty(Bstr(L"SelectionLanguage").get(), xpath.get()));
    check_dom(document->put_async(VARIANT_FALSE));
    check_dom(document->put_resolveExternals(VARIANT_FALSE));
    return document;
}

bool load(const Document& document, BSTR source) {
    const Variant location = string_variant(source);
    return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->load(location.get(), out); }) != VARIANT_FALSE;
}

bool load_xml(const Document& document, BSTR xml) {
    // Beyond some tens of millions of characters the platform's parser runs out of memory and then
    // crashes the process instead of failing: longer text is refused as a failed load.
    if (Bstr::view_of(xml).size() > kLongestLoadableText) return false;
    return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->loadXML(xml, out); }) != VARIANT_FALSE;
}

// Files up to this size load whatever they hold.
constexpr size_t kLargestSurelyLoadableFile = 8000000;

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
    file.finish();
    // The platform's parser reads at most about 10 MB ahead, and very long property values can
    // reach that: the DOM then writes a document that does not load. A file large enough for that
    // is read back before it takes the target's place.
    if (file.size() > kLargestSurelyLoadableFile) {
        const Document reader = new_document();
        if (!load(reader, Bstr(file.written_file()).get())) {
            file.fail(E_FAIL, L"the document would not load back (property values of several megabytes)");
        }
    }
    file.commit();
}

Element create_element(const Node& parent, BSTR name) {
    require_name(name, L"element");
    require_declared_prefix(parent, name, L"element");
    const com_ptr<IXMLDOMDocument> document = document_of(parent);
    return answer_of<Element>([&](auto out) { return on(document)->createElement(name, out); });
}

Text create_text_node(const com_ptr<IXMLDOMDocument>& document, BSTR text) {
    require_text(text);
    return answer_of<Text>([&](auto out) { return on(document)->createTextNode(text, out); });
}

Node first_child(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_firstChild(out); });
}

Node last_child(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_lastChild(out); });
}

Node next_sibling(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_nextSibling(out); });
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
    Variant value = answer_of<Variant>([&](auto out) { return on(node)->get_nodeValue(out); });
    return value.is_null() ? Bstr() : to_bstr(std::move(value));
}

void set_node_value(const Node& node, BSTR text) {
    require_text(text);
    check_dom(on(node)->put_nodeValue(string_variant(text).get()));
}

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
    declare_prefixes_of(node, Bstr::view_of(pattern));
    return answer_of<Node>([&](auto out) { return on(node)->selectSingleNode(pattern, out); },
                           L"\"" + std::wstring(Bstr::view_of(pattern)) + L"\" is not a pattern that selects nodes");
}

Variant get_attribute(const Element& element, BSTR name) {
    // The platform's DOM refuses such a name here too, but without saying why.
    require_name(name, L"attribute");
    return answer_of<Variant>([&](auto out) { return on(element)->getAttribute(name, out); });
}

void set_attribute(const Element& element, BSTR name, BSTR value) {
    require_attribute_name(element, name);
    require_text(value);
    check_dom(on(element)->setAttribute(name, string_variant(value).get()));
}

Attribute get_attribute_node(const Element& element, BSTR name) {
    return answer_of<Attribute>([&](auto out) { return on(element)->getAttributeNode(name, out); });
}

// The map's removal, not the element's: removing an attribute through the element corrupts the
// platform's heap while a view still holds the attribute. The removed node stays alive for the
// views that hold it.
Node remove_attribute(const AttributeMap& map, BSTR name) {
    if (is_namespace_declaration(Bstr::view_of(name))) {
        if (!get_named_item(map, name)) return nullptr;
        refuse_namespace_declaration_change(Bstr::view_of(name));
    }
    return answer_of<Node>([&](auto out) { return on(map)->removeNamedItem(name, out); });
}

void remove_attribute(const AttributeMap& map, const Attribute& attribute) {
    const Bstr attribute_name = name(attribute);
    if (is_namespace_declaration(attribute_name.view())) refuse_namespace_declaration_change(attribute_name.view());
    answer_of<Node>([&](auto out) { return on(map)->removeNamedItem(attribute_name.get(), out); });
}

Bstr name(const Attribute& attribute) {
    return answer_of<Bstr>([&](auto out) { return on(attribute)->get_name(out); });
}

Bstr value(const Attribute& attribute) {
    return to_bstr(answer_of<Variant>([&](auto out) { return on(attribute)->get_value(out); }));
}

void set_value(const Attribute& attribute, BSTR text) {
    if (is_namespace_declaration(name(attribute).view())) refuse_namespace_declaration_change(name(attribute).view());
    require_text(text);
    check_dom(on(attribute)->put_value(string_variant(text).get()));
}

long length(const AttributeMap& map) {
    return answer_of<long>([&](auto out) { return on(map)->get_length(out); });
}

long length(const NodeList& list) {
    return answer_of<long>([&](auto out) { return on(list)->get_length(out); });
}

Node item(const AttributeMap& map, long index) {
    return answer_of<Node>([&](auto out) { return on(map)->get_item(index, out); });
}

Node attribute_at(const AttributeMap& map, const Node& element, long index) {
    Node node;
    const HRESULT hr = on(map)->get_item(index, node.put());
    if (hr != E_OUTOFMEMORY) {
        check_dom(hr);
        return node;
    }
    // The platform's DOM counts an element's default namespace declaration (xmlns="...") in its
    // attribute map but fails to hand it out. A stand-in attribute of that name and value takes
    // its place: it reads as the declaration does, and writes to it are refused as to any
    // namespace declaration.
    const std::optional<std::wstring> uri = declared_default_namespace(element);
    if (!uri) check_dom(hr);
    const Attribute stand_in = answer_of<Attribute>(
        [&](auto out) { return on(owner_document(element))->createAttribute(Bstr(L"xmlns").get(), out); });
    check_dom(stand_in->put_value(Variant::of_string(*uri).get()));
    return stand_in;
}

Node item(const NodeList& list, long index) {
    return answer_of<Node>([&](auto out) { return on(list)->get_item(index, out); });
}

Node get_named_item(const AttributeMap& map, BSTR name) {
    return answer_of<Node>([&](auto out) { return on(map)->getNamedItem(name, out); });
}

}  // namespace orvane::dom
