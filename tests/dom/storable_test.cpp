// Whatever the library accepts loads back: text with a character that no XML document can hold,
// and names that would break the document's namespaces, are refused by every member that stores
// them, with a description and the document unchanged; what is accepted reads back as written.

#include "tests/editing/fixture.h"
#include "tests/support/refusals.h"

#include <functional>

namespace orvane {
namespace {

using namespace orvane::testing;

// A text of the given characters, which may include NUL.
Bstr text_of(std::initializer_list<wchar_t> characters) {
    const std::wstring text(characters);
    return Bstr(std::wstring_view(text.data(), text.size()));
}

Outcome unstorable(int position, const wchar_t* code) {
    return Outcome::of(E_INVALIDARG, L"The text cannot be stored: its character " + std::to_wstring(position) +
                                         L" is U+" + code + L", which an XML document cannot hold");
}

Outcome call_through(const std::function<HRESULT()>& call) { return through_interface(call); }

// Every member that stores a text, with `text` as the text it stores.
const struct {
    const char* what;
    std::function<HRESULT(Loaded&, BSTR)> store;
} kTextStores[] = {
    {"AddProperty", [](Loaded& doc, BSTR text) {
         com_ptr<_CProperty> added;
         return slots(doc.root)->AddProperty(Bstr(L"new").get(), text, added.put());
     }},
    {"AddPropertyGroup", [](Loaded& doc, BSTR text) {
         com_ptr<_CPropertyGroup> added;
         return slots(doc.root)->AddPropertyGroup(Bstr(L"new").get(), text, added.put());
     }},
    {"group Value", [](Loaded& doc, BSTR text) { return slots(doc.root)->put_Value(text); }},
    {"property Value", [](Loaded& doc, BSTR text) {
         com_ptr<_CProperty> property;
         Variant name = Variant::of_string(L"a");
         EXPECT_EQ(static_cast<_CProperties*>(doc.root->Properties().get())->get_Item(name.get(), property.put()),
                   S_OK);
         return property->put_Value(text);
     }},
    {"getNamedProp default", [](Loaded& doc, BSTR text) {
         Bstr answer;
         return slots(doc.root)->getNamedProp(Bstr(L"new").get(), text, answer.put());
     }},
};

TEST(StoredText, ACharacterNoDocumentCanHoldIsRefusedByEveryMember) {
    const struct {
        const char* what;
        Bstr text;
        Outcome expected;
    } texts[] = {
        {"escape", text_of({L'a', 0x1B, L'b'}), unstorable(2, L"001B")},
        {"NUL", text_of({L'a', L'b', 0, L'c'}), unstorable(3, L"0000")},
        {"first C0 control", text_of({0x01}), unstorable(1, L"0001")},
        {"last C0 control", text_of({L'x', 0x1F}), unstorable(2, L"001F")},
        {"U+FFFE", text_of({0xFFFE}), unstorable(1, L"FFFE")},
        {"U+FFFF", text_of({L'a', 0xFFFF}), unstorable(2, L"FFFF")},
        {"high surrogate alone", text_of({0xD800, L'a'}), unstorable(1, L"D800")},
        {"high surrogate at the end", text_of({L'a', 0xDBFF}), unstorable(2, L"DBFF")},
        {"low surrogate alone", text_of({L'a', 0xDC00}), unstorable(2, L"DC00")},
        {"two high surrogates", text_of({0xD800, 0xD800, 0xDC00}), unstorable(1, L"D800")},
    };
    for (const auto& store : kTextStores) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(store.what) + ", " + t.what);
            Loaded doc = load(L"<r a='1'><g/>v</r>");
            const std::wstring before = saved(doc);
            expect_outcome(call_through([&] { return store.store(doc, t.text.get()); }), t.expected);
            EXPECT_EQ(saved(doc), before);
        }
    }
}

