#pragma once
// The library's adapter onto the platform's XML DOM (DOMDocument, version 3.0 interfaces).
// Every DOM call the library makes goes through here: a failure raises the DOM's own error
// (its status and text) and "none" comes back as a null reference. What the adapter adds to the
// DOM's own behaviour is each in a file of its own: names and text are judged before they reach a
// node (dom/name_policy.h); a selection first declares its pattern's prefixes in the document's
// selection namespaces (dom/selection_namespaces.h); an element's default namespace declaration,
// which the DOM counts but does not hand out, is answered by a stand-in (attribute_at,
// dom/namespaces.h); every change of which nodes an element holds is counted (dom/edits.h); and a
// removed attribute is freed at once while the library holds none (dom/held.h). Saving to a file
// is file/save.h.

#include "dom/edits.h"
#include "dom/held.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/variant.h"

#include <msxml2.h>

#include <cstdint>

#include <string_view>

// The cross toolchain's msxml2.h carries no interface identifiers; these are the DOM's own.
__CRT_UUID_DECL(IXMLDOMNode, 0x2933bf80, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMDocument, 0x2933bf81, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMNodeList, 0x2933bf82, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMNamedNodeMap, 0x2933bf83, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMAttribute, 0x2933bf85, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMElement, 0x2933bf86, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMText, 0x2933bf87, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)
__CRT_UUID_DECL(IXMLDOMDocument2, 0x2933bf95, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)

namespace orvane::dom {

using Document = com_ptr<IXMLDOMDocument2>;
using Node = com_ptr<IXMLDOMNode>;
using Element = com_ptr<IXMLDOMElement>;
using Text = com_ptr<IXMLDOMText>;
using Attribute = com_ptr<IXMLDOMAttribute>;
using AttributeMap = com_ptr<IXMLDOMNamedNodeMap>;
using NodeList = com_ptr<IXMLDOMNodeList>;

// A new, empty document. Three settings are fixed on every document made here: XPath as the
// selection language (the default pattern language crashes the process on some ill-formed
// patterns), synchronous loading (a load is finished when it answers), and no resolution of
// external entities (a document may not make the library read other files or addresses).
Document new_document();

bool load(const Document& document, BSTR source);

// Text longer than this is answered as a failed load without being parsed. In a 32-bit process the
// platform's parser crashes the process on long text instead of failing, at a length that depends
// on the memory the client holds: from about 134 M characters in a small C++ client and about
// 100 M in a script client (measured with elements of 100 characters each). Up to 64 Mi
// characters it reads the text or, when the document needs more memory than there is, fails. A
// 64-bit process reads 200 M characters and more.
#if defined(_WIN64)
constexpr size_t kLongestLoadableText = SIZE_MAX;
#else
constexpr size_t kLongestLoadableText = size_t{64} * 1024 * 1024;
#endif
bool load_xml(const Document& document, BSTR xml);
// Writes the document into a stream and answers the DOM's status as it is: the save judges it
// together with what the stream saw.
HRESULT write_to(const Document& document, IStream* stream);
// Loads the document from a stream. Where a file that does not parse loads false, a stream that
// does not raises the DOM's error.
bool read_from(const Document& document, IStream* stream);

// Names, prefixes and text below are "checked" by the rules of dom/name_policy.h.

// A new element to be inserted into `parent` (an element or the document): its name is judged
// in the parent's scope.
Element create_element(const Node& parent, BSTR name);
Text create_text_node(const com_ptr<IXMLDOMDocument>& document, BSTR text);

Node first_child(const Node& node);
Node last_child(const Node& node);
Node next_sibling(const Node& node);
Node previous_sibling(const Node& node);
DOMNodeType node_type(const Node& node);
Bstr node_name(const Node& node);
Bstr node_value(const Node& node);
void set_node_value(const Node& node, BSTR text);  // text checked
com_ptr<IXMLDOMDocument> owner_document(const Node& node);
// The document a node belongs to; a document is its own.
com_ptr<IXMLDOMDocument> document_of(const Node& node);
Node parent_node(const Node& node);
// The document's top element, or null where the document holds none.
Node document_element(const Document& document);
// The node's markup as the DOM writes it.
Bstr xml(const Node& node);

Node append_child(const Node& parent, const Node& child);
Node insert_before(const Node& parent, const Node& child, const Node& reference);
Node remove_child(const Node& parent, const Node& child);
Node clone_node(const Node& node, bool deep);

// A node as the element or the attribute it is: a node of another kind is a type mismatch, and no
// node at all the automation "object not set" error.
Element as_element(const Node& node);
Attribute as_attribute(const Node& node);

NodeList child_nodes(const Node& node);
AttributeMap attributes(const Node& node);

// The first match of a pattern evaluated from the node, or null. A pattern of names selects by the
// names as written (dom/name_lookup.h); any other pattern is read in the platform's default
// selection language (dom/pattern_language.h) and first changes the document's selection
// namespaces to the prefixes it uses (dom/selection_namespaces.h).
Node select_single_node(const Node& node, BSTR pattern);
// The first match of an XPath expression as it stands, or null.
Node evaluate_single_node(const Node& node, BSTR expression);
// Every match, in document order: a list that is not live. The same change of the selection
// namespaces.
NodeList select_nodes(const Node& node, BSTR pattern);
Node next_node(const NodeList& list);  // null after the last
// Answers whether the DOM took the declarations.
bool set_selection_namespaces(const Document& document, std::wstring_view declarations);

// The attribute's value, or a Null variant when the element has no such attribute. The name is
// checked as for create_element; it finds the attribute as find_attribute does.
Variant get_attribute(const Element& element, BSTR name);
void set_attribute(const Element& element, BSTR name, BSTR value);  // name and value checked
Attribute get_attribute_node(const Element& element, BSTR name);  // found as get_attribute finds it
// The value of a namespace declaration ("xmlns:p") that the element carries, or a Null variant.
Variant get_declaration(const Element& element, BSTR declaration);
// Takes the attribute of that name (found as find_attribute finds it) out of an element's map:
// answers whether there was one. A namespace declaration is refused. The removed node is freed at
// once unless the library holds an attribute node somewhere (dom/held.h); then it stays, removed,
// for whoever holds it.
bool remove_attribute(const AttributeMap& map, const Node& element, BSTR name);
// Takes the attribute at a position of an element's map out of it, in the same way.
bool remove_attribute_at(const AttributeMap& map, const Node& element, long index);

Bstr name(const Attribute& attribute);
Bstr value(const Attribute& attribute);
void set_value(const Attribute& attribute, BSTR text);  // checked

long length(const AttributeMap& map);
long length(const NodeList& list);
Node item(const AttributeMap& map, long index);
// The attribute at a position of an element's map, a namespace declaration included; null at a
// position below 0 or not below the map's length.
Node attribute_at(const AttributeMap& map, const Node& element, long index);
Node item(const NodeList& list, long index);
Node get_named_item(const AttributeMap& map, BSTR name);
// The attribute of that local name in no namespace, or null.
Node get_qualified_item(const AttributeMap& map, BSTR local);

}  // namespace orvane::dom
