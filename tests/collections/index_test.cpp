// The index rule of both collections' Item, as one table of variant types and values run
// against the properties and the sub-groups of one element whose attributes and children carry
// the same names in the same order.

#include "fixture.h"

#include <climits>
#include <functional>
#include <vector>

namespace orvane {
namespace {

using namespace orvane::testing;

// x, y and z stand at positions 0, 1 and 2 both as attributes and as children, so one expected
// name serves both collections. Position 3 has no row: binding the root appends the value text
// node there, and the two collections would differ.
constexpr wchar_t kDocument[] = L"<Root x='0' y='1' z='2'><x/><y/><z/></Root>";

// NotAPosition: a string of digits is a name to the properties (which has no such attribute:
// Nothing) and a pattern to the sub-groups (where the selection language refuses a number with
// its own error: DomError).
// NullReference: a by-reference index whose reference is null is never read: E_POINTER.
enum class Expect { SubscriptOutOfRange, Nothing, Found, NotAPosition, DomError, NullReference };

// `found` is read only for Found. A by-reference `index` holds just a pointer into Referents, so a
// row must not outlive them.
struct IndexCase {
    const char* what;
    Variant index;
    Expect expect;
    const wchar_t* found = L"";
};

// The type is set before `fill` runs, so a `fill` that overwrites it must set it again. What
// `fill` stores belongs to the variant from then on.
Variant of_type(VARTYPE type, std::function<void(VARIANT&)> fill) {
    Variant v;
    V_VT(v.raw()) = type;
    fill(*v.raw());
    return v;
}

// V_BYREF is the untyped pointer that shares its place with the typed by-reference members, so one
// helper serves every type. The variant does not own `referent`, which must outlive it or be null.
Variant by_reference(VARTYPE type, void* referent) {
    Variant v;
    V_VT(v.raw()) = VT_BYREF | type;
    V_BYREF(v.raw()) = referent;
    return v;
}

// Everything that by-reference and object indexes point to; it outlives the table.
struct Referents {
    // Members are initialised in the order they stand here, and later ones read earlier ones: the
    // properties need `other`, and `inner_reference` takes the address of `position`. The object
    // must stay where it is, since a copy would still point into the first one. Property v has the
    // value y, a name in kDocument, and w has the value 1, a string of digits.
    Loaded other = load(L"<Root v='y' w='1'/>");
    com_ptr<CProperty> named_y = other.root->Properties()->Item(string_variant(L"v").get());
    com_ptr<CProperty> named_1 = other.root->Properties()->Item(string_variant(L"w").get());
    // A plain pointer without a count of its own, kept alive by `named_y`. It is a member because
    // a by-reference VT_DISPATCH needs the address of a pointer to the object.
    IDispatch* named_y_dispatch = static_cast<_CProperty*>(named_y.get());
    long position = 1;
    short short_position = 2;
    double whole = 1.0;
    Bstr name{L"z"};
    BSTR name_slot = name.get();
    Variant inner_short = of_type(VT_I2, [](VARIANT& v) { V_I2(&v) = 2; });
    Variant inner_double = of_type(VT_R8, [](VARIANT& v) { V_R8(&v) = 1.0; });
    Variant inner_empty;
    Variant inner_reference = by_reference(VT_I4, &position);
    Variant inner_null = by_reference(VT_I4, nullptr);
};

std::vector<IndexCase> index_cases(Referents& r) {
    using E = Expect;
    std::vector<IndexCase> cases;
    auto add = [&](const char* what, Variant index, Expect expect, const wchar_t* found = L"") {
        cases.push_back({what, std::move(index), expect, found});
    };
    add("32-bit integer", long_variant(1), E::Found, L"y");
    add("32-bit integer 0", long_variant(0), E::Found, L"x");
    add("16-bit integer", of_type(VT_I2, [](VARIANT& v) { V_I2(&v) = 1; }), E::Found, L"y");
    add("negative position", long_variant(-1), E::Nothing);
    add("16-bit negative position", of_type(VT_I2, [](VARIANT& v) { V_I2(&v) = -1; }), E::Nothing);
    add("position far past the end", long_variant(100), E::Nothing);
    add("smallest 32-bit integer", long_variant(LONG_MIN), E::Nothing);
    add("largest 32-bit integer", long_variant(LONG_MAX), E::Nothing);
    add("name", string_variant(L"y"), E::Found, L"y");
    // Converted to a number this would be position 1 and find y; as a VT_BSTR it stays a name or a
    // pattern.
    add("string of digits", string_variant(L"1"), E::NotAPosition);
    add("name of nothing", string_variant(L"missing"), E::Nothing);
    add("name in another case", string_variant(L"Y"), E::Nothing);

    // The refusal depends on the type and not on the value. Several rows hold something that a
    // conversion would turn into a usable position: Empty would become 0 and find x, a byte 1 or a
    // double 1.0 would find y.
    add("Empty", Variant(), E::SubscriptOutOfRange);
    add("Null", of_type(VT_NULL, [](VARIANT&) {}), E::SubscriptOutOfRange);
    add("Boolean true", of_type(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; }), E::SubscriptOutOfRange);
    add("Boolean false", of_type(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_FALSE; }), E::SubscriptOutOfRange);
    add("byte", of_type(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 1; }), E::SubscriptOutOfRange);
    add("signed byte", of_type(VT_I1, [](VARIANT& v) { V_I1(&v) = 1; }), E::SubscriptOutOfRange);
    add("unsigned 16-bit", of_type(VT_UI2, [](VARIANT& v) { V_UI2(&v) = 1; }), E::SubscriptOutOfRange);
    add("unsigned 32-bit", of_type(VT_UI4, [](VARIANT& v) { V_UI4(&v) = 1; }), E::SubscriptOutOfRange);
    // VT_INT has the same 32 bits as the accepted VT_I4, but a type tag of its own, and the tag
    // decides.
    add("INT", of_type(VT_INT, [](VARIANT& v) { V_INT(&v) = 1; }), E::SubscriptOutOfRange);
    add("UINT", of_type(VT_UINT, [](VARIANT& v) { V_UINT(&v) = 1; }), E::SubscriptOutOfRange);
    add("64-bit integer", of_type(VT_I8, [](VARIANT& v) { V_I8(&v) = 1; }), E::SubscriptOutOfRange);
    add("single, whole", of_type(VT_R4, [](VARIANT& v) { V_R4(&v) = 1.0f; }), E::SubscriptOutOfRange);
    add("double, whole", of_type(VT_R8, [](VARIANT& v) { V_R8(&v) = 1.0; }), E::SubscriptOutOfRange);
    add("double 0", of_type(VT_R8, [](VARIANT& v) { V_R8(&v) = 0.0; }), E::SubscriptOutOfRange);
    add("double, fraction", of_type(VT_R8, [](VARIANT& v) { V_R8(&v) = 1.5; }), E::SubscriptOutOfRange);
    // A currency counts ten-thousandths, so 10000 is 1.0000, again a whole 1.
    add("currency", of_type(VT_CY, [](VARIANT& v) { V_CY(&v).int64 = 10000; }), E::SubscriptOutOfRange);
    add("date", of_type(VT_DATE, [](VARIANT& v) { V_DATE(&v) = 1.0; }), E::SubscriptOutOfRange);
    // Assigning the zeroed decimal also clears the type that of_type has set. Without setting it
    // again the variant would be Empty, and this row would repeat that one.
    add("decimal", of_type(VT_DECIMAL, [](VARIANT& v) {
            V_DECIMAL(&v) = DECIMAL{};
            V_VT(&v) = VT_DECIMAL;  // the decimal overlays the type field
            V_DECIMAL(&v).Lo32 = 1;
        }), E::SubscriptOutOfRange);
    add("error value (an omitted argument)", of_type(VT_ERROR, [](VARIANT& v) { V_ERROR(&v) = DISP_E_PARAMNOTFOUND; }),
        E::SubscriptOutOfRange);
    add("array", of_type(VT_ARRAY | VT_VARIANT,
                         [](VARIANT& v) { V_ARRAY(&v) = SafeArrayCreateVector(VT_VARIANT, 0, 1); }),
        E::SubscriptOutOfRange);
    add("null object", Variant::of_object(nullptr), E::SubscriptOutOfRange);

    // Objects count as their default value, when they have one that is no object.
    add("property object is its Value", Variant::of_object(r.named_y_dispatch), E::Found, L"y");
    add("property object with a value of digits", Variant::of_object(static_cast<_CProperty*>(r.named_1.get())),
        E::NotAPosition);
    add("group object (its default is an object)",
        Variant::of_object(static_cast<_CPropertyGroup*>(r.other.root.get())), E::SubscriptOutOfRange);
    add("collection object (its default needs an argument)",
        Variant::of_object(static_cast<_CProperties*>(r.other.root->Properties().get())), E::SubscriptOutOfRange);
    // The pointer is in fact an IDispatch whose value y would be found; it is refused because the
    // type says VT_UNKNOWN. The variant gives up one reference when it is cleared, hence the
    // AddRef.
    add("object without IDispatch", of_type(VT_UNKNOWN, [&](VARIANT& v) {
            V_UNKNOWN(&v) = r.named_y_dispatch;
            r.named_y_dispatch->AddRef();
        }), E::SubscriptOutOfRange);

    // By-reference variants are read through.
    add("by reference: 32-bit integer", by_reference(VT_I4, &r.position), E::Found, L"y");
    add("by reference: 16-bit integer", by_reference(VT_I2, &r.short_position), E::Found, L"z");
    add("by reference: string", by_reference(VT_BSTR, &r.name_slot), E::Found, L"z");
    add("by reference: double", by_reference(VT_R8, &r.whole), E::SubscriptOutOfRange);
    add("by reference: object", by_reference(VT_DISPATCH, &r.named_y_dispatch), E::Found, L"y");
    add("by reference: variant holding a 16-bit integer", by_reference(VT_VARIANT, r.inner_short.raw()), E::Found,
        L"z");
    add("by reference: variant holding a double", by_reference(VT_VARIANT, r.inner_double.raw()),
        E::SubscriptOutOfRange);
    add("by reference: variant holding Empty", by_reference(VT_VARIANT, r.inner_empty.raw()), E::SubscriptOutOfRange);
    // Two references are followed: from the index to `inner_reference`, then to `position`, which
    // is 1.
    add("by reference: variant holding a reference", by_reference(VT_VARIANT, r.inner_reference.raw()), E::Found,
        L"y");
    // The list mixes accepted types with refused ones such as VT_R8. A null reference gives
    // E_POINTER for both, so it is noticed before the type is judged.
    for (const VARTYPE type : std::initializer_list<VARTYPE>{VT_I4, VT_I2, VT_BSTR, VT_VARIANT, VT_DISPATCH, VT_UNKNOWN,
                                                            VT_R8, VT_ARRAY | VT_VARIANT}) {
        add("by reference, null", by_reference(type, nullptr), E::NullReference);
    }
    add("by reference: variant holding a null reference", by_reference(VT_VARIANT, r.inner_null.raw()),
        E::NullReference);
    return cases;
}

