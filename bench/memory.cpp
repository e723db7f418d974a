// Memory before and after many calls, early bound: the process's working set and the bytes in use
// on its heaps, with the same calls on the raw DOM beside them. Every call's results are released.
// Four runs: ten kinds of call in turn; adding and removing a property; a group; and a property
// while the added property's view is held across its removal, which keeps the removed node for the view.

#include "cases.h"

#include <psapi.h>

#include <cstdio>
#include <vector>

namespace bench {

namespace {

struct Usage {
    double working_set_kb;
    double heap_kb;
};

double heap_bytes_in_use() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    double bytes = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return bytes;
}

Usage usage() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return {counters.WorkingSetSize / 1024.0, heap_bytes_in_use() / 1024.0};
}

template <typename Call>
void measure(const char* run, const char* side, long calls, Call one_call) {
    for (long i = 0; i < 10000; ++i) one_call(i);  // caches and first-use allocations settle
    const Usage before = usage();
    for (long i = 0; i < calls; ++i) one_call(i);
    const Usage after = usage();
    std::printf("memory\t%s\t%s\t%ld\t%.0f\t%.0f\t%.0f\t%.0f\n", run, side, calls, before.working_set_kb,
                after.working_set_kb, before.heap_kb, after.heap_kb);
    std::fflush(stdout);
}

}  // namespace

void run_memory(const Fixture& f, long calls) {
    com_ptr<_CPropertyGroup> root = f.group(L""), ten = f.group(L"Ten");
    com_ptr<IXMLDOMElement> root_e = f.element(L""), ten_e = f.element(L"Ten");
    Bstr p5(L"p5"), fallback(L"d"), path(L"a/b/c"), added(L"added"), value(L"v");
    Variant name5 = string_variant(L"p5"), five = int_variant(5), added_index = string_variant(L"added");
    const Variant raw_value = Variant::of_bstr(value.get());

    auto add_and_remove = [&] {
        { com_ptr<_CProperty> p; root->AddProperty(added.get(), value.get(), p.put()); }
        root->RemoveProperty(added_index.get());
    };
    auto raw_add_and_remove = [&] {
        root_e->setAttribute(added.get(), raw_value.get());
        root_e->removeAttribute(added.get());
    };

    const char* mixed = "ten kinds of call in turn";
    measure(mixed, "OrvaneLib", calls, [&](long i) {
        switch (i % 10) {
            case 0: { Bstr v; root->getNamedProp(p5.get(), fallback.get(), v.put()); break; }
            case 1: { com_ptr<_CProperties> c; com_ptr<_CProperty> p; root->get_Properties(c.put()); c->get_Item(name5.get(), p.put()); break; }
            case 2: { com_ptr<_CPropertyGroups> c; com_ptr<_CPropertyGroup> g; ten->get_PropertyGroups(c.put()); c->get_Item(five.get(), g.put()); break; }
            case 3: { com_ptr<_CPropertyGroup> g; f.registry->get_Root(g.put()); break; }
            case 4: { Bstr v; root->get_Name(v.put()); break; }
            case 5: { Bstr v; root->get_Value(v.put()); break; }
            case 6: { com_ptr<_CPropertyGroup> g; root->get_SubPropGroup(path.get(), VARIANT_TRUE, g.put()); break; }
            case 7: walk_properties(root.get()); break;
            case 8: walk_groups(ten.get()); break;
            case 9: add_and_remove(); break;
        }
    });
    measure(mixed, "raw DOM", calls, [&](long i) {
        switch (i % 10) {
            case 0: { Variant v; root_e->getAttribute(p5.get(), v.put()); break; }
            case 1: { com_ptr<IXMLDOMNamedNodeMap> m; com_ptr<IXMLDOMNode> a; root_e->get_attributes(m.put()); m->getNamedItem(p5.get(), a.put()); break; }
            case 2: { com_ptr<IXMLDOMNodeList> l; com_ptr<IXMLDOMNode> c; ten_e->get_childNodes(l.put()); l->get_item(5, c.put()); break; }
            case 3: { com_ptr<IXMLDOMNode> e; f.document->get_firstChild(e.put()); break; }
            case 4: { Bstr v; root_e->get_nodeName(v.put()); break; }
            case 5: { com_ptr<IXMLDOMNode> last; Variant v; root_e->get_lastChild(last.put()); last->get_nodeValue(v.put()); break; }
            case 6: { com_ptr<IXMLDOMNode> e; root_e->selectSingleNode(path.get(), e.put()); break; }
            case 7: walk_attributes(root_e.get()); break;
            case 8: walk_children(ten_e.get()); break;
            case 9: raw_add_and_remove(); break;
        }
    });

    const long removals = calls / 10;
    const char* repeated = "AddProperty + RemoveProperty (vs setAttribute + removeAttribute)";
    measure(repeated, "OrvaneLib", removals, [&](long) { add_and_remove(); });
    measure(repeated, "raw DOM", removals, [&](long) { raw_add_and_remove(); });

    // A removed element stays in its document until the document goes, on both sides.
    const char* groups = "AddPropertyGroup + RemovePropertyGroup (vs createElement, insertBefore, removeChild)";
    Bstr group_name(L"addedGroup");
    Variant group_index = string_variant(L"addedGroup");
    measure(groups, "OrvaneLib", removals, [&](long) {
        { com_ptr<_CPropertyGroup> g; root->AddPropertyGroup(group_name.get(), value.get(), g.put()); }
        root->RemovePropertyGroup(group_index.get());
    });
    measure(groups, "raw DOM", removals, [&](long) {
        com_ptr<IXMLDOMElement> e;
        com_ptr<IXMLDOMNode> last, inserted, text_added, removed;
        com_ptr<IXMLDOMText> text;
        f.document->createElement(group_name.get(), e.put());
        root_e->get_lastChild(last.put());
        root_e->insertBefore(e.get(), Variant::of_object(last.get()).get(), inserted.put());
        f.document->createTextNode(value.get(), text.put());
        inserted->appendChild(text.get(), text_added.put());
        root_e->removeChild(inserted.get(), removed.put());
    });

    // The raw DOM's removeAttribute would free the node under the held reference and corrupt the
    // heap: a raw client holding the node removes it through the map, which keeps it.
    const char* held = "the same, the added property held across its removal (vs removeNamedItem)";
    measure(held, "OrvaneLib", removals, [&](long) {
        com_ptr<_CProperty> p;
        root->AddProperty(added.get(), value.get(), p.put());
        root->RemoveProperty(added_index.get());
    });
    measure(held, "raw DOM", removals, [&](long) {
        com_ptr<IXMLDOMAttribute> a;
        com_ptr<IXMLDOMNamedNodeMap> m;
        com_ptr<IXMLDOMNode> removed;
        root_e->setAttribute(added.get(), raw_value.get());
        root_e->getAttributeNode(added.get(), a.put());
        root_e->get_attributes(m.put());
        m->removeNamedItem(added.get(), removed.put());
    });
}

}  // namespace bench
