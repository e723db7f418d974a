#include "dom/dom.h"

#include "dom/name_index.h"
#include "dom/name_lookup.h"
#include "dom/name_policy.h"
#include "dom/namespaces.h"
#include "dom/pattern_language.h"
#include "dom/selection_namespaces.h"
#include "runtime/apartment_factories.h"
#include "runtime/errors.h"

#include <cwchar>
#include <optional>
#include <string>
#include <type_traits>

namespace orvane::dom {

namespace {

// msxml2.h of the cross toolchain names the document class without defining it.
constexpr CLSID kDomDocument = {0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

Variant string_variant(BSTR text) { return Variant::of_bstr(text); }

Variant node_variant(const Node& node) { return Variant::of_object(node.get()); }

// A variant that hands the DOM a stream, to save into or load from.
Variant stream_variant(IStream* stream) {
    Variant variant;
    V_VT(variant.raw()) = VT_UNKNOWN;
    V_UNKNOWN(variant.raw()) = com_ptr<IUnknown>(static_cast<IUnknown*>(stream)).detach();
    return variant;
}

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

// Every DOM call that changes which nodes a node holds is made here and nowhere else, so that none
// goes uncounted: the change is counted before the DOM makes it, and the name index is told of it
// before and after.
template <typename Call>
decltype(auto) changing(const Change& change, Call&& call) {
    detail::count_edit();
    name_index::Following following(change);
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        following.made();
    } else {
        decltype(auto) result = call();
        following.made();
        return result;
    }
}

// Takes the attribute of that local name and namespace out of the map (one the caller has judged).
// The map's removal, not the element's: the element's removeAttribute frees the node even while a view holds
// it. The map frees it too when it is asked to hand the node back to no one, which is done only
// while nothing of the library holds an attribute node; otherwise the removed node stays for its
// holders until the document goes.
bool take_out(const AttributeMap& map, const Node& element, BSTR local, BSTR uri) {
    return changing({Change::Kind::Attributes, element.get()}, [&] {
        if (!attributes_held()) {
            const HRESULT hr = on(map)->removeQualifiedItem(local, uri, nullptr);
            check_dom(hr);
            return hr == S_OK;
        }
        return static_cast<bool>(
            answer_of<Node>([&](auto out) { return on(map)->removeQualifiedItem(local, uri, out); }));
    });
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
    return changing({Change::Kind::Load, document.get()}, [&] {
        return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->load(location.get(), out); });
    }) != VARIANT_FALSE;
}

bool load_xml(const Document& document, BSTR xml) {
    if (Bstr::view_of(xml).size() > kLongestLoadableText) return false;
    return changing({Change::Kind::Load, document.get()}, [&] {
        return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->loadXML(xml, out); });
    }) != VARIANT_FALSE;
}

HRESULT write_to(const Document& document, IStream* stream) {
    return on(document)->save(stream_variant(stream).get());
}

bool read_from(const Document& document, IStream* stream) {
    detail::count_edit();
    const Variant source = stream_variant(stream);
    return changing({Change::Kind::Load, document.get()}, [&] {
        return answer_of<VARIANT_BOOL>([&](auto out) { return on(document)->load(source.get(), out); });
    }) != VARIANT_FALSE;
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

Node previous_sibling(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_previousSibling(out); });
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

com_ptr<IXMLDOMDocument> document_of(const Node& node) {
    if (com_ptr<IXMLDOMDocument> document = node.try_as<IXMLDOMDocument>()) return document;
    return owner_document(node);
}

Node parent_node(const Node& node) {
    return answer_of<Node>([&](auto out) { return on(node)->get_parentNode(out); });
}

Node document_element(const Document& document) {
    return answer_of<Element>([&](auto out) { return on(document)->get_documentElement(out); });
}

Bstr xml(const Node& node) {
    return answer_of<Bstr>([&](auto out) { return on(node)->get_xml(out); });
}

Node append_child(const Node& parent, const Node& child) {
    return changing({Change::Kind::Insertion, parent.get(), child.get()}, [&] {
        return answer_of<Node>([&](auto out) { return on(parent)->appendChild(child.get(), out); });
    });
}

