#include "runtime/dispatch.h"

#include "runtime/com_ptr.h"
#include "runtime/errors.h"
#include "runtime/variant.h"

namespace orvane {

namespace {

bool is_missing(const VARIANTARG& arg) {
    return V_VT(&arg) == VT_ERROR && V_ERROR(&arg) == DISP_E_PARAMNOTFOUND;
}

// The shape of the parameter block and every argument's references, checked before anything
// reads them: the platform's dispatch and the members would follow a null pointer.
HRESULT check_arguments(const DISPPARAMS& params, UINT* arg_error) {
    if (params.cArgs > 0 && !params.rgvarg) return E_INVALIDARG;
    if (params.cNamedArgs > params.cArgs) return E_INVALIDARG;
    if (params.cNamedArgs > 0 && !params.rgdispidNamedArgs) return E_INVALIDARG;
    for (UINT i = 0; i < params.cArgs; ++i) {
        if (refers_to_nothing(params.rgvarg[i])) {
            if (arg_error) *arg_error = i;
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

// What an omitted optional string without a recorded default arrives as. Never freed: the
// automation runtime may be gone when the process ends.
const VARIANT& empty_string() {
    static const Variant& empty = *new Variant(Variant::of_string(std::wstring_view()));
    return empty.get();
}

// The arguments of one call in the member's own order (its parameters, then a property put's
// value), each converted to what the member declares. Temporaries live here, on the caller's
// stack, for as long as the call runs.
class CallArguments {
public:
    CallArguments(const Member& member, const DISPPARAMS& given) : m_oMember(member), m_oGiven(given) {}
    ~CallArguments() {
        for (UINT slot = 0; slot < capacity; ++slot) {
            if (m_nConverted & (1u << slot)) VariantClear(&m_aTemporaries[slot]);
        }
    }
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    // On failure, answers the status and names the caller's argument at fault.
    HRESULT arrange(UINT* arg_error) {
        const UINT named = m_oGiven.cNamedArgs;
        UINT positional = m_oGiven.cArgs - named;
        const UINT formal = static_cast<UINT>(m_oMember.parameters.size());
        UINT value = unknown_source;
        if (m_oMember.takes_value) {
            for (UINT j = 0; j < named && value == unknown_source; ++j) {
                if (m_oGiven.rgdispidNamedArgs[j] == DISPID_PROPERTYPUT) value = j;
            }
            // The value may also come unnamed, as the last argument.
            if (value == unknown_source && named == 0 && positional > 0) {
                value = 0;
                --positional;
            }
            // A property put that brings no value misses its one argument, as type-library dispatch says.
            if (value == unknown_source) return DISP_E_PARAMNOTFOUND;
        }
        if (positional > formal) return DISP_E_BADPARAMCOUNT;
        // A named argument is a parameter's position: one that no parameter has, or that another
        // argument already fills, is not found.
        UINT named_at[capacity];
        for (UINT& at : named_at) at = unknown_source;
        for (UINT j = 0; j < named; ++j) {
            const DISPID position = m_oGiven.rgdispidNamedArgs[j];
            if (m_oMember.takes_value && position == DISPID_PROPERTYPUT) continue;
            if (position < static_cast<DISPID>(positional) || position >= static_cast<DISPID>(formal) ||
                named_at[position] != unknown_source) {
                return blame(j, DISP_E_PARAMNOTFOUND, arg_error);
            }
            named_at[position] = j;
        }

        m_nCount = formal;
        for (UINT i = 0; i < formal; ++i) {
            const UINT source = i < positional ? m_oGiven.cArgs - 1 - i : named_at[i];
            const VARIANTARG* arg = source != unknown_source ? &m_oGiven.rgvarg[source] : nullptr;
            if (HRESULT hr = place(m_oMember.parameters[i], arg, i); FAILED(hr)) return blame(source, hr, arg_error);
        }
        if (m_oMember.takes_value) {
            if (HRESULT hr = place(m_oMember.value, &m_oGiven.rgvarg[value], m_nCount); FAILED(hr)) {
                return blame(value, hr, arg_error);
            }
            ++m_nCount;
        }
        return S_OK;
    }

    // Calls the member on `instance`, its result (if it has one) into `result`.
    HRESULT call(IUnknown* instance, VARIANT* result, HRESULT* member_status) {
        VARTYPE types[capacity + 1];
        VARIANTARG* pointers[capacity + 1];
        for (UINT i = 0; i < m_nCount; ++i) {
            types[i] = m_aDeclared[i];
            pointers[i] = &m_aArgs[i];
        }
        UINT count = m_nCount;
        Variant answer;
        VARIANTARG answer_slot;
        if (m_oMember.answers) {
            const VARTYPE vt = m_oMember.result.type;
            V_VT(answer.raw()) = vt;
            V_I8(answer.raw()) = 0;  // a member that fails may leave it untouched
            V_VT(&answer_slot) = VT_BYREF | vt;
            V_BYREF(&answer_slot) = vt == VT_VARIANT ? static_cast<void*>(answer.raw()) : &answer.raw()->lVal;
            if (vt == VT_VARIANT) V_VT(answer.raw()) = VT_EMPTY;
            types[count] = V_VT(&answer_slot);
            pointers[count++] = &answer_slot;
        }
        VARIANT status;
        V_VT(&status) = VT_EMPTY;
        HRESULT hr = DispCallFunc(instance, static_cast<ULONG_PTR>(m_oMember.vtable_offset), CC_STDCALL, VT_ERROR,
                                  count, types, pointers, &status);
        if (FAILED(hr)) return hr;
        *member_status = V_ERROR(&status);
        if (SUCCEEDED(*member_status) && result) answer.detach_to(result);
        return S_OK;
    }

    static constexpr UINT unknown_source = ~0u;

private:
    static constexpr size_t capacity = DispatchTable::max_parameters + 1;

    // The slot for a conversion of the argument at `slot`, empty; cleared when the call ends.
    VARIANT& temporary(UINT slot) {
        if (!(m_nConverted & (1u << slot))) {
            V_VT(&m_aTemporaries[slot]) = VT_EMPTY;
            m_nConverted |= 1u << slot;
        }
        return m_aTemporaries[slot];
    }

    static HRESULT blame(UINT source, HRESULT hr, UINT* arg_error) {
        if (arg_error && source != unknown_source) *arg_error = source;
        return hr;
    }

    HRESULT place(const Parameter& parameter, const VARIANTARG* given, UINT slot) {
        VARIANTARG& out = m_aArgs[slot];
        // What the member's signature takes (a variant by value goes whole, whatever it holds).
        m_aDeclared[slot] = parameter.by_reference ? VT_BYREF | parameter.type : parameter.type;
        if (!given || is_missing(*given)) {
            const VARIANT* stand_in = nullptr;
            if (parameter.default_value.type() != VT_EMPTY) stand_in = &parameter.default_value.get();
            else if (parameter.optional && parameter.type == VT_BSTR) stand_in = &empty_string();
            // A required argument left out (at the end, by name, or marked missing) is a wrong number
            // of arguments, the answer scripts know for it.
            else if (!parameter.optional) return DISP_E_BADPARAMCOUNT;
            if (!stand_in) {
                // An optional argument that the member itself sees as missing.
                if (parameter.type != VT_VARIANT || parameter.by_reference) return DISP_E_PARAMNOTFOUND;
                V_VT(&out) = VT_ERROR;
                V_ERROR(&out) = DISP_E_PARAMNOTFOUND;
                return S_OK;
            }
            given = stand_in;
        }
        return parameter.by_reference ? by_reference(parameter, *given, slot) : by_value(parameter, *given, slot);
    }

    // A value of the declared type, read through a variable's reference. The member only reads it.
    HRESULT by_value(const Parameter& parameter, const VARIANTARG& given, UINT slot) {
        VARIANTARG& out = m_aArgs[slot];
        const bool through_variable = V_VT(&given) == (VT_BYREF | VT_VARIANT);
        const VARIANTARG& value = through_variable ? *V_VARIANTREF(&given) : given;
        const VARTYPE vt = parameter.type;
        if (vt == VT_VARIANT || (V_VT(&value) == vt && vt != VT_DISPATCH && vt != VT_UNKNOWN)) {
            if (!through_variable) {
                out = value;
                return S_OK;
            }
            // Converting a later argument may run the caller's code (an object's default value),
            // which may assign the variable and free the string it held: what it holds is copied.
            HRESULT hr = VariantCopy(&temporary(slot), const_cast<VARIANTARG*>(&value));
            out = temporary(slot);
            return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
        }
        HRESULT hr = convert(parameter, value, temporary(slot));
        out = temporary(slot);
        return hr;
    }

    HRESULT by_reference(const Parameter& parameter, const VARIANTARG& given, UINT slot) {
        VARIANTARG& out = m_aArgs[slot];
        const VARTYPE vt = parameter.type;
        const bool is_interface = vt == VT_DISPATCH || vt == VT_UNKNOWN;
        if (V_VT(&given) == (VT_BYREF | vt) && !is_interface) {
            out = given;
            return S_OK;
        }
        // A variable holding a value of the declared type is passed as it is.
        if (V_VT(&given) == (VT_BYREF | VT_VARIANT) && V_VT(V_VARIANTREF(&given)) == vt && !is_interface &&
            vt != VT_VARIANT) {
            V_VT(&out) = VT_BYREF | vt;
            V_BYREF(&out) = &V_VARIANTREF(&given)->lVal;  // every member of the value union starts here
            return S_OK;
        }
        VARIANT& converted = temporary(slot);
        HRESULT hr = vt == VT_VARIANT ? VariantCopy(&converted, const_cast<VARIANTARG*>(&given))
                                      : convert(parameter, given, converted);
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        V_VT(&out) = VT_BYREF | vt;
        V_BYREF(&out) = vt == VT_VARIANT ? static_cast<void*>(&converted) : &converted.lVal;
        return S_OK;
    }

    // Converts to the declared type as the automation runtime does. An object goes over as the
    // declared interface (nothing stays nothing); an object that refuses it is a type mismatch.
    static HRESULT convert(const Parameter& parameter, const VARIANTARG& given, VARIANT& out) {
        Variant value;
        if (FAILED(VariantCopyInd(value.raw(), const_cast<VARIANTARG*>(&given)))) return DISP_E_TYPEMISMATCH;
        const VARTYPE vt = parameter.type;
        if (vt != VT_DISPATCH && vt != VT_UNKNOWN) return VariantChangeType(&out, value.raw(), 0, vt);
        IUnknown* object = nullptr;
        if (value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN) object = V_UNKNOWN(value.raw());
        else if (value.type() != VT_EMPTY && value.type() != VT_NULL) return DISP_E_TYPEMISMATCH;
        V_VT(&out) = vt;
        V_UNKNOWN(&out) = nullptr;
        if (object && FAILED(object->QueryInterface(parameter.iid, reinterpret_cast<void**>(&V_UNKNOWN(&out))))) {
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }

    const Member& m_oMember;
    const DISPPARAMS& m_oGiven;
    // Only the first m_nCount of these are filled and read; only the converted temporaries own anything.
    VARIANTARG m_aArgs[capacity];
    VARTYPE m_aDeclared[capacity];
    VARIANT m_aTemporaries[capacity];
    unsigned m_nConverted = 0;
    UINT m_nCount = 0;
};

// A member's failure as the platform's dispatch reports it: the exception, with the text of the
// error object the member left on the thread.
HRESULT exception_of(HRESULT status, EXCEPINFO* exception) {
    if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = status;
        com_ptr<IErrorInfo> info;
        if (GetErrorInfo(0, info.put()) == S_OK && info) {
            info->GetSource(&exception->bstrSource);
            info->GetDescription(&exception->bstrDescription);
            info->GetHelpFile(&exception->bstrHelpFile);
            info->GetHelpContext(&exception->dwHelpContext);
        }
    }
    return DISP_E_EXCEPTION;
}

// Calls the member with the caller's arguments, arranged.
HRESULT call_member(const Member& member, IUnknown* instance, const DISPPARAMS& params, VARIANT* result,
                    EXCEPINFO* exception, UINT* arg_error) {
    CallArguments arguments(member, params);
    if (HRESULT hr = arguments.arrange(arg_error); FAILED(hr)) return hr;
    HRESULT status = S_OK;
    if (HRESULT hr = arguments.call(instance, result, &status); FAILED(hr)) return hr;
    return FAILED(status) ? exception_of(status, exception) : S_OK;
}

HRESULT invoke_default_member(const VARIANT& object, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* arg_error) {
    // Arguments given to a property that takes none index its value, which only an object can have.
    if (V_VT(&object) != VT_DISPATCH || !V_DISPATCH(&object)) return DISP_E_NOTACOLLECTION;
    return V_DISPATCH(&object)->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                       DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, result,
                                       exception, arg_error);
}

HRESULT invoke_corrected(const DispatchTable& calls, IUnknown* instance, DISPID id, WORD flags,
                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (HRESULT hr = check_arguments(*params, arg_error); FAILED(hr)) return hr;
    if (flags & DISPATCH_METHOD) flags |= DISPATCH_PROPERTYGET;
    const Member* member = calls.member(id, flags);
    if (!member) return DISP_E_MEMBERNOTFOUND;

    if (member->kind == INVOKE_PROPERTYGET && member->parameters.empty() && params->cArgs > 0 &&
        params->cNamedArgs == 0) {
        Variant object;
        DISPPARAMS empty = {nullptr, nullptr, 0, 0};
        HRESULT hr = call_member(*member, instance, empty, object.put(), exception, arg_error);
        if (FAILED(hr)) return hr;
        return invoke_default_member(object.get(), params, result, exception, arg_error);
    }
    return call_member(*member, instance, *params, result, exception, arg_error);
}

}  // namespace

HRESULT invoke(const DispatchTable& calls, IUnknown* instance, DISPID member, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept {
    HRESULT hr;
    try {
        hr = invoke_corrected(calls, instance, member, flags, params, result, exception, arg_error);
    } catch (...) {
        hr = to_hresult(IID_IDispatch);
    }
    // A failed call hands out no result (the platform leaves a typed null in it).
    if (FAILED(hr) && result) VariantClear(result);
    return hr;
}

}  // namespace orvane
