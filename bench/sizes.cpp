// Lookups and adds in groups of 10 to 10^4 children, early bound, against the fastest raw pattern
// for the same answer: a name past the first few children, a path below it, a group added and
// removed, a path made and removed; in a document without namespaces, in one with a default
// namespace (the raw side selects through a bound prefix) and in one whose names are prefixed.

#include "cases.h"
#include "measure.h"

#include <string>

namespace bench {

namespace {

struct Kind {
    const char* name;
    const wchar_t* root_attributes;  // the root's namespace declaration
    const wchar_t* prefix;           // of every name written in the document, "" for none
    const wchar_t* raw_prefix;       // of the raw side's patterns, bound in its selection namespaces
};
constexpr Kind kKinds[] = {
    {"no namespace", L"", L"", L""},
    {"a default namespace", L" xmlns=\"urn:bench\"", L"", L"d:"},
    {"prefixed names", L" xmlns:p=\"urn:bench\"", L"p:", L"p:"},
};
constexpr const wchar_t* kUri = L"urn:bench";

// A root of n groups g0 ... g(n-1), each holding s/t.
std::wstring document_of(const Kind& kind, long n) {
    const std::wstring p = kind.prefix;
    std::wstring xml = L"<" + p + L"R" + kind.root_attributes + L">";
    for (long i = 0; i < n; ++i) {
        const std::wstring g = p + L"g" + std::to_wstring(i);
        xml += L"<" + g + L"><" + p + L"s><" + p + L"t>x</" + p + L"t>s</" + p + L"s>v</" + g + L">";
    }
    return xml + L"r</" + p + L"R>";
}

void report_size(const Kind& kind, const char* operation, long n, Pair p) {
    std::printf("size\t%s\t%s\t%ld\t%.4f\t%.4f\n", kind.name, operation, n, p.ours_us, p.raw_us);
    std::fflush(stdout);
}

// The raw side's new group, made as the library makes one: before the value text, with its own.
com_ptr<IXMLDOMNode> raw_add(IXMLDOMDocument* document, IXMLDOMNode* parent, BSTR name, BSTR uri) {
    com_ptr<IXMLDOMNode> element, inserted, last, added;
    Variant type = int_variant(NODE_ELEMENT);
    document->createNode(type.get(), name, uri, element.put());
    parent->get_lastChild(last.put());
    parent->insertBefore(element.get(), Variant::of_object(last.get()).get(), inserted.put());
    com_ptr<IXMLDOMText> text;
    document->createTextNode(Bstr(L"").get(), text.put());
    inserted->appendChild(text.get(), added.put());
    return inserted;
}

}  // namespace

void run_sizes() {
    for (const Kind& kind : kKinds) {
        for (long n : {10L, 100L, 1000L, 10000L}) {
            Bstr xml(document_of(kind, n));
            const Fixture loaded(xml.get());
            const com_ptr<_COrvane>& registry = loaded.registry;
            const com_ptr<IXMLDOMDocument2>& document = loaded.document;
            Variant namespaces = string_variant((std::wstring(L"xmlns:") + (*kind.prefix ? L"p" : L"d") + L"='" + kUri + L"'").c_str());
            must(document->setProperty(Bstr(L"SelectionNamespaces").get(), namespaces.get()), "SelectionNamespaces");
            com_ptr<_CPropertyGroup> root;
            must(registry->get_Root(root.put()), "Root");
            com_ptr<IXMLDOMNode> root_e;
            must(document->get_firstChild(root_e.put()), "firstChild");
            com_ptr<_CPropertyGroups> groups;
            must(root->get_PropertyGroups(groups.put()), "PropertyGroups");

            const std::wstring p = kind.prefix, raw_p = kind.raw_prefix;
            const std::wstring target = L"g" + std::to_wstring(n / 2);
            Variant name = string_variant((p + target).c_str());
            Bstr raw_name(raw_p + target);
            report_size(kind, "PropertyGroups.Item(name) (vs selectSingleNode)", n,
                   compare([&](long count) { for (long i = 0; i < count; ++i) { com_ptr<_CPropertyGroup> g; groups->get_Item(name.get(), g.put()); } },
                           [&](long count) { for (long i = 0; i < count; ++i) { com_ptr<IXMLDOMNode> e; root_e->selectSingleNode(raw_name.get(), e.put()); } }));

            Bstr path(p + target + L"/" + p + L"s/" + p + L"t"), raw_path(raw_p + target + L"/" + raw_p + L"s/" + raw_p + L"t");
            report_size(kind, "SubPropGroup, 3 segments, existing", n,
                   compare([&](long count) { for (long i = 0; i < count; ++i) { com_ptr<_CPropertyGroup> g; root->get_SubPropGroup(path.get(), VARIANT_TRUE, g.put()); } },
                           [&](long count) { for (long i = 0; i < count; ++i) { com_ptr<IXMLDOMNode> e; root_e->selectSingleNode(raw_path.get(), e.put()); } }));

            // The raw side's new groups are in the namespace its patterns select.
            Bstr uri(raw_p.empty() ? L"" : kUri);
            Bstr added(p + L"new"), raw_added(raw_p + L"new"), value(L"v"), qualified_added(p + L"new");
            Variant added_index = string_variant((p + L"new").c_str());
            report_size(kind, "AddPropertyGroup + RemovePropertyGroup", n,
                   compare([&](long count) {
                               for (long i = 0; i < count; ++i) {
                                   { com_ptr<_CPropertyGroup> g; root->AddPropertyGroup(added.get(), value.get(), g.put()); }
                                   root->RemovePropertyGroup(added_index.get());
                               }
                           },
                           [&](long count) {
                               for (long i = 0; i < count; ++i) {
                                   com_ptr<IXMLDOMNode> existing, found, removed;
                                   root_e->selectSingleNode(raw_added.get(), existing.put());
                                   raw_add(document.get(), root_e.get(), qualified_added.get(), uri.get());
                                   root_e->selectSingleNode(raw_added.get(), found.put());
                                   root_e->removeChild(found.get(), removed.put());
                               }
                           }));

            Bstr new_path(p + L"new/" + p + L"x"), qualified_x(p + L"x");
            report_size(kind, "SubPropGroup, 2 segments, created (+ removal)", n,
                   compare([&](long count) {
                               for (long i = 0; i < count; ++i) {
                                   { com_ptr<_CPropertyGroup> g; root->get_SubPropGroup(new_path.get(), VARIANT_TRUE, g.put()); }
                                   root->RemovePropertyGroup(added_index.get());
                               }
                           },
                           [&](long count) {
                               for (long i = 0; i < count; ++i) {
                                   com_ptr<IXMLDOMNode> existing, found, removed;
                                   root_e->selectSingleNode(raw_added.get(), existing.put());
                                   com_ptr<IXMLDOMNode> made = raw_add(document.get(), root_e.get(), qualified_added.get(), uri.get());
                                   raw_add(document.get(), made.get(), qualified_x.get(), uri.get());
                                   root_e->selectSingleNode(raw_added.get(), found.put());
                                   root_e->removeChild(found.get(), removed.put());
                               }
                           }));
        }
    }
}

}  // namespace bench
