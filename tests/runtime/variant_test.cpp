// The variant type test and the conversions that index arguments go through: by-reference
// variants are read through, and an object with a default value counts as that value.
#include "tests/support/late_binding.h"

#include "collections/properties.h"
#include "runtime/errors.h"
#include "store/property.h"
#include "store/property_group.h"
#include "store/registry.h"

#include <gtest/gtest.h>

namespace orvane {

using namespace orvane::testing;
namespace {


// A registry whose root has one property a="12" and one sub-group.
struct Objects {
    // Members are initialised in the order they are declared, and each initialiser uses an earlier
    // one: registry before root, and root before property and group. Reordering them would read a
    // pointer that is not set yet.
    com_ptr<COrvane> registry = make<COrvane>();
    com_ptr<CPropertyGroup> root = registry->Root();
    com_ptr<CProperty> property = root->AddProperty(Bstr(L"a").get(), Bstr(L"12").get());
    com_ptr<CPropertyGroup> group = root->AddPropertyGroup(Bstr(L"g").get(), Bstr(L"7").get());

    Variant of(IDispatch* object) { return Variant::of_object(object); }
};

// Each row pairs a variant with the type left after resolving it. The sources are locals declared
// before the table, because the by-reference rows hold only their addresses and the sources must
// outlive them.
TEST(VariantTypeTest, ReadsThroughReferencesAndDefaultValues) {
    Objects objects;
    Variant number = long_variant(3);
    Variant name = string_variant(L"x");
    Variant short_number;
    V_VT(short_number.raw()) = VT_I2;
    V_I2(short_number.raw()) = 2;
    Variant by_ref_short;
    V_VT(by_ref_short.raw()) = VT_BYREF | VT_I2;
    // Holds the address of short_number's own field, not a copy of the 2, so short_number has to
    // stay alive and keep its type while this variant is in use.
    V_I2REF(by_ref_short.raw()) = &V_I2(short_number.raw());
    Variant by_ref_string;
    V_VT(by_ref_string.raw()) = VT_BYREF | VT_BSTR;
    V_BSTRREF(by_ref_string.raw()) = &V_BSTR(name.raw());
    Variant property = objects.of(static_cast<_CProperty*>(objects.property.get()));
    // Two steps to resolve: the reference leads to the variant property, whose object then yields
    // its default value, the string "12".
    Variant property_ref = reference_to(property);
    // A null object pointer still has the type VT_DISPATCH, so it must resolve to that and not to
    // VT_EMPTY, which a default-constructed Variant has.
    Variant nothing = Variant::of_object(nullptr);
    Variant null;
    V_VT(null.raw()) = VT_NULL;

    const struct {
        const char* what;
        Variant value;
        VARTYPE type;
    } cases[] = {
        {"a 32-bit integer", number, VT_I4},
        {"a 16-bit integer", short_number, VT_I2},
        {"a by-reference 16-bit integer", by_ref_short, VT_I2},
        {"a by-reference string", by_ref_string, VT_BSTR},
        {"a reference to a variant holding an integer", reference_to(number), VT_I4},
        {"an object whose default value is a string", property, VT_BSTR},
        {"a reference to such an object", property_ref, VT_BSTR},
        // A group's default member is its Properties: an object, so the group stays an object.
        {"an object whose default value is an object", objects.of(static_cast<_CPropertyGroup*>(objects.group.get())),
         VT_DISPATCH},
        // A collection's default member needs an argument: there is no default value.
        {"an object whose default member takes an argument",
         objects.of(static_cast<_CProperties*>(objects.root->Properties().get())), VT_DISPATCH},
        {"nothing", nothing, VT_DISPATCH},
        {"Empty", Variant(), VT_EMPTY},
        {"Null", null, VT_NULL},
    };
    for (const auto& c : cases) {
        // No row expects VT_ILLEGAL, so if resolving raises an error before the assignment, the
        // type check below fails as well as the status check.
        VARTYPE type = VT_ILLEGAL;
        // An error raised inside the lambda comes back from guarded as a status, so one failing
        // row is reported by name and the loop goes on.
        EXPECT_EQ(guarded(IID_NULL, [&] { type = resolved_value(c.value.get()).type(); }), S_OK) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
}

TEST(VariantTypeTest, LeavesTheCallersVariantAsItWas) {
    Objects objects;
    Variant property = objects.of(static_cast<_CProperty*>(objects.property.get()));
    Variant reference = reference_to(property);
    EXPECT_EQ(resolved_value(reference.get()).type(), VT_BSTR);
    // Resolving in place would show here: either the reference would have lost its VT_BYREF type
    // or the variant behind it would hold the string instead of the object.
    EXPECT_EQ(reference.type(), VT_BYREF | VT_VARIANT);
    EXPECT_EQ(property.type(), VT_DISPATCH);
}

TEST(VariantConversion, ToLongAndToStringReadThroughAndConvert) {
    Objects objects;
    Variant number = long_variant(42);
    Variant property = objects.of(static_cast<_CProperty*>(objects.property.get()));
    Variant large;
    V_VT(large.raw()) = VT_R8;
    // Above the largest 32-bit long, 2147483647, so the conversion to long overflows, while a
    // double holds the value exactly and the text has all its digits.
    V_R8(large.raw()) = 1e10;

    const struct {
        const char* what;
        Variant value;
        long as_long;  // or the error it raises
        HRESULT long_status;
        const wchar_t* as_text;
        HRESULT text_status;
    } cases[] = {
        {"an integer", number, 42, S_OK, L"42", S_OK},
        {"a reference to an integer", reference_to(number), 42, S_OK, L"42", S_OK},
        {"a numeric string", string_variant(L"12"), 12, S_OK, L"12", S_OK},
        {"a word", string_variant(L"x"), 0, hresult_of(ErrorNumber::TypeMismatch), L"x", S_OK},
        {"a number too large", large, 0, hresult_of(ErrorNumber::Overflow), L"10000000000", S_OK},
        {"an object with a default value", property, 12, S_OK, L"12", S_OK},
        {"a reference to it", reference_to(property), 12, S_OK, L"12", S_OK},
    };
    for (const auto& c : cases) {
        long as_long = 0;
        EXPECT_EQ(guarded(IID_NULL, [&] { as_long = to_long(c.value.get()); }), c.long_status) << c.what;
        // The 0 in the rows that expect an error is never compared; as_long has meaning only where
        // the conversion succeeds.
        if (c.long_status == S_OK) {
            EXPECT_EQ(as_long, c.as_long) << c.what;
        }
        Bstr as_text;
        // Text is more lenient than long: the word "x" and 1e10 both fail above but convert here,
        // so the two statuses of a row are kept apart.
        EXPECT_EQ(guarded(IID_NULL, [&] { as_text = to_bstr(c.value.get()); }), c.text_status) << c.what;
        if (c.text_status == S_OK) {
            EXPECT_EQ(as_text.view(), c.as_text) << c.what;
        }
    }
}

// The first test shows that resolved_value accepts such a collection and leaves it VT_DISPATCH.
// Asking for a long or a string is what makes it an error.
TEST(VariantConversion, AnObjectWithoutDefaultValueIsATypeMismatch) {
    Objects objects;
    Variant collection = objects.of(static_cast<_CProperties*>(objects.root->Properties().get()));
    EXPECT_EQ(guarded(IID_NULL, [&] { to_long(collection.get()); }), hresult_of(ErrorNumber::TypeMismatch));
    EXPECT_EQ(guarded(IID_NULL, [&] { to_bstr(collection.get()); }), hresult_of(ErrorNumber::TypeMismatch));
}

}  // namespace
}  // namespace orvane