Node insert_before(const Node& parent, const Node& child, const Node& reference) {
    return changing({Change::Kind::Insertion, parent.get(), child.get(), reference.get()}, [&] {
        return answer_of<Node>(
            [&](auto out) { return on(parent)->insertBefore(child.get(), node_variant(reference).get(), out); });
    });
}

Node remove_child(const Node& parent, const Node& child) {
    return changing({Change::Kind::Removal, parent.get(), child.get()}, [&] {
        return answer_of<Node>([&](auto out) { return on(parent)->removeChild(child.get(), out); });
    });
}

Node clone_node(const Node& node, bool deep) {
    return answer_of<Node>([&](auto out) { return on(node)->cloneNode(deep ? VARIANT_TRUE : VARIANT_FALSE, out); });
}

namespace {

template <typename Kind>
com_ptr<Kind> as_kind(const Node& node) {
    if (!node) raise(ErrorNumber::ObjectNotSet);
    com_ptr<Kind> kind = node.try_as<Kind>();
    if (!kind) raise(ErrorNumber::TypeMismatch);
    return kind;
}

}  // namespace

Element as_element(const Node& node) { return as_kind<IXMLDOMElement>(node); }

Attribute as_attribute(const Node& node) { return as_kind<IXMLDOMAttribute>(node); }

NodeList child_nodes(const Node& node) {
    return answer_of<NodeList>([&](auto out) { return on(node)->get_childNodes(out); });
}

AttributeMap attributes(const Node& node) {
    return answer_of<AttributeMap>([&](auto out) { return on(node)->get_attributes(out); });
}

Node select_single_node(const Node& node, BSTR pattern) {
    // Names select by the names as written (dom/name_lookup.h); every other pattern is read in the
    // platform's default selection language and selected as the XPath that means the same
    // (dom/pattern_language.h), whose prefixes the selection namespaces declare first.
    if (std::optional<Node> found = select_by_names(node, Bstr::view_of(pattern))) return std::move(*found);
    const Bstr expression(xpath_of_pattern(Bstr::view_of(pattern)));
    declare_selection_prefixes(node, expression.view());
    return answer_of<Node>([&](auto out) { return on(node)->selectSingleNode(expression.get(), out); },
                           L"\"" + std::wstring(Bstr::view_of(pattern)) + L"\" is not a pattern that selects nodes");
}

Node evaluate_single_node(const Node& node, BSTR expression) {
    return answer_of<Node>([&](auto out) { return on(node)->selectSingleNode(expression, out); });
}

NodeList select_nodes(const Node& node, BSTR pattern) {
    declare_selection_prefixes(node, Bstr::view_of(pattern));
    return answer_of<NodeList>(
        [&](auto out) { return on(node)->selectNodes(pattern, out); },
        L"\"" + std::wstring(Bstr::view_of(pattern)) + L"\" is not a pattern that selects nodes");
}

Node next_node(const NodeList& list) {
    return answer_of<Node>([&](auto out) { return on(list)->nextNode(out); });
}

Variant get_attribute(const Element& element, BSTR name) {
    // The platform's DOM refuses such a name here too, but without saying why.
    require_name(name, L"attribute");
    // Asked for a prefix's declaration, the platform's DOM answers the one in scope, also where
    // the element does not carry it.
    // Asked for a prefixed name, it answers an attribute of that namespace under any prefix.
    if (found_by_the_dom(Bstr::view_of(name))) {
        return answer_of<Variant>([&](auto out) { return on(element)->getAttribute(name, out); });
    }
    const Node found = find_attribute(attributes(element), element, name);
    if (found) return Variant::of_string(node_value(found).view());
    Variant missing;
    V_VT(missing.raw()) = VT_NULL;
    return missing;
}

void set_attribute(const Element& element, BSTR name, BSTR value) {
    require_attribute_name(element, name, value);
    require_text(value);
    changing({Change::Kind::Attributes, element.get()},
             [&] { check_dom(on(element)->setAttribute(name, string_variant(value).get())); });
}

bool set_selection_namespaces(const Document& document, std::wstring_view declarations) {
    const Variant value = Variant::of_string(declarations);
    return SUCCEEDED(on(document)->setProperty(Bstr(L"SelectionNamespaces").get(), value.get()));
}

