// C++ early bound: the library through its dual interfaces' vtables against the DOM's own.

#include "cases.h"
#include "measure.h"

#include <string>

namespace bench {

namespace {

// Walks a library collection as For Each does, one item per Next call. VariantClear releases each
// item before the next one overwrites the variable. Whatever Next answers other than S_OK ends the
// loop, normally S_FALSE after the last item.
template <typename Enumerable>
void walk_collection(Enumerable* collection) {
    com_ptr<IEnumVARIANT> items;
    must(collection->get_NewEnum(items.put()), "NewEnum");
    VARIANT item;
    VariantInit(&item);
    while (items->Next(1, &item, nullptr) == S_OK) VariantClear(&item);
}

// The raw walk as a client's For Each makes it: the list's own enumerator.
template <typename List>
void walk_list(List* list) {
    // The DOM's hidden member hands out a plain IUnknown, so each raw walk also pays for a query
    // for IEnumVARIANT, as a For Each client would.
    com_ptr<IUnknown> enumerable;
    must(list->get__newEnum(enumerable.put()), "_newEnum");
    com_ptr<IEnumVARIANT> items = enumerable.try_as<IEnumVARIANT>();
    VARIANT item;
    VariantInit(&item);
    while (items->Next(1, &item, nullptr) == S_OK) VariantClear(&item);
}

constexpr const char* kClient = "C++ early";

// A missing path made with the DOM directly, as a raw client writes it: the first segment is
// looked for, and then each segment is a new element before the value text, with its own empty
// value text.
void raw_create_path(IXMLDOMDocument* document, IXMLDOMElement* from, std::initializer_list<const wchar_t*> segments) {
    // The lookup's answer is not read: the elements are created whatever it finds. The path
    // therefore has to be absent beforehand, or a second "n" would be added beside the first.
    // run_early keeps to this by removing "n" at the end of each round.
    com_ptr<IXMLDOMNode> existing;
    from->selectSingleNode(Bstr(*segments.begin()).get(), existing.put());
    com_ptr<IXMLDOMNode> current(from);
    for (const wchar_t* segment : segments) {
        Bstr name(segment);
        com_ptr<IXMLDOMElement> element;
        document->createElement(name.get(), element.put());
        com_ptr<IXMLDOMNode> last, inserted, text_added;
        // The parent's last child is the value text, and the new element goes in front of it. For
        // n/m/o: n goes before the root's last child and gets an empty text; m goes before that
        // text and gets its own; o goes before m's text. In the end n holds m and then a text, m
        // holds o and then a text, and o holds only a text.
        current->get_lastChild(last.put());
        Variant before = Variant::of_object(last.get());
        current->insertBefore(element.get(), before.get(), inserted.put());
        com_ptr<IXMLDOMText> text;
        document->createTextNode(Bstr(L"").get(), text.put());
        inserted->appendChild(text.get(), text_added.put());
        // The next segment goes inside the element just inserted. This step comes after the empty
        // text is appended, so that the text is already there as the next segment's insertion
        // point.
        current = inserted;
    }
}

// What a save that must not tear its target does with the raw DOM at the least: the document
// written to memory, a new file beside the target, its bytes flushed to disk and one rename over
// the target.
void raw_safe_save(IXMLDOMDocument* document, const wchar_t* target, const wchar_t* temporary) {
    // TRUE lets the stream free its memory block on its last release. The handle fetched below
    // therefore belongs to the stream: it is valid only while the stream lives and must not be
    // freed here.
    com_ptr<IStream> memory;
    must(CreateStreamOnHGlobal(nullptr, TRUE, memory.put()), "CreateStreamOnHGlobal");
    // The variant borrows the stream's pointer without a reference of its own, so it must not be
    // cleared.
    VARIANT destination;
    V_VT(&destination) = VT_UNKNOWN;
    V_UNKNOWN(&destination) = memory.get();
    must(document->save(destination), "save to memory");
    HGLOBAL contents = nullptr;
    must(GetHGlobalFromStream(memory.get(), &contents), "GetHGlobalFromStream");
    // The length comes from the stream, since the memory block behind it can be larger than the
    // text written to it.
    STATSTG status = {};
    must(memory->Stat(&status, STATFLAG_NONAME), "Stat");
    // CREATE_NEW refuses a name that exists. Repeated calls work because the rename at the end
    // takes the temporary name away each time; a file left under that name makes the next call
    // fail here.
    const HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) must(HRESULT_FROM_WIN32(GetLastError()), "CreateFile");
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, GlobalLock(contents), static_cast<DWORD>(status.cbSize.QuadPart), &written, nullptr);
    GlobalUnlock(contents);
    // The bytes have to reach the disk before the rename. In the other order the target's name
    // could point at a file whose contents were not yet written.
    const BOOL flushed = FlushFileBuffers(file);
    CloseHandle(file);
    if (!wrote || !flushed) must(HRESULT_FROM_WIN32(GetLastError()), "WriteFile");
    // The target exists from the first round on, hence the replace flag; write-through holds the
    // call until the move is on disk. Copying is not allowed by these flags, so both names have to
    // be on the same volume.
    if (!MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        must(HRESULT_FROM_WIN32(GetLastError()), "MoveFileEx");
    }
}

