#pragma once
// Owning VARIANT and the automation runtime's variant services: the type test, conversions,
// and building variants that hold a string or an object.

#include "runtime/bstr.h"
#include "runtime/com_ptr.h"

#include <oaidl.h>

namespace orvane {

class Variant {
public:
    Variant() noexcept { VariantInit(&m_vValue); }
    explicit Variant(const VARIANT& source);  // deep copy
    Variant(const Variant& other) : Variant(other.m_vValue) {}
    Variant(Variant&& other) noexcept : m_vValue(other.m_vValue) { VariantInit(&other.m_vValue); }
    Variant& operator=(Variant other) noexcept {
        std::swap(m_vValue, other.m_vValue);
        return *this;
    }
    ~Variant() { VariantClear(&m_vValue); }

    static Variant of_string(std::wstring_view text);
    static Variant of_bstr(BSTR text) { return of_string(Bstr::view_of(text)); }
    static Variant of_object(IDispatch* object);

    const VARIANT& get() const noexcept { return m_vValue; }
    VARIANT* put() noexcept {
        VariantClear(&m_vValue);
        return &m_vValue;
    }
    // The variant itself, for platform calls that fill it in place.
    VARIANT* raw() noexcept { return &m_vValue; }
    VARTYPE type() const noexcept { return V_VT(&m_vValue); }
    bool is_null() const noexcept { return V_VT(&m_vValue) == VT_NULL; }

    // Moves the value into an out parameter that the caller owns.
    void detach_to(VARIANT* out) noexcept {
        *out = m_vValue;
        VariantInit(&m_vValue);
    }

private:
    VARIANT m_vValue;
};

// The value that the variant type test classifies: it reads through by-reference variants to the
// value they refer to, and takes an object that has a default value as that value.
Variant resolved_value(const VARIANT& value);

// Whether a by-reference variant refers to nothing, directly or through the variants it refers
// to, as far as any reading follows them: a by-value argument is read through its reference to a
// variant, and the platform's copy then follows that variant's reference and, once more, the one
// it holds. The dispatch and the members' own reading both ask this before they read.
bool refers_to_nothing(const VARIANT& value) noexcept;

// A by-reference argument whose reference is null, which is never read: E_POINTER, with a text.
[[noreturn]] void raise_null_reference();

// Conversions as the automation runtime does them; a value that does not convert is a type
// mismatch (or an overflow for a number out of range).
long to_long(const VARIANT& value);
Bstr to_bstr(const VARIANT& value);
// The same; a string is taken from the variant instead of copied.
Bstr to_bstr(Variant&& value);

}  // namespace orvane
