// The walkers, driven through IVariantWalker, and NewEnum end to end through the adapter.

#include "collections/walkers.h"
#include "fixture.h"
#include "tests/support/late_binding.h"

#include <climits>

namespace orvane {
namespace {

using namespace orvane::testing;

// A walker over a collection, not connected to an adapter: its steps are what is tested.
template <typename W, typename Collection>
com_ptr<IVariantWalker> walker_over(const com_ptr<Collection>& collection) {
    return make<W>(collection);
}

std::wstring name_of_element(const VARIANT& v) {
    if (V_VT(&v) == VT_BSTR) return std::wstring(Bstr::view_of(V_BSTR(&v)));
    if (V_VT(&v) != VT_DISPATCH) return L"?";
    com_ptr<IDispatch> object(V_DISPATCH(&v));
    if (auto property = object.try_as<_CProperty>()) return std::wstring(name_of(property.get()).view());
    if (auto group = object.try_as<_CPropertyGroup>()) return std::wstring(name_of(group.get()).view());
    return L"?";
}

// Runs More `count` times and spells out the answers: a name for each element handed out, "-"
// for false, "E6" (and so on) for an error number, each followed by a space. An answer of false
// must leave v untouched.
std::wstring steps(const com_ptr<IVariantWalker>& walker, int count) {
    std::wstring spelled;
    for (int i = 0; i < count; ++i) {
        Variant v = string_variant(L"untouched");
        VARIANT_BOOL more = VARIANT_TRUE;
        HRESULT hr = walker->More(v.raw(), &more);
        if (FAILED(hr)) {
            spelled += is_dom_error(hr) ? L"DOM" : L"E" + std::to_wstring(HRESULT_CODE(hr));
            if (name_of_element(v.get()) != L"untouched") spelled += L"(v changed)";
        } else if (more == VARIANT_TRUE) {
            spelled += name_of_element(v.get());
        } else {
            spelled += more == VARIANT_FALSE && name_of_element(v.get()) == L"untouched" ? L"-" : L"(bad false)";
        }
        spelled += L' ';
    }
    return spelled;
}

HRESULT skip(const com_ptr<IVariantWalker>& walker, LONG c) { return walker->Skip(&c); }

com_ptr<IVariantWalker> property_walker(const Loaded& doc) {
    return walker_over<CPropertyWalker>(doc.root->Properties());
}

com_ptr<IVariantWalker> group_walker(const Loaded& doc) {
    return walker_over<CPropGrpWalker>(doc.root->PropertyGroups());
}

TEST(Walker, HandsOutEachElementThenKeepsAnsweringFalse) {
    Loaded doc = load(L"<Root a='1' b='2' c='3'><x/><y/>v</Root>");
    EXPECT_EQ(steps(property_walker(doc), 5), L"a b c - - ");
    EXPECT_EQ(steps(group_walker(doc), 4), L"x y - - ") << "the value text node is never handed out";
    Loaded empty = load(L"<Root>v</Root>");
    EXPECT_EQ(steps(property_walker(empty), 2), L"- - ");
    EXPECT_EQ(steps(group_walker(empty), 2), L"- - ");
}

TEST(Walker, ResetAndSkipMoveThePosition) {
    Loaded doc = load(L"<Root a='1' b='2' c='3'/>");
    com_ptr<IVariantWalker> walker = property_walker(doc);
    EXPECT_EQ(steps(walker, 4), L"a b c - ");
    EXPECT_EQ(walker->Reset(), S_OK);
    EXPECT_EQ(steps(walker, 1), L"a ");
    EXPECT_EQ(skip(walker, 1), S_OK);
    EXPECT_EQ(steps(walker, 1), L"c ");
    EXPECT_EQ(walker->Reset(), S_OK);
    EXPECT_EQ(skip(walker, 0), S_OK);
    EXPECT_EQ(steps(walker, 1), L"a ");
    EXPECT_EQ(skip(walker, 5), S_OK);
    EXPECT_EQ(steps(walker, 1), L"- ");
    EXPECT_EQ(skip(walker, -6), S_OK);
    EXPECT_EQ(steps(walker, 1), L"b ") << "Skip goes back as well, and More had counted past the end";
}

// Late bound, the in-out parameters take a variable (a reference), a value of the declared type
// or one that converts to it; a reference that points nowhere is a type mismatch.
TEST(Walker, LateBoundStepsTakeVariablesAndValues) {
    Loaded doc = load(L"<Root a='1' b='2' c='3' d='4'/>");
    com_ptr<IVariantWalker> walker = property_walker(doc);
    IDispatch* late = walker.get();
    Variant element;
    client::Outcome more = client::invoke(late, L"More", DISPATCH_METHOD, {reference_to(element)});
    ASSERT_TRUE(more.ok());
    EXPECT_EQ(V_BOOL(&more.result.get()), VARIANT_TRUE);
    EXPECT_EQ(name_of_element(element.get()), L"a") << "the variable receives the element";
    more = client::invoke(late, L"More", DISPATCH_METHOD, {string_variant(L"a value")});
    ASSERT_TRUE(more.ok());
    EXPECT_EQ(V_BOOL(&more.result.get()), VARIANT_TRUE) << "the element goes to a temporary";

    LONG count = 0;
    Variant count_reference;
    V_VT(count_reference.raw()) = VT_BYREF | VT_I4;
    V_I4REF(count_reference.raw()) = &count;
    Variant dangling;
    V_VT(dangling.raw()) = VT_BYREF | VT_I4;
    V_I4REF(dangling.raw()) = nullptr;
    const struct {
        const char* what;
        Variant count;
        HRESULT status;
    } skips[] = {
        {"a reference to a long", count_reference, S_OK},
        {"a long", long_variant(0), S_OK},
        {"a text that converts", string_variant(L"1"), S_OK},
        {"a text that does not", string_variant(L"one"), DISP_E_TYPEMISMATCH},
        {"a reference that points nowhere", dangling, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : skips) {
        EXPECT_EQ(client::invoke(late, L"Skip", DISPATCH_METHOD, {c.count}).status, c.status) << c.what;
    }
    EXPECT_EQ(steps(walker, 2), L"d - ") << "Skip moved one past c";
}

TEST(Walker, NegativePositionCountsAsTheEnd) {
    Loaded doc = load(L"<Root a='1' b='2'><x/></Root>");
    struct Case {
        com_ptr<IVariantWalker> walker;
        const wchar_t* first;
    };
    for (const Case& c : {Case{property_walker(doc), L"a "}, Case{group_walker(doc), L"x "}}) {
        const com_ptr<IVariantWalker>& walker = c.walker;
        EXPECT_EQ(skip(walker, -3), S_OK);
        EXPECT_EQ(steps(walker, 3), L"- - - ");
        EXPECT_EQ(steps(walker, 1), c.first) << "More counts on until the position is back at 0";
        walker->Reset();
        EXPECT_EQ(skip(walker, LONG_MIN), S_OK);
        EXPECT_EQ(steps(walker, 1), L"- ");
        walker->Reset();
    }
}

TEST(Walker, PositionThatWouldPassTheLargestIntegerIsAnOverflow) {
    Loaded doc = load(L"<Root a='1' b='2'/>");
    com_ptr<IVariantWalker> walker = property_walker(doc);
    ASSERT_EQ(skip(walker, LONG_MAX - 1), S_OK);
    EXPECT_EQ(steps(walker, 1), L"- ") << "the last position that can still be counted past";
    Outcome more = through_interface([&] {
        Variant v;
        VARIANT_BOOL answer;
        return walker->More(v.raw(), &answer);
    });
    EXPECT_EQ(more.status, hresult_of(ErrorNumber::Overflow));
    EXPECT_EQ(more.description, L"Overflow");
    EXPECT_EQ(steps(walker, 2), L"E6 E6 ");
    Outcome skipped = through_interface([&] { return skip(walker, 1); });
    EXPECT_EQ(skipped.status, hresult_of(ErrorNumber::Overflow));
    EXPECT_EQ(skipped.description, L"Overflow");
    // Neither error moved the position: it is LONG_MAX, so going back by LONG_MAX reaches 0.
    EXPECT_EQ(skip(walker, -LONG_MAX), S_OK);
    EXPECT_EQ(steps(walker, 1), L"a ");
}

TEST(Walker, SkipThatWouldOverflowLeavesThePosition) {
    Loaded doc = load(L"<Root a='1' b='2'/>");
    com_ptr<IVariantWalker> walker = property_walker(doc);
    EXPECT_EQ(steps(walker, 1), L"a ");
    EXPECT_EQ(skip(walker, LONG_MAX), hresult_of(ErrorNumber::Overflow));
    EXPECT_EQ(steps(walker, 1), L"b ");
    EXPECT_EQ(skip(walker, LONG_MIN), S_OK);
    EXPECT_EQ(skip(walker, -1000), hresult_of(ErrorNumber::Overflow)) << "below the smallest integer too";
}

TEST(Walker, ChildThatIsNoElementStopsTheGroupWalkerWhereItIs) {
    const wchar_t* documents[] = {
        L"<Root><a/><!--c--><b/></Root>",
        L"<Root><a/><?pi d?><b/></Root>",
        L"<Root><a/><![CDATA[c]]><b/></Root>",
        L"<Root><a/>text<b/></Root>",
    };
    for (const wchar_t* xml : documents) {
        SCOPED_TRACE(narrow(xml));
        Loaded doc = load(xml);
        com_ptr<IVariantWalker> walker = group_walker(doc);
        EXPECT_EQ(steps(walker, 3), L"a E13 E13 ") << "a failing More leaves the position where it is";
        EXPECT_EQ(skip(walker, 1), S_OK);
        EXPECT_EQ(steps(walker, 2), L"b - ");
        dom::Node refused = dom::item(dom::child_nodes(doc.root->node()), 1);
        EXPECT_FALSE(dom::first_child(refused)) << "the refused child was given no value text node";
    }
}

TEST(Walker, StepsReadTheLiveDocument) {
    Loaded doc = load(L"<Root a='1' b='2' c='3'><x/><y/><z/></Root>");
    // Removing the element just handed out passes over the one that followed it.
    com_ptr<IVariantWalker> properties = property_walker(doc);
    EXPECT_EQ(steps(properties, 1), L"a ");
    remove_attribute(doc.root, L"a");
    EXPECT_EQ(steps(properties, 2), L"c - ");
    com_ptr<IVariantWalker> groups = group_walker(doc);
    EXPECT_EQ(steps(groups, 1), L"x ");
    doc.root->RemovePropertyGroup(string_variant(L"x").get());
    EXPECT_EQ(steps(groups, 1), L"z ");
    // An element added where the walker has not been yet is handed out; one added after the end
    // was reached is not, until Reset.
    doc.root->AddPropertyGroup(Bstr(L"w").get(), nullptr);
    EXPECT_EQ(steps(groups, 2), L"w - ");
    doc.root->AddPropertyGroup(Bstr(L"v").get(), nullptr);
    EXPECT_EQ(steps(groups, 1), L"- ");
    groups->Reset();
    EXPECT_EQ(steps(groups, 5), L"y z w v - ");
}

// What stands at a position of the element's live list or map at this moment, spelled as steps()
// spells it: the name of a sub-group or property, "-" past the end and at the value text node.
std::wstring standing_at(const com_ptr<CPropertyGroup>& group, bool properties, long position) {
    if (properties) {
        const dom::Node attribute = dom::item(dom::attributes(group->node()), position);
        return attribute ? std::wstring(dom::node_name(attribute).view()) + L" " : L"- ";
    }
    const dom::Node child = dom::item(dom::child_nodes(group->node()), position);
    if (!child || (dom::node_type(child) != NODE_ELEMENT && !dom::next_sibling(child))) return L"- ";
    return std::wstring(dom::node_name(child).view()) + L" ";
}

std::wstring many(const wchar_t* kind, int count) {
    std::wstring xml;
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        xml += kind[0] == L'a' ? L" a" + n + L"='v'" : L"<g" + n + L">x</g" + n + L">";
    }
    return xml;
}

// A walker keeps a cursor that lets a step reach the next element without counting from the
// first; whatever is edited between two steps, every step still hands out what stands at its
// position at that moment. Positions past 128 are where the property walker reads a snapshot.
TEST(Walker, EveryStepHandsOutWhatStandsAtThePositionWhateverWasEditedBefore) {
    // Each edit is given the document, whether properties are walked, and the name last handed out.
    using Edit = void (*)(Loaded&, bool properties, const std::wstring& last);
    const struct {
        const char* what;
        Edit edit;
    } edits[] = {
        {"nothing", [](Loaded&, bool, const std::wstring&) {}},
        {"the element just handed out removed", [](Loaded& doc, bool properties, const std::wstring& last) {
             if (properties) doc.root->RemoveProperty(string_variant(last.c_str()).get());
             else doc.root->RemovePropertyGroup(string_variant(last.c_str()).get());
         }},
        {"the first element removed", [](Loaded& doc, bool properties, const std::wstring&) {
             if (properties) doc.root->RemoveProperty(long_variant(0).get());
             else doc.root->RemovePropertyGroup(long_variant(0).get());
         }},
        {"an element added", [](Loaded& doc, bool properties, const std::wstring& last) {
             if (properties) doc.root->AddProperty(Bstr(L"added" + last).get(), nullptr);
             else doc.root->AddPropertyGroup(Bstr(L"added" + last).get(), nullptr);
         }},
        {"the group copied into itself",
         [](Loaded& doc, bool, const std::wstring&) { doc.root->AddPropertyGroupObj(doc.root.get()); }},
        {"a path created", [](Loaded& doc, bool, const std::wstring& last) {
             doc.root->SubPropGroup(Bstr(L"made" + last + L"/deeper").get(), true);
         }},
        {"a sub-group edited inside", [](Loaded& doc, bool, const std::wstring& last) {
             doc.root->PropertyGroups()->at(1)->AddPropertyGroup(Bstr(L"inner" + last).get(), nullptr);
             doc.root->PropertyGroups()->at(2)->AddProperty(Bstr(L"inner" + last).get(), nullptr);
         }},
        {"the registry loaded anew", [](Loaded& doc, bool, const std::wstring&) {
             doc.registry->LoadXML(Bstr(L"<Other a0='1'><g0/>v</Other>").get());
         }},
        {"another document edited", [](Loaded&, bool, const std::wstring&) {
             load(L"<R><x/>v</R>").root->RemovePropertyGroup(long_variant(0).get());
         }},
    };
    const std::wstring xml = L"<Root" + many(L"a", 134) + L">" + many(L"g", 134) + L"v</Root>";
    for (bool properties : {false, true}) {
        for (const auto& e : edits) {
            for (long from : {3L, 130L}) {
                SCOPED_TRACE(std::string(properties ? "properties, " : "groups, ") + e.what + ", from " +
                             std::to_string(from));
                Loaded doc = load(xml.c_str());
                com_ptr<CPropertyGroup> group = doc.root;
                com_ptr<IVariantWalker> walker = properties ? property_walker(doc) : group_walker(doc);
                ASSERT_EQ(skip(walker, from), S_OK);
                std::wstring last = steps(walker, 1);
                ASSERT_EQ(last, standing_at(group, properties, from));
                for (long next = from + 1; next < from + 4; ++next) {
                    if (last != L"- ") e.edit(doc, properties, last.substr(0, last.size() - 1));
                    const std::wstring expected = standing_at(group, properties, next);
                    last = steps(walker, 1);
                    ASSERT_EQ(last, expected) << "at position " << next;
                }
                // Moving the position by hand, back and forth, and to the start (by 0: Reset).
                long position = from + 4;
                for (LONG by : {-3L, 2L, 0L}) {
                    if (by) ASSERT_EQ(skip(walker, by), S_OK); else walker->Reset();
                    position = by ? position + by : 0;
                    for (int i = 0; i < 2; ++i, ++position) {
                        EXPECT_EQ(steps(walker, 1), standing_at(group, properties, position))
                            << "at position " << position;
                    }
                }
            }
        }
    }
}

// A long walk that removes every property it is handed, letting go of each view first, reads a
// snapshot; the removals, which free what they remove while nothing holds a property, must leave
// the snapshot alone, and it must not be read once they have changed the element.
TEST(Walker, ALongPropertyWalkThatRemovesWhatItIsHandedPassesOverEveryOther) {
    Loaded doc = load((L"<Root" + many(L"a", 200) + L"/>").c_str());
    com_ptr<IVariantWalker> walker = property_walker(doc);
    ASSERT_EQ(skip(walker, 128), S_OK);
    std::wstring removed;
    for (;;) {
        std::wstring step = steps(walker, 1);
        if (step == L"- ") break;
        removed += step;
        doc.root->RemoveProperty(string_variant(step.substr(0, step.size() - 1).c_str()).get());
    }
    std::wstring expected;
    for (int i = 128; i < 200; i += 2) expected += L"a" + std::to_wstring(i) + L" ";
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(doc.root->Properties()->Count(), 200 - 36);
    walker = nullptr;
    EXPECT_FALSE(dom::attributes_held()) << "the walk's snapshot outlived it";
}

// The DllCanUnloadNow of the adapter's module: S_OK once none of its objects is alive.
HRESULT adapter_module_idle() {
    HMODULE adapter = GetModuleHandleW(L"VariantEnum.dll");
    if (!adapter) return E_FAIL;
    auto can_unload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(adapter, "DllCanUnloadNow")));
    return can_unload ? can_unload() : E_FAIL;
}