// Removes the first child with this name, and everything below it goes along: taking out "n"
// undoes n/m/o in a single call.
void raw_remove_child(IXMLDOMElement* from, const wchar_t* name) {
    com_ptr<IXMLDOMNode> child, removed;
    from->selectSingleNode(Bstr(name).get(), child.put());
    from->removeChild(child.get(), removed.put());
}

}  // namespace

// The collection is asked for anew on each walk, so a timed walk includes making and releasing it.
// walk_groups does the same.
void walk_properties(_CPropertyGroup* group) {
    com_ptr<_CProperties> properties;
    must(group->get_Properties(properties.put()), "Properties");
    walk_collection(properties.get());
}

void walk_groups(_CPropertyGroup* group) {
    com_ptr<_CPropertyGroups> groups;
    must(group->get_PropertyGroups(groups.put()), "PropertyGroups");
    walk_collection(groups.get());
}

// The raw counterpart of walk_properties: a property corresponds to an attribute of the element.
void walk_attributes(IXMLDOMElement* element) {
    com_ptr<IXMLDOMNamedNodeMap> map;
    must(element->get_attributes(map.put()), "attributes");
    walk_list(map.get());
}

// Visits every child node, texts included, because no node type is tested. The next sibling is
// fetched while the current node is still held; only then does the assignment let the current one
// go. An element without children never enters the loop.
void walk_siblings(IXMLDOMElement* element) {
    com_ptr<IXMLDOMNode> node;
    element->get_firstChild(node.put());
    while (node) {
        com_ptr<IXMLDOMNode> next;
        node->get_nextSibling(next.put());
        node = next;
    }
}

// Reads the selection by index until an item comes back null, without asking for the length. Ten
// attributes thus take eleven get_item calls, the last one finding the end.
void walk_selection(IXMLDOMElement* element, BSTR pattern) {
    com_ptr<IXMLDOMNodeList> list;
    must(element->selectNodes(pattern, list.put()), "selectNodes");
    for (long i = 0;; ++i) {
        com_ptr<IXMLDOMNode> node;
        list->get_item(i, node.put());
        if (!node) return;
    }
}

// Walks the same nodes as walk_siblings, but through the list's enumerator, so the two differ in
// the way of walking and not in what they visit.
void walk_children(IXMLDOMElement* element) {
    com_ptr<IXMLDOMNodeList> list;
    must(element->get_childNodes(list.put()), "childNodes");
    walk_list(list.get());
}

