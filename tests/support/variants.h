#pragma once
// Variants built by type, as test programs and clients pass them.

#include "runtime/variant.h"

namespace orvane::testing {

inline Variant long_variant(long value) {
    Variant v;
    V_VT(v.raw()) = VT_I4;
    V_I4(v.raw()) = value;
    return v;
}

inline Variant short_variant(short value) {
    Variant v;
    V_VT(v.raw()) = VT_I2;
    V_I2(v.raw()) = value;
    return v;
}

inline Variant double_variant(double value) {
    Variant v;
    V_VT(v.raw()) = VT_R8;
    V_R8(v.raw()) = value;
    return v;
}

inline Variant bool_variant(bool value) {
    Variant v;
    V_VT(v.raw()) = VT_BOOL;
    V_BOOL(v.raw()) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

inline Variant null_variant() {
    Variant v;
    V_VT(v.raw()) = VT_NULL;
    return v;
}

inline Variant string_variant(const wchar_t* text) { return Variant::of_string(text); }

// What a script passes for an argument it leaves out in the middle of a list.
inline Variant missing_argument() {
    Variant v;
    V_VT(v.raw()) = VT_ERROR;
    V_ERROR(v.raw()) = DISP_E_PARAMNOTFOUND;
    return v;
}

// What a script passes for a variable: a reference to a variant that the caller owns.
inline Variant reference_to(Variant& target) {
    Variant reference;
    V_VT(reference.raw()) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(reference.raw()) = target.raw();
    return reference;
}

}  // namespace orvane::testing