TEST(StoredText, EveryOtherCharacterIsStoredAndReadsBack) {
    const Bstr texts[] = {
        text_of({L'a', L'\t', L'b', L'\n', L'c', L'\r', L'd'}),
        text_of({0xD83D, 0xDE00}),  // a character beyond the basic plane, as its surrogate pair
        text_of({0x7F, 0x85, 0xFFFD, 0xE000}),
        text_of({L'<', L'&', L'"', L'\'', L'>'}),
    };
    for (const auto& store : kTextStores) {
        for (const Bstr& text : texts) {
            SCOPED_TRACE(store.what);
            Loaded doc = load(L"<r a='1'><g/>v</r>");
            ASSERT_EQ(call_through([&] { return store.store(doc, text.get()); }).status, S_OK);
            EXPECT_EQ(reloaded(doc.registry), saved(doc)) << "the saved document reads back otherwise";
        }
    }
}

// Three prefixes: p and q bound to one namespace, s to another; the group g has p:x.
constexpr wchar_t kNamespaces[] = L"<r xmlns:p='urn:x' xmlns:q='urn:x' xmlns:s='urn:s' a='1'><g p:x='1'>gv</g>v</r>";

Outcome add_property_to_g(Loaded& doc, const wchar_t* name) {
    com_ptr<CPropertyGroup> g = doc.root->SubPropGroup(Bstr(L"g").get(), false);
    return call_through([&] {
        com_ptr<_CProperty> added;
        return slots(g)->AddProperty(Bstr(name).get(), Bstr(L"v").get(), added.put());
    });
}

TEST(StoredNames, PropertyNamesThatWouldBreakTheNamespacesAreRefused) {
    expect_refusals<const wchar_t*>(
        Document{kNamespaces},
        {
            {"a declaration of a prefix bound where it goes", L"xmlns:s",
             bad_name(L"attribute", L"xmlns:s", L"the prefix \"s\" stands for urn:s here already")},
            {"a declaration of the prefix xml", L"xmlns:xml",
             bad_name(L"attribute", L"xmlns:xml", L"the prefix xml cannot be declared")},
            {"an undeclared prefix", L"app:x",
             bad_name(L"attribute", L"app:x", L"the prefix \"app\" is not declared")},
            // The platform's DOM finds p:x under the name q:x; the name finds only what is written so,
            // and the element cannot take a second attribute of that namespace and local name.
            {"another prefix of the namespace of p:x", L"q:x",
             bad_name(L"attribute", L"q:x", L"the element has \"p:x\" in the same namespace")},
        },
        [](Loaded& doc, const wchar_t* name) { return add_property_to_g(doc, name); });
}

// The adapter itself refuses a second attribute of one namespace and local name, whatever the
// platform's DOM finds by name.
TEST(StoredNames, TheAdapterRefusesASecondAttributeOfOneNamespaceAndLocalName) {
    Loaded doc = load(kNamespaces);
    const dom::Element g = doc.root->SubPropGroup(Bstr(L"g").get(), false)->node().try_as<IXMLDOMElement>();
    const std::wstring before = saved(doc);
    expect_outcome(call_through([&] {
                       return guarded(IID_NULL, [&] { dom::set_attribute(g, Bstr(L"q:x").get(), Bstr(L"2").get()); });
                   }),
                   bad_name(L"attribute", L"q:x", L"the element has \"p:x\" in the same namespace"));
    EXPECT_EQ(saved(doc), before);
}

// A prefixed name finds only the attribute written with it, where the platform's DOM also finds an
// attribute of the same namespace under another prefix: Item and RemoveProperty find nothing,
// getNamedProp's default cannot be stored beside it, and the attribute written so is found.
TEST(StoredNames, APrefixFindsOnlyTheAttributesWrittenWithIt) {
    Loaded doc = load(kNamespaces);
    com_ptr<CPropertyGroup> g = doc.root->SubPropGroup(Bstr(L"g").get(), false);
    const std::wstring before = saved(doc);
    EXPECT_FALSE(g->Properties()->Item(Variant::of_string(L"q:x").get()));
    com_ptr<CProperty> written = g->Properties()->Item(Variant::of_string(L"p:x").get());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Value(), L"1");
    expect_outcome(call_through([&] {
                       return slots(g)->RemoveProperty(Variant::of_string(L"q:x").get());
                   }),
                   numbered(ErrorNumber::ObjectNotSet));
    expect_outcome(call_through([&] {
                       Bstr value;
                       return slots(g)->getNamedProp(Bstr(L"q:x").get(), Bstr(L"d").get(), value.put());
                   }),
                   bad_name(L"attribute", L"q:x", L"the element has \"p:x\" in the same namespace"));
    EXPECT_EQ(saved(doc), before);
}