// Each row passes compare two loops of n rounds, the library's first and the DOM's second. Strings
// and arguments are mostly built before the loops, so that the rounds hold little besides the
// calls. Rows that change the fixture undo the change within the same round, which keeps the
// groups and elements fetched here usable for all later rows.
void run_early(const Fixture& f) {
    com_ptr<_CPropertyGroup> root = f.group(L""), ten = f.group(L"Ten");
    com_ptr<IXMLDOMElement> root_e = f.element(L""), ten_e = f.element(L"Ten");
    com_ptr<IXMLDOMDocument> document = f.document;

    // Against the fastest walk a raw client writes (nextSibling over children, a selection of every
    // attribute), then against the DOM's own For Each.
    Bstr every_attribute(L"@*");
    for (const WalkCase& w : kWalks) {
        com_ptr<_CPropertyGroup> group = f.group(w.group);
        com_ptr<IXMLDOMElement> element = f.element(w.group);
        // Used for both rows of this case. It captures the group and the case by reference, so it
        // may run only within this iteration.
        auto ours = [&](long n) { for (long i = 0; i < n; ++i) w.properties ? walk_properties(group.get()) : walk_groups(group.get()); };
        report(kClient, (std::string(w.name) + (w.properties ? " (vs selectNodes(\"@*\"))" : " (vs nextSibling)")).c_str(),
               compare(ours, [&](long n) {
                   // The choice between properties and groups is made in every round on both
                   // sides, so it costs both about the same.
                   for (long i = 0; i < n; ++i) w.properties ? walk_selection(element.get(), every_attribute.get()) : walk_siblings(element.get());
               }));
        report(kClient, (std::string(w.name) + " (vs the DOM's For Each)").c_str(),
               compare(ours, [&](long n) { for (long i = 0; i < n; ++i) w.properties ? walk_attributes(element.get()) : walk_children(element.get()); }));
    }

    // The attribute p5 is expected on the fixture's root: the row times a value that is found, and
    // the fallback "d" is there only because the call takes one.
    Bstr p5(L"p5"), fallback(L"d");
    // The receiving string is declared inside the round, so freeing each result is part of the
    // time. The rows below do the same with the objects they receive.
    report(kClient, "getNamedProp existing (vs getAttribute)",
           compare([&](long n) { for (long i = 0; i < n; ++i) { Bstr v; root->getNamedProp(p5.get(), fallback.get(), v.put()); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { Variant v; root_e->getAttribute(p5.get(), v.put()); } }));

    // The collections are held, as a client that reads several items holds them.
    Variant name5 = string_variant(L"p5"), five = int_variant(5);
    com_ptr<_CProperties> properties;
    com_ptr<_CPropertyGroups> groups;
    must(root->get_Properties(properties.put()), "Properties");
    must(ten->get_PropertyGroups(groups.put()), "PropertyGroups");
    com_ptr<IXMLDOMNamedNodeMap> map;
    com_ptr<IXMLDOMNodeList> children;
    must(root_e->get_attributes(map.put()), "attributes");
    must(ten_e->get_childNodes(children.put()), "childNodes");
    report(kClient, "Properties.Item(name)",
           compare([&](long n) { for (long i = 0; i < n; ++i) { com_ptr<_CProperty> p; properties->get_Item(name5.get(), p.put()); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { com_ptr<IXMLDOMNode> a; map->getNamedItem(p5.get(), a.put()); } }));
    // The library takes its index in a variant, built once before the loops, while the DOM takes a
    // plain number.
    report(kClient, "Properties.Item(5)",
           compare([&](long n) { for (long i = 0; i < n; ++i) { com_ptr<_CProperty> p; properties->get_Item(five.get(), p.put()); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { com_ptr<IXMLDOMNode> a; map->get_item(5, a.put()); } }));
    report(kClient, "PropertyGroups.Item(5)",
           compare([&](long n) { for (long i = 0; i < n; ++i) { com_ptr<_CPropertyGroup> g; groups->get_Item(five.get(), g.put()); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { com_ptr<IXMLDOMNode> c; children->get_item(5, c.put()); } }));

    report(kClient, "Properties.Count (vs attributes' length)",
           compare([&](long n) { for (long i = 0; i < n; ++i) { long c; properties->get_Count(&c); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { long c; map->get_length(&c); } }));
    // The raw length counts every child node, value texts as well, so the two sides need not
    // arrive at the same number. Only the cost of asking is compared.
    report(kClient, "PropertyGroups.Count (vs childNodes' length)",
           compare([&](long n) { for (long i = 0; i < n; ++i) { long c; groups->get_Count(&c); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { long c; children->get_length(&c); } }));
    // As a script writes it: the collection is asked for on every read.
    report(kClient, "Properties(name).Value (vs getAttribute)",
           compare([&](long n) {
                       for (long i = 0; i < n; ++i) {
                           // All three are new in each round, so the row pays for making and
                           // releasing the collection and the property as well as for reading the
                           // value. The raw side needs one call for the same read.
                           com_ptr<_CProperties> ps; com_ptr<_CProperty> p; Bstr v;
                           root->get_Properties(ps.put()); ps->get_Item(name5.get(), p.put()); p->get_Value(v.put());
                       }
                   },
                   [&](long n) { for (long i = 0; i < n; ++i) { Variant v; root_e->getAttribute(p5.get(), v.put()); } }));

    Bstr root_name(L"Root");
    report(kClient, "create a registry",
           compare([&](long n) { for (long i = 0; i < n; ++i) new_registry(); },
                   [&](long n) {
                       for (long i = 0; i < n; ++i) {
                           // A new DOM document has no content, so its root element is created and
                           // attached by hand as part of the round.
                           com_ptr<IXMLDOMDocument2> d = new_raw_document();
                           com_ptr<IXMLDOMElement> e; com_ptr<IXMLDOMNode> added;
                           d->createElement(root_name.get(), e.put()); d->appendChild(e.get(), added.put());
                       }
                   }));

    // Separate from the fixture's objects, because each load replaces a document's content, and
    // the groups and elements held above belong to the fixture's.
    com_ptr<_COrvane> loader = new_registry();
    com_ptr<IXMLDOMDocument2> raw_loader = new_raw_document();
    for (const wchar_t* size : {L"30k", L"3m"}) {
        const std::wstring file = std::wstring(L"load-") + size + L".xml";
        // Comparing with a std::wstring compares the characters; two plain pointers would compare
        // only addresses. "30k" gives load-30k.xml and the label "30 KB", "3m" gives load-3m.xml
        // and "3 MB".
        const std::string label = size == std::wstring(L"30k") ? "30 KB" : "3 MB";
        // The text is read once, before the timing, so the LoadXML rows contain no file access.
        Bstr path(file), text(read_text(file.c_str()));
        Variant raw_path = string_variant(file.c_str());
        VARIANT_BOOL ok;
        // Load takes the address of a BSTR, so each round passes a local copy of the pointer, and
        // the string's owner is never exposed to the call.
        report(kClient, ("Load " + label).c_str(),
               compare([&](long n) { for (long i = 0; i < n; ++i) { BSTR p = path.get(); loader->Load(&p, &ok); } },
                       [&](long n) { for (long i = 0; i < n; ++i) raw_loader->load(raw_path.get(), &ok); }));
        report(kClient, ("LoadXML " + label).c_str(),
               compare([&](long n) { for (long i = 0; i < n; ++i) { BSTR t = text.get(); loader->LoadXML(&t, &ok); } },
                       [&](long n) { for (long i = 0; i < n; ++i) raw_loader->loadXML(text.get(), &ok); }));
        Bstr out(L"saved-ours.xml");
        Variant raw_out = string_variant(L"saved-raw.xml");
        // Both loaders write whatever they loaded last, here the document of this size from the
        // rows above. Moving the saves before the loads would time the wrong document.
        report(kClient, ("Save " + label).c_str(),
               compare([&](long n) { for (long i = 0; i < n; ++i) { BSTR p = out.get(); loader->Save(&p); } },
                       [&](long n) { for (long i = 0; i < n; ++i) raw_loader->save(raw_out.get()); }));
        // (A large document grows the DOM's memory stream by small steps: only the small save says
        // what the replacement's own calls cost.)
        if (label == "30 KB") {
            // The library's loop is the one from the row above; only the raw side changes, to a
            // save through a temporary file. Its target is the file the plain raw save wrote, so
            // there is something to replace.
            report(kClient, "Save 30 KB (vs the safe replacement)",
                   compare([&](long n) { for (long i = 0; i < n; ++i) { BSTR p = out.get(); loader->Save(&p); } },
                           [&](long n) {
                               for (long i = 0; i < n; ++i) raw_safe_save(raw_loader.get(), L"saved-raw.xml", L"saved-raw.tmp");
                           }));
        }
    }
    {
        // A large document of ordinary settings: its save is checked as its bytes pass, not read back.
        Bstr path(L"load-30m.xml"), out(L"saved-ours.xml");
        Variant raw_path = string_variant(L"load-30m.xml"), raw_out = string_variant(L"saved-raw.xml");
        VARIANT_BOOL ok;
        BSTR p = path.get();
        // Loaded once on each side and outside the timing, since only the save is measured at this
        // size.
        loader->Load(&p, &ok);
        raw_loader->load(raw_path.get(), &ok);
        report(kClient, "Save 30 MB",
               compare([&](long n) { for (long i = 0; i < n; ++i) { BSTR o = out.get(); loader->Save(&o); } },
                       [&](long n) { for (long i = 0; i < n; ++i) raw_loader->save(raw_out.get()); }));
    }

    report(kClient, "Root",
           compare([&](long n) { for (long i = 0; i < n; ++i) { com_ptr<_CPropertyGroup> g; f.registry->get_Root(g.put()); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { com_ptr<IXMLDOMNode> e; f.document->get_firstChild(e.put()); } }));
    report(kClient, "group Name",
           compare([&](long n) { for (long i = 0; i < n; ++i) { Bstr v; root->get_Name(v.put()); } },
                   [&](long n) { for (long i = 0; i < n; ++i) { Bstr v; root_e->get_nodeName(v.put()); } }));
    // The raw side reads the value from the element's last child, the place where raw_create_path
    // also keeps the value text.
    report(kClient, "group Value",
           compare([&](long n) { for (long i = 0; i < n; ++i) { Bstr v; root->get_Value(v.put()); } },
                   [&](long n) {
                       for (long i = 0; i < n; ++i) {
                           com_ptr<IXMLDOMNode> last; Variant v;
                           root_e->get_lastChild(last.put()); last->get_nodeValue(v.put());
                       }
                   }));

    for (const LookupCase& l : kLookups) {
        Bstr path(l.path);
        // The library's call passes the same VARIANT_TRUE as the creation rows below. Nothing is
        // added here because these paths exist in the fixture.
        report(kClient, l.name,
               compare([&](long n) { for (long i = 0; i < n; ++i) { com_ptr<_CPropertyGroup> g; root->get_SubPropGroup(path.get(), VARIANT_TRUE, g.put()); } },
                       [&](long n) { for (long i = 0; i < n; ++i) { com_ptr<IXMLDOMNode> e; root_e->selectSingleNode(path.get(), e.put()); } }));
    }

    Variant first = string_variant(L"n");
    // Each side changes its own document, the library the registry's and the raw code the DOM's.
    // The removal has to be in the same round as the creation: without it, the second round would
    // find the path in place and time a lookup.
    for (const CreationCase& c : kCreations) {
        Bstr path(c.path);
        report(kClient, c.name,
               compare([&](long n) {
                           for (long i = 0; i < n; ++i) {
                               com_ptr<_CPropertyGroup> g;
                               // The new group is still held in g when its removal runs, and is
                               // released only at the end of the round.
                               root->get_SubPropGroup(path.get(), VARIANT_TRUE, g.put());
                               root->RemovePropertyGroup(first.get());
                           }
                       },
                       [&](long n) {
                           for (long i = 0; i < n; ++i) {
                               raw_create_path(document.get(), root_e.get(), c.segments);
                               raw_remove_child(root_e.get(), L"n");
                           }
                       }));
    }

    Bstr added(L"added"), value(L"v");
    Variant added_index = string_variant(L"added");
    // The added property's view is let go before the removal, as a script's statement lets it go.
    report(kClient, "AddProperty + RemoveProperty (vs setAttribute + removeAttribute)",
           compare([&](long n) {
                       for (long i = 0; i < n; ++i) {
                           { com_ptr<_CProperty> p; root->AddProperty(added.get(), value.get(), p.put()); }
                           root->RemoveProperty(added_index.get());
                       }
                   },
                   [&](long n) {
                       for (long i = 0; i < n; ++i) {
                           // setAttribute takes a variant, built from the string in each round, so
                           // the raw side's time includes making it. The temporary lives until the
                           // statement ends, which is long enough for the call.
                           root_e->setAttribute(added.get(), Variant::of_bstr(value.get()).get());
                           root_e->removeAttribute(added.get());
                       }
                   }));
}

}  // namespace bench