Attribute get_attribute_node(const Element& element, BSTR name) {
    if (found_by_the_dom(Bstr::view_of(name))) {
        return answer_of<Attribute>([&](auto out) { return on(element)->getAttributeNode(name, out); });
    }
    const Node attribute = find_attribute(attributes(element), element, name);
    return attribute ? as_attribute(attribute) : nullptr;
}

Variant get_declaration(const Element& element, BSTR declaration) {
    return answer_of<Variant>([&](auto out) { return on(element)->getAttribute(declaration, out); });
}

namespace {

// An attribute is named for its removal by its own local name and namespace, which find it also
// where its qualified name does not (a prefixed attribute made since the load has no namespace).
// The node is let go before the removal, which may free it.
bool remove_found(const AttributeMap& map, const Node& element, Node attribute) {
    if (!attribute) return false;
    const Bstr attribute_name = node_name(attribute);
    if (is_namespace_declaration(attribute_name.view())) refuse_namespace_declaration_change(attribute_name.view());
    const Bstr local = answer_of<Bstr>([&](auto out) { return on(attribute)->get_baseName(out); });
    const Bstr uri = answer_of<Bstr>([&](auto out) { return on(attribute)->get_namespaceURI(out); });
    attribute = nullptr;
    return take_out(map, element, local.get(), uri.get());
}

}  // namespace

bool remove_attribute(const AttributeMap& map, const Node& element, BSTR name) {
    // A plain name is the local name of an attribute in no namespace.
    if (Bstr::view_of(name).empty()) return false;
    if (found_by_the_dom(Bstr::view_of(name))) return take_out(map, element, name, Bstr(L"").get());
    return remove_found(map, element, find_attribute(map, element, name));
}

bool remove_attribute_at(const AttributeMap& map, const Node& element, long index) {
    return remove_found(map, element, attribute_at(map, element, index));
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

namespace {

// The platform's DOM answers a position wrongly only where namespace declarations are. On an
// element whose attributes are all declarations it answers the first declaration at positions 0
// and 1 alike, and every later one a position late (the last one past the end). No two
// declarations of an element share a name, so two first positions that are declarations of one
// name, or both failing as the default namespace declaration does, show it.
bool declarations_answered_late(const AttributeMap& map) {
    Node first;
    Node second;
    const HRESULT first_status = on(map)->get_item(0, first.put());
    const HRESULT second_status = on(map)->get_item(1, second.put());
    if (FAILED(first_status) || FAILED(second_status)) return FAILED(first_status) && FAILED(second_status);
    if (!first || !second) return false;
    // Two attributes may show one name (a prefixed one that the DOM names without its prefix):
    // they are no sign of it.
    const Bstr name = node_name(first);
    return is_namespace_declaration(name.view()) && name.view() == node_name(second).view();
}

// Whether an attribute that the map handed out may be a namespace declaration that the document
// was loaded with, which the DOM may have answered for another position: those alone carry the
// prefix xmlns. Every other attribute, the declarations set since the load included (the DOM holds
// them in no namespace, under their whole name), stands at the position the map answers it for.
// Asking for the prefix costs the DOM no string where there is none, as for most attributes.
bool may_be_loaded_declaration(const Node& attribute) {
    Bstr prefix;
    const HRESULT hr = attribute->get_prefix(prefix.put());
    if (FAILED(hr)) return true;  // not known: judged by the name, as a declaration might be
    return hr == S_OK && prefix.view() == L"xmlns";
}

}  // namespace

Node attribute_at(const AttributeMap& map, const Node& element, long index) {
    Node node;
    HRESULT hr = on(map)->get_item(index, node.put());
    if (SUCCEEDED(hr) && (!node || !may_be_loaded_declaration(node))) return node;
    if (hr != E_OUTOFMEMORY) check_dom(hr);
    // A declaration, or the failure of one: the position is judged against the count, and read one
    // later where the DOM answers declarations late.
    if (index < 0 || index >= length(map)) return nullptr;
    if (declarations_answered_late(map)) {
        node = nullptr;
        hr = on(map)->get_item(index + 1, node.put());
    }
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

Node get_qualified_item(const AttributeMap& map, BSTR local) {
    return answer_of<Node>([&](auto out) { return on(map)->getQualifiedItem(local, Bstr(L"").get(), out); });
}

}  // namespace orvane::dom