// Item through the interface slot of either collection.
HRESULT item(_CProperties* collection, const VARIANT& index, Bstr& found) {
    com_ptr<_CProperty> property;
    HRESULT hr = collection->get_Item(index, property.put());
    // Without a match `found` keeps what the caller put in, which is how run_table tells Nothing
    // from a name.
    if (property) found = name_of(property.get());
    return hr;
}

HRESULT item(_CPropertyGroups* collection, const VARIANT& index, Bstr& found) {
    com_ptr<_CPropertyGroup> group;
    HRESULT hr = collection->get_Item(index, group.put());
    if (group) found = name_of(group.get());
    return hr;
}

template <typename Collection>
void run_table(const com_ptr<Collection>& bound, const com_ptr<Collection>& unbound, Expect digits) {
    // Declared before the loop so that it is destroyed after the rows, which point into it.
    Referents referents;
    for (IndexCase& c : index_cases(referents)) {
        SCOPED_TRACE(c.what);
        const VARTYPE type_before = c.index.type();
        Bstr found(L"<none>");
        Outcome outcome = through_interface([&] { return item(bound.get(), c.index.get(), found); });
        EXPECT_EQ(c.index.type(), type_before) << "the caller's index was changed";
        // Only a string of digits is answered differently by the two collections: Nothing from the
        // properties, DomError from the sub-groups.
        const Expect expect = c.expect == Expect::NotAPosition ? digits : c.expect;
        switch (expect) {
            case Expect::Found:
                EXPECT_EQ(outcome.status, S_OK);
                EXPECT_EQ(found, c.found);
                break;
            case Expect::Nothing:
                EXPECT_EQ(outcome.status, S_OK);
                EXPECT_EQ(found, L"<none>") << "a lookup that matches nothing answers a null reference";
                break;
            case Expect::SubscriptOutOfRange:
                EXPECT_EQ(outcome.status, hresult_of(ErrorNumber::SubscriptOutOfRange));
                EXPECT_EQ(outcome.description, L"Subscript out of range");
                EXPECT_EQ(found, L"<none>");
                break;
            case Expect::DomError:
                expect_dom_error(outcome);
                EXPECT_FALSE(outcome.description.empty()) << "a DOM error without a text";
                EXPECT_EQ(found, L"<none>");
                break;
            case Expect::NullReference:
                EXPECT_EQ(outcome.status, E_POINTER);
                EXPECT_EQ(outcome.description, L"A by-reference argument refers to nothing");
                EXPECT_EQ(found, L"<none>");
                break;
            case Expect::NotAPosition:
                ADD_FAILURE() << "the collection's meaning of digits was not resolved";
                break;
        }
        // A collection bound to nothing fails on its first DOM call, with "object not set": an
        // index of the wrong type must be refused before that. Only the properties can be made
        // so (over no attribute map); both collections read their index through one rule.
        if (!unbound) continue;
        Outcome before_dom = through_interface([&] { return item(unbound.get(), c.index.get(), found); });
        // This reads `c.expect` and not `expect`, since over nothing the digits fail like any
        // other accepted index. Integer 1 passes the type check and then gives ObjectNotSet,
        // double 1.0 stops at SubscriptOutOfRange, and a null reference is E_POINTER.
        const ErrorNumber first_failure =
            c.expect == Expect::SubscriptOutOfRange ? ErrorNumber::SubscriptOutOfRange : ErrorNumber::ObjectNotSet;
        EXPECT_EQ(before_dom.status, c.expect == Expect::NullReference ? E_POINTER : hresult_of(first_failure));
    }
}

TEST(IndexRule, PropertiesItemClassifiesTheIndexByItsType) {
    Loaded doc = load(kDocument);
    run_table(doc.root->Properties(), make<CProperties>(nullptr, nullptr), Expect::Nothing);
}

TEST(IndexRule, PropertyGroupsItemClassifiesTheIndexByItsType) {
    Loaded doc = load(kDocument);
    // The empty pointer makes run_table skip its check over an unbound collection.
    run_table(doc.root->PropertyGroups(), com_ptr<CPropertyGroups>(), Expect::DomError);
}

}  // namespace
}  // namespace orvane
