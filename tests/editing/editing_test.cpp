// The editing members of a group, called through the interface slots as a compiled client calls
// them: where each puts or takes nodes (read back from the saved document and through the object
// model), the errors raised before any change, and views onto nodes that left the document.

#include "fixture.h"

#include <vector>

namespace orvane {
namespace {

using namespace orvane::testing;

// Puts the new view in a local pointer and hands it to the caller only if `added` is given. The
// copy is made whatever the status was, so a caller that reads `added` after a refusal sees what
// the slot left in its out parameter. The local reference goes when the lambda returns, so with
// `added` left out no view outlives the call; the removal tests that count on no view being alive
// need this.
Outcome add_property(const com_ptr<CPropertyGroup>& group, BSTR name, BSTR value,
                     com_ptr<_CProperty>* added = nullptr) {
    return through_interface([&] {
        com_ptr<_CProperty> property;
        HRESULT hr = slots(group)->AddProperty(name, value, property.put());
        if (added) *added = property;
        return hr;
    });
}

Outcome add_group(const com_ptr<CPropertyGroup>& group, BSTR name, BSTR value,
                  com_ptr<_CPropertyGroup>* added = nullptr) {
    // Works as add_property does: the status goes back through through_interface, and the new
    // group's view reaches the caller only when asked for.
    return through_interface([&] {
        com_ptr<_CPropertyGroup> created;
        HRESULT hr = slots(group)->AddPropertyGroup(name, value, created.put());
        if (added) *added = created;
        return hr;
    });
}

// The index goes in as the raw variant, so its type arrives unconverted: whether a number is a
// position and a string a name is left to the member under test.
Outcome remove_property(const com_ptr<CPropertyGroup>& group, const Variant& index) {
    return through_interface([&] { return slots(group)->RemoveProperty(index.get()); });
}

Outcome remove_group(const com_ptr<CPropertyGroup>& group, const Variant& index) {
    return through_interface([&] { return slots(group)->RemovePropertyGroup(index.get()); });
}

// Passes the address of a local copy of the pointer, as the slot takes its group by reference. A
// null source therefore arrives as a valid address holding null, which is the case of a caller's
// variable with no group in it.
Outcome copy_group(const com_ptr<CPropertyGroup>& target, _CPropertyGroup* source) {
    return through_interface([&] {
        _CPropertyGroup* argument = source;
        HRESULT hr = slots(target)->AddPropertyGroupObj(&argument);
        EXPECT_EQ(argument, source) << "the caller's reference was replaced";
        return hr;
    });
}

Outcome named_prop(const com_ptr<CPropertyGroup>& group, BSTR name, BSTR fallback, Bstr* value = nullptr) {
    return through_interface([&] {
        Bstr result;
        HRESULT hr = slots(group)->getNamedProp(name, fallback, result.put());
        // Copied on failure too, so that a test can tell a failing call that answers nothing from
        // one that leaves a value behind.
        if (value) *value = result;
        return hr;
    });
}

// The false asks for a lookup only: a path that selects nothing is not created. The path is a
// selection from the group, so "." gives the group itself and "s/t" a group two levels down.
com_ptr<CPropertyGroup> sub(const com_ptr<CPropertyGroup>& group, const wchar_t* path) {
    return group->SubPropGroup(Bstr(path).get(), false);
}

// A name in a table of refusals; null stands for a null string.
Bstr name_or_null(const wchar_t* name) { return name ? Bstr(name) : Bstr(); }

TEST(AddProperty, AddsAnAttributeWhoseViewWritesThrough) {
    Loaded doc = load(L"<g a='1'><s/>gv</g>");
    com_ptr<_CProperty> b, c;
    expect_outcome(add_property(doc.root, Bstr(L"b").get(), Bstr(L"2").get(), &b), succeeded());
    expect_outcome(add_property(doc.root, Bstr(L"c").get(), nullptr, &c), succeeded());  // value left out
    Bstr value;
    // The value left out went in as a null string; it must read back as an empty value, with the
    // attribute present, and not as a missing property.
    ASSERT_EQ(c->get_Value(value.put()), S_OK);
    EXPECT_EQ(value, L"");
    EXPECT_EQ(saved(doc), L"<g a=\"1\" b=\"2\" c=\"\"><s/>gv</g>");

    // Written through the view that AddProperty returned, with no new lookup, so the change shows
    // in the saved document only if that view is bound to the stored attribute.
    ASSERT_EQ(c->put_Value(Bstr(L"3").get()), S_OK);
    EXPECT_EQ(saved(doc), L"<g a=\"1\" b=\"2\" c=\"3\"><s/>gv</g>");
    EXPECT_EQ(doc.root->Properties()->Count(), 3);
}

TEST(AddProperty, RefusesBeforeAnyChange) {
    // Whether a name is taken depends on the attribute being there, not on its value: e='' is a
    // duplicate just as a='1' is. A null and an empty string are the same name and get the same
    // error, and a name that is not taken must still be a well-formed attribute name.
    expect_refusals<const wchar_t*>(Document{L"<g a='1' e=''>gv</g>"},
                    {
                        {"empty name", L"", numbered(ErrorNumber::SubscriptOutOfRange)},
                        {"null name", nullptr, numbered(ErrorNumber::SubscriptOutOfRange)},
                        {"attribute present with a value", L"a", numbered(ErrorNumber::DuplicateKey)},
                        {"attribute present with an empty value", L"e", numbered(ErrorNumber::DuplicateKey)},
                        {"name with a space", L"a b", bad_name(L"attribute", L"a b")},
                        {"name with markup", L"x<y", bad_name(L"attribute", L"x<y")},
                        {"name of digits", L"0", bad_name(L"attribute", L"0")},
                        {"two prefixes", L"p:q:r", bad_name(L"attribute", L"p:q:r")},
                    },
                    [](Loaded& doc, const wchar_t* name) {
                        // The value "new" differs from those of both a and e, so overwriting
                        // either one would alter the document.
                        return add_property(doc.root, name_or_null(name).get(), Bstr(L"new").get());
                    });
}

TEST(RemoveProperty, SelectsByPositionOrNameThroughTheCollection) {
    // The variant below only points at this one, so this one must outlive it and the table that
    // copies it. Being declared first, it is destroyed last.
    Variant two = long_variant(2);
    Variant variable;  // a script's variable arrives as a reference to a variant
    // The reference is built by hand: the type says "pointer to a variant" and the pointer leads
    // to the position 2. The member has to follow it to reach the number, which selects c, the
    // third attribute.
    V_VT(variable.raw()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(variable.raw()) = two.raw();
    const struct {
        const char* what;
        Variant index;
        const wchar_t* left;
    } cases[] = {
        {"32-bit position", long_variant(1), L"<g a=\"1\" c=\"3\">gv</g>"},
        {"16-bit position", short_variant(0), L"<g b=\"2\" c=\"3\">gv</g>"},
        {"name", Variant::of_string(L"c"), L"<g a=\"1\" b=\"2\">gv</g>"},
        {"variable holding a position", variable, L"<g a=\"1\" b=\"2\">gv</g>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each index, since a removal shifts the positions behind it: with a, b
        // and c present, 1 is b, but once a is gone 1 would be c.
        Loaded doc = load(L"<g a='1' b='2' c='3'>gv</g>");
        expect_outcome(remove_property(doc.root, c.index), succeeded());
        EXPECT_EQ(saved(doc), c.left);
    }
}

TEST(RemoveProperty, RefusesBeforeAnyChange) {
    // Two errors are told apart. An index of a type that is neither a string nor an integer is out
    // of range, even 1.0, which as a position would be b. An index of a usable type that selects
    // nothing is an object not set: with two attributes the valid positions are 0 and 1, so 2 is
    // the first one past the end.
    expect_refusals<Variant>(Document{L"<g a='1' b='2'>gv</g>"}, {
        {"Empty", Variant(), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"Null", null_variant(), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"whole floating-point number", double_variant(1.0), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"name of no attribute", Variant::of_string(L"z"), numbered(ErrorNumber::ObjectNotSet)},
        {"name with a prefix declared nowhere", Variant::of_string(L"q:z"), numbered(ErrorNumber::ObjectNotSet)},
        {"digits are a name, not a position", Variant::of_string(L"0"), numbered(ErrorNumber::ObjectNotSet)},
        {"position after the last", long_variant(2), numbered(ErrorNumber::ObjectNotSet)},
        {"negative position", long_variant(-1), numbered(ErrorNumber::ObjectNotSet)},
    }, [](Loaded& doc, const Variant& index) { return remove_property(doc.root, index); });
}

TEST(RemoveProperty, AViewOfTheRemovedPropertyWorksOnTheDetachedAttribute) {
    Loaded doc = load(L"<g a='1' b='2'>gv</g>");
    // Both the collection and the view of b are taken before the removal, because what is tested
    // is how objects already handed out behave after it.
    com_ptr<CProperties> properties = doc.root->Properties();
    com_ptr<CProperty> b = properties->Item(Variant::of_string(L"b").get());
    expect_outcome(remove_property(doc.root, Variant::of_string(L"b")), succeeded());

    EXPECT_EQ(properties->Count(), 1);  // an earlier collection sees the removal
    EXPECT_FALSE(properties->Item(Variant::of_string(L"b").get()));
    EXPECT_EQ(b->Name(), L"b");
    EXPECT_EQ(b->Value(), L"2");
    // The detached attribute can still be written; the saved text below shows that the write does
    // not bring it back into the document.
    b->Value(Bstr(L"changed").get());
    EXPECT_EQ(b->Value(), L"changed");
    EXPECT_EQ(saved(doc), L"<g a=\"1\">gv</g>");
}

// A removal frees the removed attribute when no view of any property is alive, and keeps it for
// the views otherwise: views of removed and of remaining properties work after either kind, and
// once every view is gone removals free again.
TEST(RemoveProperty, RemovalsThatFreeAndRemovalsThatKeepLeaveEveryViewWorking) {
    Loaded doc = load(L"<g a='1' b='2' c='3' d='4' e='5'>gv</g>");
    // The removals below take one of two courses depending on this state, so the test first makes
    // sure that no hold is left over from earlier.
    ASSERT_FALSE(dom::attributes_held());
    expect_outcome(remove_property(doc.root, Variant::of_string(L"a")), succeeded());  // frees
    {
        com_ptr<CProperty> c = doc.root->Properties()->Item(Variant::of_string(L"c").get());
        // With a gone, the attributes are b, c, d and e at positions 0 to 3, so position 2 is d.
        // One view is found by name and one by position, to cover both ways of getting a hold.
        com_ptr<CProperty> d = doc.root->Properties()->Item(long_variant(2).get());
        EXPECT_TRUE(dom::attributes_held());
        // No view of b itself exists; the views of c and d are enough to make the removal keep it.
        // This leaves c, d and e, and after c goes by name, position 0 is d.
        expect_outcome(remove_property(doc.root, long_variant(0)), succeeded());  // b, kept
        expect_outcome(remove_property(doc.root, Variant::of_string(L"c")), succeeded());
        expect_outcome(remove_property(doc.root, long_variant(0)), succeeded());  // d by position
        // Both attributes have left the document by now, so these reads and the write work on
        // nodes that only the views still reach.
        EXPECT_EQ(c->Name(), L"c");
        EXPECT_EQ(c->Value(), L"3");
        EXPECT_EQ(d->Value(), L"4");
        d->Value(Bstr(L"changed").get());
        EXPECT_EQ(d->Value(), L"changed");
        EXPECT_EQ(saved(doc), L"<g e=\"5\">gv</g>");
    }
    // The block above ended the lives of c and d, the last views. If a hold stayed counted, every
    // later removal would keep its attribute instead of freeing it.
    EXPECT_FALSE(dom::attributes_held()) << "a view's hold outlived it";
    // Reuses the name of a removed attribute: the new c must be a fresh one with its own value. It
    // is added after e, and once e is removed it stands at position 0.
    expect_outcome(add_property(doc.root, Bstr(L"c").get(), Bstr(L"again").get()), succeeded());
    expect_outcome(remove_property(doc.root, Variant::of_string(L"e")), succeeded());  // frees
    EXPECT_EQ(doc.root->Properties()->Item(long_variant(0).get())->Value(), L"again");
    EXPECT_EQ(saved(doc), L"<g c=\"again\">gv</g>");
}

// The bytes that the heaps of the process hold in use at this moment.
long long heap_bytes_in_use() {
    // The first call only asks for the number of heaps. The eight spare places leave room for
    // heaps created before the second call, whose result then cuts the list down to the handles
    // really filled in.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    long long used = 0;
    for (HANDLE heap : heaps) {
        // The lock keeps other threads from changing the heap during the walk, which HeapWalk
        // needs to give consistent entries. A heap that cannot be locked is left out of the sum.
        if (!HeapLock(heap)) continue;
        // The entry must start out zeroed: a null data pointer tells HeapWalk to begin at the
        // first element, and each call then continues from the entry that the last one filled in.
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry)) {
            // Only allocated blocks count; free blocks, uncommitted ranges and region headers are
            // walked over. The list of heaps is itself such a block, but it is alive in every
            // measurement and so drops out of a difference between two.
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return used;
}

// A removed attribute that nothing holds is freed: many rounds of adding a property and removing
// it, with no view alive in between, leave the heaps as they were (a removal that kept its node
// would keep about 128 bytes each, 248 on 64-bit, until the document goes).
TEST(RemoveProperty, ARemovedAttributeThatNothingHoldsIsFreed) {
    Loaded doc = load(L"<g>gv</g>");
    // The strings are made once, outside the rounds, so that the rounds measure what the library
    // and the DOM allocate and not the test's own arguments. The name also serves as the value.
    const Bstr name(L"a");
    const Variant index = Variant::of_string(L"a");
    // Returns nothing because the ASSERT macros leave the enclosing function with a plain return.
    const auto add_and_remove = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            com_ptr<_CProperty> added;
            ASSERT_EQ(slots(doc.root)->AddProperty(name.get(), name.get(), added.put()), S_OK);
            // The view must go before the removal. While it lives it holds the attribute, and the
            // removal would take the keeping course instead of the freeing one that is measured
            // here.
            added = nullptr;
            ASSERT_EQ(slots(doc.root)->RemoveProperty(index.get()), S_OK);
        }
    };
    add_and_remove(500);  // the platform's caches fill first
    constexpr int kRounds = 5000;
    const long long before = heap_bytes_in_use();
    add_and_remove(kRounds);
    const long long grown = heap_bytes_in_use() - before;
    // The limit is 16 bytes a round, 80,000 in all, which leaves room for unrelated growth.
    // Keeping even 128 bytes a round would come to 640,000, so the two outcomes lie far apart.
    EXPECT_LT(grown, kRounds * 16) << "the heaps grew by " << grown << " bytes in " << kRounds << " rounds";
}

TEST(AddPropertyGroup, InsertsTheNewGroupLastBeforeTheValueText) {
    Loaded doc = load(L"<g><old>ov</old>gv</g>");
    com_ptr<_CPropertyGroup> created;
    expect_outcome(add_group(doc.root, Bstr(L"new").get(), Bstr(L"nv").get(), &created), succeeded());
    expect_outcome(add_group(doc.root, Bstr(L"empty").get(), nullptr), succeeded());  // value left out
    // The group without a value is saved as a start and an end tag rather than as <empty/>,
    // because it holds an empty value text node.
    EXPECT_EQ(saved(doc), L"<g><old>ov</old><new>nv</new><empty></empty>gv</g>");

    Bstr value;
    ASSERT_EQ(created->get_Value(value.put()), S_OK);
    EXPECT_EQ(value, L"nv");
    // The root's value is the text of its last child, so it stays "gv" only if the new groups went
    // in before that text and not after it.
    EXPECT_EQ(doc.root->Value(), L"gv");
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
    // The value text is a child node as well, but the count covers the three groups alone: old,
    // new and empty, in document order.
    EXPECT_EQ(groups->Count(), 3);
    EXPECT_EQ(groups->Item(long_variant(1).get())->Name(), L"new");
    EXPECT_EQ(groups->Item(long_variant(2).get())->Name(), L"empty");

    // The new element holds its value text node and nothing else.
    dom::NodeList children = dom::child_nodes(sub(doc.root, L"new")->node());
    ASSERT_EQ(dom::length(children), 1);
    EXPECT_EQ(dom::node_type(dom::item(children, 0)), NODE_TEXT);
}

TEST(AddPropertyGroup, GoesBeforeAnEmptyValueTextThatBindingAppended) {
    Loaded doc = load(L"<g><a/></g>");  // binding the root appended an empty text after <a/>
    expect_outcome(add_group(doc.root, Bstr(L"n").get(), Bstr(L"nv").get()), succeeded());
    dom::Node element = doc.root->node();
    EXPECT_EQ(dom::node_type(dom::last_child(element)), NODE_TEXT);
    EXPECT_EQ(dom::node_value(dom::last_child(element)), L"");
    // The three children are a, n and the empty text. The saved form cannot show the empty text,
    // so its place after n is checked on the nodes.
    EXPECT_EQ(dom::length(dom::child_nodes(element)), 3);
    EXPECT_EQ(saved(doc), L"<g><a/><n>nv</n></g>");
}

TEST(AddPropertyGroup, RefusesBeforeAnyChange) {
    // The name is first tried as a selection from the group, and whatever it finds makes it a
    // duplicate, even where it could never name an element, as "@x", "a/b" and "." show. Only a
    // name that selects nothing is judged as an element name: "@y" fails there, and so does "x[",
    // which is reported as a bad name and not as a pattern error. An empty name has an error of
    // its own, different from the one AddProperty gives.
    expect_refusals<const wchar_t*>(Document{L"<g x='1'><a><b>bv</b>av</a>gv</g>"},
                    {
                        {"empty name", L"", numbered(ErrorNumber::InvalidProcedureCall)},
                        {"null name", nullptr, numbered(ErrorNumber::InvalidProcedureCall)},
                        {"existing sub-group", L"a", numbered(ErrorNumber::DuplicateKey)},
                        {"existing attribute", L"@x", numbered(ErrorNumber::DuplicateKey)},
                        {"existing grandchild", L"a/b", numbered(ErrorNumber::DuplicateKey)},
                        {"the group itself", L".", numbered(ErrorNumber::DuplicateKey)},
                        {"name with a space", L"a b", bad_name(L"element", L"a b")},
                        {"invalid pattern", L"x[", bad_name(L"element", L"x[")},
                        {"name of digits", L"1", bad_name(L"element", L"1")},
                        {"prefix without a name", L"p:", bad_name(L"element", L"p:")},
                        {"missing attribute", L"@y", bad_name(L"element", L"@y")},
                        {"lone surrogate", L"a\xD800" L"b", bad_name(L"element", L"a\xD800" L"b")},
                    },
                    [](Loaded& doc, const wchar_t* name) {
                        return add_group(doc.root, name_or_null(name).get(), Bstr(L"v").get());
                    });
}

TEST(AddPropertyGroup, NamesThatAreXmlNamesSaveAndReadBack) {
    // A prefix must be declared where the name is used for the name to read back.
    const wchar_t* names[] = {L"\u00e9l\u00e8ve", L"\u4e2d\u6587", L"_a-b.c9", L"p:x", L"\U00010000x"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(narrow(name));
        Loaded doc = load(L"<g xmlns:p='urn:p'>gv</g>");
        // The group and the property get the same name in the same element. The two kinds do not
        // clash: the sub-group added first does not make the attribute name a duplicate.
        expect_outcome(add_group(doc.root, Bstr(name).get(), Bstr(L"v").get()), succeeded());
        expect_outcome(add_property(doc.root, Bstr(name).get(), Bstr(L"1").get()), succeeded());
        const std::wstring expected =
            L"<g xmlns:p=\"urn:p\" " + std::wstring(name) + L"=\"1\"><" + name + L">v</" + name + L">gv</g>";
        EXPECT_EQ(saved(doc), expected);
        EXPECT_EQ(reloaded(doc.registry), expected);
    }
}

TEST(RemovePropertyGroup, SelectsThroughTheCollection) {
    const struct {
        const char* what;
        Variant index;
        const wchar_t* left;
    } cases[] = {
        {"32-bit position", long_variant(1), L"<g><a><c>cv</c>av</a><a>a2</a>gv</g>"},
        {"16-bit position", short_variant(0), L"<g><b x=\"1\">bv</b><a>a2</a>gv</g>"},
        {"name finds the first", Variant::of_string(L"a"), L"<g><b x=\"1\">bv</b><a>a2</a>gv</g>"},
        {"pattern, its index counted from 0", Variant::of_string(L"a[1]"),
         L"<g><a><c>cv</c>av</a><b x=\"1\">bv</b>gv</g>"},
        {"pattern on an attribute", Variant::of_string(L"*[@x='1']"), L"<g><a><c>cv</c>av</a><a>a2</a>gv</g>"},
    };
    // The children are a, b, a and the value text. Position 1 is thus b, the name "a" takes the
    // first a, and "a[1]", counted from 0, takes the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(L"<g><a><c>cv</c>av</a><b x='1'>bv</b><a>a2</a>gv</g>");
        expect_outcome(remove_group(doc.root, c.index), succeeded());
        EXPECT_EQ(saved(doc), c.left);
        EXPECT_EQ(doc.root->PropertyGroups()->Count(), 2);
    }
}

TEST(RemovePropertyGroup, RefusesBeforeAnyChange) {
    // The value text has a position of its own here: the groups are at 0 to 2 and the text is at
    // 3, which is out of range as a group, while 4 selects nothing and is an object not set. A
    // pattern may also select what cannot be removed: an attribute or a text is a type mismatch,
    // and a grandchild is a group but not a child of this one, so the error is the DOM's.
    expect_refusals<Variant>(Document{L"<g><a><c>cv</c>av</a><b x='1'>bv</b><a>a2</a>gv</g>"}, {
        {"position of the value text", long_variant(3), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"Empty", Variant(), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"Null", null_variant(), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"floating-point position", double_variant(0.0), numbered(ErrorNumber::SubscriptOutOfRange)},
        {"name of no sub-group", Variant::of_string(L"z"), numbered(ErrorNumber::ObjectNotSet)},
        {"position after the last", long_variant(4), numbered(ErrorNumber::ObjectNotSet)},
        {"attribute", Variant::of_string(L"b/@x"), numbered(ErrorNumber::TypeMismatch)},
        {"text", Variant::of_string(L"text()"), numbered(ErrorNumber::TypeMismatch)},
        {"grandchild", Variant::of_string(L"a/c"), dom_error()},
        {"invalid pattern", Variant::of_string(L"a["), dom_error()},
    }, [](Loaded& doc, const Variant& index) { return remove_group(doc.root, index); });
}

TEST(RemovePropertyGroup, AViewOfTheRemovedGroupWorksOnTheDetachedElement) {
    Loaded doc = load(L"<g><a k='1'><c>cv</c>av</a><b>bv</b>gv</g>");
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
    com_ptr<CPropertyGroup> a = sub(doc.root, L"a");
    expect_outcome(remove_group(doc.root, Variant::of_string(L"a")), succeeded());
    EXPECT_EQ(groups->Count(), 1);
    EXPECT_EQ(groups->Item(long_variant(0).get())->Name(), L"b");

    EXPECT_EQ(a->Name(), L"a");
    EXPECT_EQ(a->Value(), L"av");
    a->Value(Bstr(L"changed").get());
    // The detached element takes every kind of edit. It starts with c alone, gains n and loses c,
    // which leaves the one group counted below; its value stays the last child throughout, so
    // "changed" survives the insertion of n.
    expect_outcome(add_group(a, Bstr(L"n").get(), Bstr(L"nv").get()), succeeded());
    expect_outcome(add_property(a, Bstr(L"z").get(), Bstr(L"2").get()), succeeded());
    expect_outcome(remove_group(a, Variant::of_string(L"c")), succeeded());
    EXPECT_EQ(a->Value(), L"changed");
    EXPECT_EQ(a->PropertyGroups()->Count(), 1);
    EXPECT_EQ(sub(a, L"n")->Value(), L"nv");
    EXPECT_EQ(saved(doc), L"<g><b>bv</b>gv</g>");
}

TEST(AddPropertyGroupObj, InsertsADeepCopyLastBeforeTheValueText) {
    const struct {
        const char* what;
        const wchar_t* target;  // path from the root, "" for the root
        const wchar_t* source;
        const wchar_t* after;
    } cases[] = {
        {"a sibling", L"", L"s", L"<g a=\"1\"><s b=\"2\"><t>tv</t>sv</s><s b=\"2\"><t>tv</t>sv</s>gv</g>"},
        {"the group itself", L"", L".",
         L"<g a=\"1\"><s b=\"2\"><t>tv</t>sv</s><g a=\"1\"><s b=\"2\"><t>tv</t>sv</s>gv</g>gv</g>"},
        {"an ancestor", L"s/t", L".",
         L"<g a=\"1\"><s b=\"2\"><t><g a=\"1\"><s b=\"2\"><t>tv</t>sv</s>gv</g>tv</t>sv</s>gv</g>"},
        {"a descendant", L"s", L"s/t", L"<g a=\"1\"><s b=\"2\"><t>tv</t><t>tv</t>sv</s>gv</g>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is of the source as it stood before the insertion. For the group itself, the
        // new inner g holds s and gv but no further g; for an ancestor, the t inside the copy
        // holds only its text, while the t that received the copy holds both.
        Loaded doc = load(L"<g a='1'><s b='2'><t>tv</t>sv</s>gv</g>");
        // An empty path stands for the root itself and is not looked up; for the source, "." does
        // the same through a lookup.
        com_ptr<CPropertyGroup> target = *c.target ? sub(doc.root, c.target) : doc.root;
        com_ptr<CPropertyGroup> source = sub(doc.root, c.source);
        expect_outcome(copy_group(target, source.get()), succeeded());
        EXPECT_EQ(saved(doc), c.after);
        EXPECT_EQ(reloaded(doc.registry), c.after);
    }
}

TEST(AddPropertyGroupObj, TheCopyIsIndependentAndAddedAgainUnderTheSameName) {
    Loaded doc = load(L"<g><s b='2'>sv</s>gv</g>");
    com_ptr<CPropertyGroup> s = sub(doc.root, L"s");
    expect_outcome(copy_group(doc.root, s.get()), succeeded());
    // Unlike AddPropertyGroup, copying does not treat a name already present as a duplicate, so
    // the same source can be added any number of times.
    expect_outcome(copy_group(doc.root, s.get()), succeeded());
    com_ptr<CPropertyGroups> groups = doc.root->PropertyGroups();
    EXPECT_EQ(groups->Count(), 3);

    // The original is at 0 and the copies follow in the order they were added, so 2 is the newer
    // copy. Changing its value and its property must leave the original and the copy at 1 as they
    // were.
    com_ptr<CPropertyGroup> copy = groups->Item(long_variant(2).get());
    copy->Value(Bstr(L"cv").get());
    copy->Properties()->Item(Variant::of_string(L"b").get())->Value(Bstr(L"3").get());
    EXPECT_EQ(s->Value(), L"sv");
    EXPECT_EQ(sub(doc.root, L"s")->Value(), L"sv") << "a lookup by name finds the first in document order";
    EXPECT_EQ(saved(doc), L"<g><s b=\"2\">sv</s><s b=\"2\">sv</s><s b=\"3\">cv</s>gv</g>");
}

TEST(AddPropertyGroupObj, NoGroupIsObjectNotSetAndInsertsNothing) {
    Loaded doc = load(L"<g><s>sv</s>gv</g>");
    expect_outcome(copy_group(doc.root, nullptr), numbered(ErrorNumber::ObjectNotSet));
    EXPECT_EQ(saved(doc), L"<g><s>sv</s>gv</g>");
}

// A group of one registry copied into another: both documents stay whole, whichever registry
// goes first, and the copy goes on working in its new document.
TEST(AddPropertyGroupObj, CopiesAGroupOfAnotherRegistry) {
    for (bool source_goes_first : {true, false}) {
        SCOPED_TRACE(source_goes_first ? "source registry released first" : "target registry released first");
        Loaded source = load(L"<A x='1'><s y='2'><t>tv</t>sv</s>av</A>");
        Loaded target = load(L"<B><u>uv</u>bv</B>");
        expect_outcome(copy_group(target.root, sub(source.root, L"s").get()), succeeded());
        EXPECT_EQ(saved(source), L"<A x=\"1\"><s y=\"2\"><t>tv</t>sv</s>av</A>");

        Loaded& first = source_goes_first ? source : target;
        Loaded& second = source_goes_first ? target : source;
        // Taken before the other registry is released, so that the comparison shows whether the
        // release changed anything in the document that stays.
        const std::wstring kept = saved(second);
        // Assigning an empty Loaded drops this side's references to its root and registry while
        // the other side is still in use.
        first = Loaded{};
        EXPECT_EQ(saved(second), kept);
        EXPECT_EQ(reloaded(second.registry), kept);
        // The copy is in the target, so it can be worked on only in the round where the target is
        // the one that stays.
        if (!source_goes_first) continue;

        com_ptr<CPropertyGroup> copy = sub(target.root, L"s");
        ASSERT_TRUE(copy);
        expect_outcome(add_group(copy, Bstr(L"n").get(), Bstr(L"nv").get()), succeeded());
        expect_outcome(add_property(copy, Bstr(L"z").get(), Bstr(L"3").get()), succeeded());
        copy->Value(Bstr(L"changed").get());
        // Copies a group of the target into the copied group, so both now belong to one document.
        // Each addition goes in last before the value text, which gives t, n, u and then
        // "changed".
        expect_outcome(copy_group(copy, sub(target.root, L"u").get()), succeeded());
        const wchar_t* expected = L"<B><u>uv</u><s y=\"2\" z=\"3\"><t>tv</t><n>nv</n><u>uv</u>changed</s>bv</B>";
        EXPECT_EQ(saved(target), expected);
        EXPECT_EQ(reloaded(target.registry), expected);
    }
}

TEST(GetNamedProp, ReadsOrStoresTheDefault) {
    const struct {
        const char* what;
        const wchar_t* name;
        const wchar_t* fallback;  // null: left out
        const wchar_t* result;
        const wchar_t* after;
    } cases[] = {
        {"existing property", L"a", L"d", L"x", L"<g a=\"x\" e=\"\">gv</g>"},
        {"existing empty property", L"e", L"d", L"", L"<g a=\"x\" e=\"\">gv</g>"},
        {"missing property", L"n", L"d", L"d", L"<g a=\"x\" e=\"\" n=\"d\">gv</g>"},
        {"missing property, default left out", L"n", nullptr, L"", L"<g a=\"x\" e=\"\" n=\"\">gv</g>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(L"<g a='x' e=''>gv</g>");
        // Keeps a default left out, which is a null string, apart from an empty one; both the
        // answer and the stored value must then be empty.
        Bstr fallback = c.fallback ? Bstr(c.fallback) : Bstr();
        Bstr value;
        expect_outcome(named_prop(doc.root, Bstr(c.name).get(), fallback.get(), &value), succeeded());
        EXPECT_EQ(value, c.result);
        EXPECT_EQ(saved(doc), c.after);
        // A second call reads what the first left, whatever its default.
        expect_outcome(named_prop(doc.root, Bstr(c.name).get(), Bstr(L"other").get(), &value), succeeded());
        // For the missing property n, the first call stored "d", so the second finds it and
        // ignores "other". A default stored again, or answered without being stored, would show
        // here.
        EXPECT_EQ(value, c.result);
        EXPECT_EQ(saved(doc), c.after);
    }
}

TEST(GetNamedProp, PassesOnOnlyTheErrorsOfStoringTheDefault) {
    expect_refusals<const wchar_t*>(Document{L"<g a='x'>gv</g>"},
                    {
                        {"empty name", L"", numbered(ErrorNumber::SubscriptOutOfRange)},
                        {"null name", nullptr, numbered(ErrorNumber::SubscriptOutOfRange)},
                        // Digits are a name, never the position of the first property.
                        {"name of digits", L"0", bad_name(L"attribute", L"0")},
                        {"name with a space", L"a b", bad_name(L"attribute", L"a b")},
                    },
                    [](Loaded& doc, const wchar_t* name) {
                        // Starts with a text that no call answers, so the empty value expected
                        // below can only come from the failed call's own result, which named_prop
                        // copies over it.
                        Bstr value(L"untouched");
                        Outcome outcome = named_prop(doc.root, name_or_null(name).get(), Bstr(L"d").get(), &value);
                        EXPECT_EQ(value, L"") << "a failing call answers no value";
                        return outcome;
                    });
}

}  // namespace
}  // namespace orvane