TEST(NewEnum, EnumeratesThroughTheAdapterAndFreesEverything) {
    {
        com_ptr<IEnumVARIANT> properties, groups;
        {
            Loaded doc = load(L"<Root a='1' b='2'><x/></Root>");
            properties = doc.root->Properties()->NewEnum();
            groups = doc.root->PropertyGroups()->NewEnum();
        }
        // The enumerators outlive their group and registry.
        VARIANT items[3];
        ULONG fetched = 99;
        EXPECT_EQ(properties->Next(3, items, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 2u);
        EXPECT_EQ(name_of_element(items[0]), L"a");
        EXPECT_EQ(name_of_element(items[1]), L"b");
        for (ULONG i = 0; i < fetched; ++i) VariantClear(&items[i]);
        EXPECT_EQ(groups->Next(1, items, nullptr), S_OK);
        EXPECT_EQ(name_of_element(items[0]), L"x");
        VariantClear(&items[0]);
        EXPECT_EQ(groups->Next(1, items, nullptr), S_FALSE);
        EXPECT_EQ(adapter_module_idle(), S_FALSE);
    }
    EXPECT_EQ(module::can_unload_now(), S_OK) << "walkers, collections or views left alive";
    EXPECT_EQ(adapter_module_idle(), S_OK) << "an adapter left alive";
}

TEST(NewEnum, EveryCallGivesAnIndependentEnumerator) {
    Loaded doc = load(L"<Root a='1' b='2'/>");
    com_ptr<CProperties> properties = doc.root->Properties();
    com_ptr<IEnumVARIANT> first = properties->NewEnum();
    com_ptr<IEnumVARIANT> second = properties->NewEnum();
    EXPECT_NE(first.get(), second.get());
    VARIANT item;
    ASSERT_EQ(first->Next(1, &item, nullptr), S_OK);
    VariantClear(&item);
    ASSERT_EQ(second->Next(1, &item, nullptr), S_OK);
    EXPECT_EQ(name_of_element(item), L"a");
    VariantClear(&item);
}

// A clone walks on from where its original stands, over the same live collection, on its own.
TEST(NewEnum, ACloneWalksOnFromTheSamePosition) {
    Loaded doc = load(L"<Root><a/><b/><c/></Root>");
    com_ptr<IEnumVARIANT> groups = doc.root->PropertyGroups()->NewEnum();
    VARIANT item;
    ASSERT_EQ(groups->Next(1, &item, nullptr), S_OK);
    VariantClear(&item);
    com_ptr<IEnumVARIANT> twin;
    ASSERT_EQ(groups->Clone(twin.put()), S_OK);
    groups = nullptr;
    doc.root->AddPropertyGroup(Bstr(L"d").get(), nullptr);
    std::wstring names;
    while (twin->Next(1, &item, nullptr) == S_OK) {
        names += name_of_element(item) + L" ";
        VariantClear(&item);
    }
    EXPECT_EQ(names, L"b c d ") << "the twin reads the live collection";
    EXPECT_EQ(twin->Skip(1), S_FALSE);
}

TEST(NewEnum, WalkerErrorsReachTheEnumeratorsClient) {
    Loaded doc = load(L"<Root><!--c--><a/></Root>");
    com_ptr<IVariantWalker> walker = group_walker(doc);
    Outcome direct = through_interface([&] {
        Variant v;
        VARIANT_BOOL more;
        return walker->More(v.raw(), &more);
    });
    ASSERT_EQ(direct.status, hresult_of(ErrorNumber::TypeMismatch));
    com_ptr<IEnumVARIANT> groups = doc.root->PropertyGroups()->NewEnum();
    VARIANT items[2] = {};
    ULONG fetched = 99;
    Outcome next = through_interface([&] { return groups->Next(2, items, &fetched); });
    EXPECT_EQ(next.status, direct.status);
    EXPECT_EQ(next.description, direct.description);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(groups->Skip(1), S_OK);
    EXPECT_EQ(groups->Next(2, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(name_of_element(items[0]), L"a");
    VariantClear(&items[0]);

    // The overflow of the position, raised by More and by Skip.
    com_ptr<IEnumVARIANT> properties = doc.root->Properties()->NewEnum();
    ASSERT_EQ(properties->Skip(LONG_MAX), S_FALSE) << "past the end of no properties";
    Outcome more = through_interface([&] { return properties->Next(1, items, nullptr); });
    EXPECT_EQ(more.status, hresult_of(ErrorNumber::Overflow));
    EXPECT_EQ(more.description, L"Overflow");
    Outcome skipped = through_interface([&] { return properties->Skip(1); });
    EXPECT_EQ(skipped.status, hresult_of(ErrorNumber::Overflow));
    EXPECT_EQ(skipped.description, L"Overflow");
}

}  // namespace
}  // namespace orvane
