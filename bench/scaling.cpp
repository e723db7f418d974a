// How a walk grows with the number of children, early bound, from 10 to 10^4 children.

#include "cases.h"
#include "measure.h"

#include <string>

namespace bench {

namespace {

std::wstring with_children(long n) {
    std::wstring xml = L"<R>";
    for (long i = 0; i < n; ++i) xml += L"<g>x</g>";
    return xml + L"t</R>";
}

std::wstring with_attributes(long n) {
    std::wstring xml = L"<R";
    for (long i = 0; i < n; ++i) xml += L" a" + std::to_wstring(i) + L"=\"v\"";
    return xml + L">t</R>";
}

}  // namespace

void run_scaling() {
    for (long n : {10L, 100L, 1000L, 10000L}) {
        for (bool properties : {false, true}) {
            Bstr xml(properties ? with_attributes(n) : with_children(n));
            com_ptr<_COrvane> registry = new_registry();
            com_ptr<IXMLDOMDocument2> document = new_raw_document();
            VARIANT_BOOL ok = VARIANT_FALSE;
            BSTR text = xml.get();
            must(registry->LoadXML(&text, &ok), "LoadXML");
            must(document->loadXML(xml.get(), &ok), "loadXML");
            com_ptr<_CPropertyGroup> group;
            must(registry->get_Root(group.put()), "Root");
            com_ptr<IXMLDOMNode> node;
            must(document->get_firstChild(node.put()), "firstChild");
            com_ptr<IXMLDOMElement> element = node.as<IXMLDOMElement>();
            const std::string name = std::string(properties ? "For Each over properties" : "For Each over groups") +
                                     "\t" + std::to_string(n);
            report("scaling", name.c_str(),
                   compare([&](long count) {
                               for (long i = 0; i < count; ++i) properties ? walk_properties(group.get()) : walk_groups(group.get());
                           },
                           [&](long count) {
                               for (long i = 0; i < count; ++i) properties ? walk_attributes(element.get()) : walk_children(element.get());
                           }));
        }
    }
}

}  // namespace bench