TEST(StoredNames, GroupNamesWithAnUndeclaredOrReservedPrefixAreRefused) {
    const struct {
        const char* what;
        std::function<HRESULT(Loaded&)> call;
        Outcome expected;
    } cases[] = {
        {"AddPropertyGroup, undeclared prefix",
         [](Loaded& doc) {
             com_ptr<_CPropertyGroup> added;
             return slots(doc.root)->AddPropertyGroup(Bstr(L"app:Window").get(), nullptr, added.put());
         },
         bad_name(L"element", L"app:Window", L"the prefix \"app\" is not declared")},
        {"AddPropertyGroup, prefix xmlns",
         [](Loaded& doc) {
             com_ptr<_CPropertyGroup> added;
             return slots(doc.root)->AddPropertyGroup(Bstr(L"xmlns:w").get(), nullptr, added.put());
         },
         bad_name(L"element", L"xmlns:w", L"the prefix xmlns only declares namespaces")},
        {"path creation, undeclared prefix",
         [](Loaded& doc) {
             com_ptr<_CPropertyGroup> found;
             return slots(doc.root)->get_SubPropGroup(Bstr(L"app:Window").get(), VARIANT_TRUE, found.put());
         },
         bad_name(L"element", L"app:Window", L"the prefix \"app\" is not declared")},
        // The declaration is answered, not stored again.
        {"getNamedProp of the default namespace declaration",
         [](Loaded& doc) {
             Bstr answer;
             const HRESULT hr =
                 slots(doc.root)->getNamedProp(Bstr(L"xmlns").get(), Bstr(L"urn:other").get(), answer.put());
             EXPECT_EQ(answer.view(), L"urn:d");
             return hr;
         },
         succeeded()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(L"<r xmlns='urn:d' xmlns:p='urn:x'>v</r>");
        const std::wstring before = saved(doc);
        expect_outcome(call_through([&] { return c.call(doc); }), c.expected);
        EXPECT_EQ(saved(doc), before);
    }
}

// Names with a declared prefix (in scope from an ancestor, too) are stored and read back.
TEST(StoredNames, DeclaredPrefixesAreAcceptedAndReadBack) {
    Loaded doc = load(kNamespaces);
    for (const wchar_t* name : {L"s:x", L"p:y", L"xml:lang", L"x"}) {
        EXPECT_EQ(add_property_to_g(doc, name).status, S_OK) << narrow(name);
    }
    com_ptr<CPropertyGroup> g = doc.root->SubPropGroup(Bstr(L"g").get(), false);
    ASSERT_TRUE(g->AddPropertyGroup(Bstr(L"p:inner").get(), Bstr(L"iv").get()));
    ASSERT_TRUE(doc.root->SubPropGroup(Bstr(L"s:made").get(), true));
    EXPECT_EQ(saved(doc), L"<r xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" xmlns:s=\"urn:s\" a=\"1\">"
                          L"<g p:x=\"1\" s:x=\"v\" p:y=\"v\" xml:lang=\"v\" x=\"v\"><p:inner>iv</p:inner>gv</g>"
                          L"<s:made></s:made>v</r>");
    // Read back the same (the empty value text node of the new group is not kept by a load).
    EXPECT_EQ(reloaded(doc.registry),
              L"<r xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" xmlns:s=\"urn:s\" a=\"1\">"
              L"<g p:x=\"1\" s:x=\"v\" p:y=\"v\" xml:lang=\"v\" x=\"v\"><p:inner>iv</p:inner>gv</g>"
              L"<s:made/>v</r>");
}

// A declaration added since the load is in scope below its element as a loaded one is: a new
// property and a new group two levels down may use its prefix, and read back in its namespace.
TEST(StoredNames, APrefixDeclaredOnAnAncestorSinceTheLoadIsInScopeBelowIt) {
    Loaded doc = load(L"<r><g><h/>gv</g>v</r>");
    ASSERT_TRUE(doc.root->AddProperty(Bstr(L"xmlns:t").get(), Bstr(L"urn:t").get()));
    com_ptr<CPropertyGroup> h = doc.root->SubPropGroup(Bstr(L"g/h").get(), false);
    ASSERT_TRUE(h);
    expect_outcome(call_through([&] {
                       com_ptr<_CProperty> added;
                       return slots(h)->AddProperty(Bstr(L"t:k").get(), Bstr(L"v").get(), added.put());
                   }),
                   succeeded());
    expect_outcome(call_through([&] {
                       com_ptr<_CPropertyGroup> added;
                       return slots(h)->AddPropertyGroup(Bstr(L"t:inner").get(), Bstr(L"iv").get(), added.put());
                   }),
                   succeeded());
    EXPECT_EQ(reloaded(doc.registry), L"<r xmlns:t=\"urn:t\"><g><h t:k=\"v\"><t:inner>iv</t:inner></h>gv</g>v</r>");
}

// A namespace declaration is a property that the names of the document depend on: it is handed
// out and read like any other, but not changed or removed. The platform's DOM fails to hand out
// the default namespace declaration at its position; the adapter stands in for it.
TEST(StoredNames, NamespaceDeclarationsAreNeitherChangedNorRemoved) {
    const struct {
        const wchar_t* xml;
        const wchar_t* name;
        const wchar_t* value;
    } declarations[] = {
        {L"<r a='1' xmlns:p='urn:x'><p:g/>v</r>", L"xmlns:p", L"urn:x"},
        {L"<r a='1' xmlns='urn:d'><g/>v</r>", L"xmlns", L"urn:d"},
    };
    for (const auto& d : declarations) {
        SCOPED_TRACE(narrow(d.name));
        Loaded doc = load(d.xml);
        const std::wstring before = saved(doc);
        const Outcome refusal = Outcome::of(E_FAIL, L"\"" + std::wstring(d.name) +
                                                        L"\" is a namespace declaration, which the names in the "
                                                        L"document depend on: it cannot be changed or removed");
        com_ptr<CProperty> declaration = doc.root->Properties()->Item(long_variant(1).get());
        ASSERT_TRUE(declaration);
        EXPECT_EQ(declaration->Name(), d.name);
        EXPECT_EQ(declaration->Value(), d.value);
        expect_outcome(
            call_through([&] { return static_cast<_CProperty*>(declaration.get())->put_Value(Bstr(L"urn:y").get()); }),
            refusal);
        expect_outcome(call_through([&] { return slots(doc.root)->RemoveProperty(long_variant(1).get()); }), refusal);
        EXPECT_EQ(saved(doc), before);
    }
}

// The platform's parser reads no name longer than 50000 bytes in UTF-8, prefix and colon included:
// every member that stores a name refuses a longer one, and one of that length reads back.
TEST(StoredNames, NamesLongerThanTheParserReadsAreRefused) {
    const struct {
        const char* what;
        const wchar_t* kind;
        std::function<HRESULT(Loaded&, BSTR)> store;
    } stores[] = {
        {"AddProperty", L"attribute",
         [](Loaded& doc, BSTR name) {
             com_ptr<_CProperty> added;
             return slots(doc.root)->AddProperty(name, Bstr(L"v").get(), added.put());
         }},
        {"getNamedProp", L"attribute",
         [](Loaded& doc, BSTR name) {
             Bstr answer;
             return slots(doc.root)->getNamedProp(name, Bstr(L"v").get(), answer.put());
         }},
        {"AddPropertyGroup", L"element",
         [](Loaded& doc, BSTR name) {
             com_ptr<_CPropertyGroup> added;
             return slots(doc.root)->AddPropertyGroup(name, Bstr(L"v").get(), added.put());
         }},
        {"path creation", L"element",
         [](Loaded& doc, BSTR name) {
             com_ptr<_CPropertyGroup> found;
             return slots(doc.root)->get_SubPropGroup(name, VARIANT_TRUE, found.put());
         }},
    };
    const std::wstring two_byte(25000, 0xE9), three_byte(16666, 0x4E00);
    const std::wstring too_long[] = {std::wstring(50001, L'a'), two_byte + L"a", three_byte + L"aaa",
                                     L"p:" + std::wstring(49999, L'l')};
    const std::wstring longest[] = {std::wstring(50000, L'a'), two_byte, three_byte + L"aa",
                                    L"p:" + std::wstring(49998, L'l')};
    for (const auto& store : stores) {
        for (const std::wstring& name : too_long) {
            SCOPED_TRACE(std::string(store.what) + ", " + std::to_string(name.size()) + " characters");
            Loaded doc = load(L"<r xmlns:p='urn:x' a='1'>v</r>");
            const std::wstring before = saved(doc);
            expect_outcome(call_through([&] { return store.store(doc, Bstr(name).get()); }),
                           bad_name(store.kind, name, L"it is longer than 50000 bytes in UTF-8"));
            EXPECT_EQ(saved(doc), before);
        }
        for (const std::wstring& name : longest) {
            SCOPED_TRACE(std::string(store.what) + ", " + std::to_string(name.size()) + " characters, accepted");
            Loaded doc = load(L"<r xmlns:p='urn:x' a='1'>v</r>");
            ASSERT_EQ(call_through([&] { return store.store(doc, Bstr(name).get()); }).status, S_OK);
            EXPECT_NE(reloaded(doc.registry), L"<unreadable>");
        }
    }
}


// The platform's parser reads the top element and 256 levels of groups below it: path creation,
// AddPropertyGroup and AddPropertyGroupObj refuse a group deeper than that, with the document
// unchanged, and the deepest groups they accept read back.
TEST(StoredGroups, GroupsDeeperThanTheParserReadsAreRefused) {
    const auto path_of = [](int levels) {
        std::wstring path = L"g";
        for (int level = 1; level < levels; ++level) path += L"/g";
        return path;
    };
    const auto group_at = [&](Loaded& doc, int levels) {
        com_ptr<_CPropertyGroup> group;
        EXPECT_EQ(slots(doc.root)->get_SubPropGroup(Bstr(path_of(levels)).get(), VARIANT_TRUE, group.put()), S_OK);
        return group;
    };
    const auto copy_into = [](const com_ptr<_CPropertyGroup>& target, com_ptr<_CPropertyGroup> source) {
        _CPropertyGroup* argument = source.get();
        return target->AddPropertyGroupObj(&argument);
    };
    // The copies: "one" holds one level of groups, "two" two.
    const wchar_t* xml = L"<r><one a='1'>v</one><two><inner/></two></r>";
    const auto copy = [&](Loaded& doc, const wchar_t* name) {
        return com_ptr<_CPropertyGroup>(doc.root->SubPropGroup(Bstr(name).get(), false).get());
    };
    const struct {
        const char* what;
        std::function<HRESULT(Loaded&)> add;
    } refused[] = {
        {"path creation 257 levels down", [&](Loaded& doc) {
             com_ptr<_CPropertyGroup> found;
             return slots(doc.root)->get_SubPropGroup(Bstr(path_of(257)).get(), VARIANT_TRUE, found.put());
         }},
        {"AddPropertyGroup at level 257", [&](Loaded& doc) {
             com_ptr<_CPropertyGroup> added;
             return group_at(doc, 256)->AddPropertyGroup(Bstr(L"g").get(), Bstr(L"").get(), added.put());
         }},
        {"AddPropertyGroupObj of one level at level 257", [&](Loaded& doc) {
             return copy_into(group_at(doc, 256), copy(doc, L"one"));
         }},
        {"AddPropertyGroupObj of two levels at level 256", [&](Loaded& doc) {
             return copy_into(group_at(doc, 255), copy(doc, L"two"));
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(xml);
        group_at(doc, 256);
        const std::wstring before = saved(doc);
        expect_outcome(call_through([&] { return c.add(doc); }),
                       Outcome::of(E_FAIL, L"The group cannot be added here: it would put groups more than 256 levels "
                                           L"below the top group, and a saved document that deep does not load"));
        EXPECT_EQ(saved(doc), before);
    }

    Loaded doc = load(xml);
    ASSERT_EQ(copy_into(group_at(doc, 255), copy(doc, L"one")), S_OK);
    ASSERT_EQ(copy_into(group_at(doc, 254), copy(doc, L"two")), S_OK);
    const std::wstring saved_text = saved(doc);
    EXPECT_EQ(reloaded(doc.registry), saved_text);
    EXPECT_NE(saved_text.find(L"<one a=\"1\">v</one>"), std::wstring::npos);
}

}  // namespace
}  // namespace orvane
