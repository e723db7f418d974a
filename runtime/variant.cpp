#include "runtime/variant.h"

#include "runtime/errors.h"

namespace orvane {

namespace {

// The value of an object's default member (dispatch identifier 0), or nothing when it has none.
bool default_value_of(IDispatch* object, Variant& out) {
    if (!object) return false;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (SUCCEEDED(object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                 out.put(), nullptr, nullptr))) {
        return true;
    }
    // Having no default value is an answer, not an error: its error object must not outlive it.
    SetErrorInfo(0, nullptr);
    return false;
}

void convert(const VARIANT& value, VARTYPE type, Variant& out) {
    HRESULT hr = VariantChangeType(out.put(), const_cast<VARIANT*>(&value), 0, type);
    if (hr == DISP_E_OVERFLOW) raise(ErrorNumber::Overflow);
    if (FAILED(hr)) raise(ErrorNumber::TypeMismatch);
}

}  // namespace

Variant::Variant(const VARIANT& source) {
    VariantInit(&m_vValue);
    check(VariantCopy(&m_vValue, const_cast<VARIANT*>(&source)));
}

Variant Variant::of_string(std::wstring_view text) {
    Variant v;
    V_BSTR(&v.m_vValue) = Bstr(text).detach();
    V_VT(&v.m_vValue) = VT_BSTR;
    return v;
}

Variant Variant::of_object(IDispatch* object) {
    Variant v;
    V_VT(&v.m_vValue) = VT_DISPATCH;
    V_DISPATCH(&v.m_vValue) = object;
    if (object) object->AddRef();
    return v;
}

bool refers_to_nothing(const VARIANT& value) noexcept {
    const VARIANT* at = &value;
    for (int level = 0; level < 3 && (V_VT(at) & VT_BYREF); ++level) {
        if (!V_BYREF(at)) return true;
        if (V_VT(at) != (VT_BYREF | VT_VARIANT)) return false;
        at = V_VARIANTREF(at);
    }
    return false;
}

Variant resolved_value(const VARIANT& value) {
    // The platform reads through a reference without looking.
    if (refers_to_nothing(value)) raise_null_reference();
    Variant direct;
    // A by-reference type that holds no value (such as a reference to Empty) is no value at all.
    if (FAILED(VariantCopyInd(direct.put(), const_cast<VARIANT*>(&value)))) raise(ErrorNumber::TypeMismatch);
    // A reference to a variant may hold a reference in turn.
    if (direct.type() & VT_BYREF) {
        Variant inner;
        if (FAILED(VariantCopyInd(inner.put(), direct.raw()))) raise(ErrorNumber::TypeMismatch);
        direct = std::move(inner);
    }
    if (direct.type() == VT_DISPATCH) {
        Variant fallback;
        if (default_value_of(V_DISPATCH(&direct.get()), fallback) && fallback.type() != VT_DISPATCH) {
            return fallback;
        }
    }
    return direct;
}

void raise_null_reference() { throw Error::described(E_POINTER, L"A by-reference argument refers to nothing"); }

long to_long(const VARIANT& value) {
    Variant out;
    convert(value, VT_I4, out);
    return V_I4(&out.get());
}

Bstr to_bstr(const VARIANT& value) {
    Variant out;
    convert(value, VT_BSTR, out);
    return to_bstr(std::move(out));
}

Bstr to_bstr(Variant&& value) {
    if (value.type() != VT_BSTR) return to_bstr(value.get());
    VARIANT taken;
    value.detach_to(&taken);
    return Bstr::adopt(V_BSTR(&taken));
}

}  // namespace orvane
