// How a walk grows with the number of children, early bound, from 10 to 10^4 children: the
// library's For Each against what a client of the raw DOM writes, its For Each (the DOM's own
// enumerator) and the walk that does not count from the first node on every step (nextSibling
// over children, a selection of every attribute).

#include "cases.h"
#include "measure.h"

#include <string>

namespace bench {

namespace {

// Builds n element children and then the text "t", so n = 2 gives <R><g>x</g><g>x</g>t</R>. The
// raw DOM walks over children visit that last text node too, n + 1 nodes in all.
std::wstring with_children(long n) {
    std::wstring xml = L"<R>";
    for (long i = 0; i < n; ++i) xml += L"<g>x</g>";
    return xml + L"t</R>";
}

// The number in each name keeps the attributes distinct, as XML requires within one element: n = 2
// gives <R a0="v" a1="v">t</R>.
std::wstring with_attributes(long n) {
    std::wstring xml = L"<R";
    for (long i = 0; i < n; ++i) xml += L" a" + std::to_wstring(i) + L"=\"v\"";
    return xml + L">t</R>";
}

// Asks for one item at a time until Next answers something other than S_OK. Each item is cleared
// before the next call, which releases the reference it holds.
void walk_enumerator(IUnknown* enumerable) {
    com_ptr<IEnumVARIANT> items = com_ptr<IUnknown>(enumerable).try_as<IEnumVARIANT>();
    VARIANT item;
    VariantInit(&item);
    while (items->Next(1, &item, nullptr) == S_OK) VariantClear(&item);
}

// The DOM's For Each: its list's or map's own enumerator.
template <typename List>
void walk_dom_enumerator(List* list) {
    com_ptr<IUnknown> items;
    must(list->get__newEnum(items.put()), "_newEnum");
    walk_enumerator(items.get());
}

void report_walk(const char* kind, const char* side, long n, double us) {
    std::printf("walk\t%s\t%s\t%ld\t%.4f\n", kind, side, n, us);
    std::fflush(stdout);
}

}  // namespace

void run_scaling() {
    Bstr every_attribute(L"@*");
    for (long n : {10L, 100L, 1000L, 10000L}) {
        for (bool properties : {false, true}) {
            Bstr xml(properties ? with_attributes(n) : with_children(n));
            const Fixture loaded(xml.get());
            const com_ptr<_COrvane>& registry = loaded.registry;
            const com_ptr<IXMLDOMDocument2>& document = loaded.document;
            com_ptr<_CPropertyGroup> group;
            must(registry->get_Root(group.put()), "Root");
            com_ptr<IXMLDOMNode> node;
            must(document->get_firstChild(node.put()), "firstChild");
            com_ptr<IXMLDOMElement> element = node.try_as<IXMLDOMElement>();
            auto each = [](auto walk) {
                return [walk](long count) {
                    for (long i = 0; i < count; ++i) walk();
                };
            };
            const std::vector<double> us = time_each({
                each([&] { properties ? walk_properties(group.get()) : walk_groups(group.get()); }),
                each([&] {
                    if (properties) {
                        com_ptr<IXMLDOMNamedNodeMap> map;
                        element->get_attributes(map.put());
                        walk_dom_enumerator(map.get());
                    } else {
                        com_ptr<IXMLDOMNodeList> list;
                        element->get_childNodes(list.put());
                        walk_dom_enumerator(list.get());
                    }
                }),
                each([&] { properties ? walk_selection(element.get(), every_attribute.get()) : walk_siblings(element.get()); }),
            });
            const char* kind = properties ? "properties" : "groups";
            report_walk(kind, "OrvaneLib For Each", n, us[0]);
            report_walk(kind, "DOM For Each (its enumerator)", n, us[1]);
            report_walk(kind, properties ? "DOM selectNodes(\"@*\") and item(i)" : "DOM firstChild and nextSibling", n, us[2]);
        }
    }
}

}  // namespace bench
