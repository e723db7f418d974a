#include "runtime/dispatch.h"

#include "runtime/com_ptr.h"
#include "runtime/variant.h"

namespace orvane {

namespace {

bool is_missing(const VARIANTARG& arg) {
    return V_VT(&arg) == VT_ERROR && V_ERROR(&arg) == DISP_E_PARAMNOTFOUND;
}

// A reference that points nowhere, directly or through the variant it refers to.
bool is_dangling(const VARIANTARG& arg) {
    if (!(V_VT(&arg) & VT_BYREF)) return false;
    if (!V_BYREF(&arg)) return true;
    return V_VT(&arg) == (VT_BYREF | VT_VARIANT) && (V_VT(V_VARIANTREF(&arg)) & VT_BYREF) &&
           !V_BYREF(V_VARIANTREF(&arg));
}

// The shape of the parameter block and every argument's references, checked before anything
// reads them: the platform's dispatch and the members would follow a null pointer.
HRESULT check_arguments(const DISPPARAMS& params, UINT* arg_error) {
    if (params.cArgs > 0 && !params.rgvarg) return E_INVALIDARG;
    if (params.cNamedArgs > params.cArgs) return E_INVALIDARG;
    if (params.cNamedArgs > 0 && !params.rgdispidNamedArgs) return E_INVALIDARG;
    for (UINT i = 0; i < params.cArgs; ++i) {
        if (is_dangling(params.rgvarg[i])) {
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

// The arguments of one call in the order the platform's dispatch takes them: a property put's
// value first, then the parameters last-first, each as the member needs it. Temporaries live
// here, on the caller's stack, for as long as the call runs.
class CallArguments {
public:
    CallArguments(const Member& member, const DISPPARAMS& given) : member_(member), given_(given) {
        for (VARIANTARG& arg : args_) VariantInit(&arg);
    }

    // On failure, answers the status and names the caller's argument at fault.
    HRESULT arrange(UINT* arg_error) {
        const UINT named = given_.cNamedArgs;
        UINT positional = given_.cArgs - named;
        const VARIANTARG* value = nullptr;
        if (member_.takes_value) {
            for (UINT j = 0; j < named && !value; ++j) {
                if (given_.rgdispidNamedArgs[j] == DISPID_PROPERTYPUT) value = use(j);
            }
            // The value may also come unnamed, as the last argument.
            if (!value && named == 0 && positional > 0) {
                value = use(0);
                --positional;
            }
            if (!value) return DISP_E_BADPARAMCOUNT;
        }
        const UINT formal = static_cast<UINT>(member_.parameters.size());
        if (positional > formal) return DISP_E_BADPARAMCOUNT;
        // A named argument is a parameter's position: one that no parameter has, or that another
        // argument already fills, is not found.
        UINT named_at[capacity];
        for (UINT& at : named_at) at = unknown_source;
        for (UINT j = 0; j < named; ++j) {
            const DISPID position = given_.rgdispidNamedArgs[j];
            if (member_.takes_value && position == DISPID_PROPERTYPUT) continue;
            if (position < static_cast<DISPID>(positional) || position >= static_cast<DISPID>(formal) ||
                named_at[position] != unknown_source) {
                return blame(j, DISP_E_PARAMNOTFOUND, arg_error);
            }
            named_at[position] = j;
        }

        count_ = formal + (value ? 1 : 0);
        if (value) {
            sources_[0] = source_;
            by_value(*value, args_[0]);
        }
        for (UINT i = 0; i < formal; ++i) {
            const UINT slot = count_ - 1 - i;
            sources_[slot] = i < positional ? given_.cArgs - 1 - i : named_at[i];
            const VARIANTARG* arg = sources_[slot] != unknown_source ? &given_.rgvarg[sources_[slot]] : nullptr;
            if (HRESULT hr = place(member_.parameters[i], arg, slot); FAILED(hr)) {
                return blame(sources_[slot], hr, arg_error);
            }
        }
        return S_OK;
    }

    DISPPARAMS block() noexcept {
        const bool value = member_.takes_value;
        return DISPPARAMS{args_, value ? &put_ : nullptr, count_, value ? 1u : 0u};
    }

    // The caller's position of the argument at `index` in block(), or unknown_source.
    UINT source_of(UINT index) const noexcept { return index < count_ ? sources_[index] : unknown_source; }

    static constexpr UINT unknown_source = ~0u;

private:
    static constexpr size_t capacity = DispatchTable::max_parameters + 1;

    const VARIANTARG* use(UINT index) {
        source_ = index;
        return &given_.rgvarg[index];
    }

    static HRESULT blame(UINT source, HRESULT hr, UINT* arg_error) {
        if (arg_error && source != unknown_source) *arg_error = source;
        return hr;
    }

    // A by-value argument: the platform converts it, but only from the referenced value.
    static void by_value(const VARIANTARG& given, VARIANTARG& out) {
        out = given;
        if (V_VT(&given) == (VT_BYREF | VT_VARIANT)) out = *V_VARIANTREF(&given);
    }

    HRESULT place(const Parameter& parameter, const VARIANTARG* given, UINT slot) {
        VARIANTARG& out = args_[slot];
        if (!given || is_missing(*given)) {
            const VARIANT* stand_in = nullptr;
            if (parameter.default_value.type() != VT_EMPTY) stand_in = &parameter.default_value.get();
            else if (parameter.optional && parameter.type == VT_BSTR) stand_in = &empty_string();
            else if (!parameter.optional) return DISP_E_PARAMNOTFOUND;
            if (!stand_in) {
                V_VT(&out) = VT_ERROR;
                V_ERROR(&out) = DISP_E_PARAMNOTFOUND;
                return S_OK;
            }
            given = stand_in;
        }
        if (!parameter.by_reference) {
            by_value(*given, out);
            return S_OK;
        }
        return by_reference(parameter, *given, slot);
    }

    HRESULT by_reference(const Parameter& parameter, const VARIANTARG& given, UINT slot) {
        VARIANTARG& out = args_[slot];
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
        VARIANT* temporary = temporaries_[slot].raw();
        if (vt == VT_VARIANT) {
            if (FAILED(VariantCopy(temporary, const_cast<VARIANTARG*>(&given)))) return DISP_E_TYPEMISMATCH;
        } else {
            Variant value;
            if (FAILED(VariantCopyInd(value.raw(), const_cast<VARIANTARG*>(&given)))) return DISP_E_TYPEMISMATCH;
            if (is_interface) {
                // An object goes over as the declared interface (nothing stays nothing); an object
                // that refuses it is a type mismatch.
                IUnknown* object = nullptr;
                if (value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN) object = V_UNKNOWN(value.raw());
                else if (value.type() != VT_EMPTY && value.type() != VT_NULL) return DISP_E_TYPEMISMATCH;
                V_VT(temporary) = vt;
                V_UNKNOWN(temporary) = nullptr;
                if (object &&
                    FAILED(object->QueryInterface(parameter.iid, reinterpret_cast<void**>(&V_UNKNOWN(temporary))))) {
                    return DISP_E_TYPEMISMATCH;
                }
            } else if (FAILED(VariantChangeType(temporary, value.raw(), 0, vt))) {
                return DISP_E_TYPEMISMATCH;
            }
        }
        V_VT(&out) = VT_BYREF | vt;
        V_BYREF(&out) = vt == VT_VARIANT ? static_cast<void*>(temporary) : &temporary->lVal;
        return S_OK;
    }

    const Member& member_;
    const DISPPARAMS& given_;
    VARIANTARG args_[capacity];
    Variant temporaries_[capacity];
    UINT sources_[capacity] = {};
    UINT source_ = unknown_source;
    UINT count_ = 0;
    DISPID put_ = DISPID_PROPERTYPUT;
};

HRESULT invoke_default_member(const VARIANT& object, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* arg_error) {
    if (V_VT(&object) != VT_DISPATCH || !V_DISPATCH(&object)) return DISP_E_BADPARAMCOUNT;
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
    flags = static_cast<WORD>(member->kind);

    if (member->kind == INVOKE_PROPERTYGET && member->parameters.empty() && params->cArgs > 0 &&
        params->cNamedArgs == 0) {
        Variant object;
        DISPPARAMS empty = {nullptr, nullptr, 0, 0};
        HRESULT hr = calls.type_info()->Invoke(instance, id, flags, &empty, object.put(), exception, arg_error);
        if (FAILED(hr)) return hr;
        return invoke_default_member(object.get(), params, result, exception, arg_error);
    }

    CallArguments arguments(*member, *params);
    if (HRESULT hr = arguments.arrange(arg_error); FAILED(hr)) return hr;
    DISPPARAMS block = arguments.block();
    UINT blamed = CallArguments::unknown_source;
    HRESULT hr = calls.type_info()->Invoke(instance, id, flags, &block, result, exception, &blamed);
    if (FAILED(hr) && arg_error && arguments.source_of(blamed) != CallArguments::unknown_source) {
        *arg_error = arguments.source_of(blamed);
    }
    return hr;
}

}  // namespace

HRESULT invoke(const DispatchTable& calls, IUnknown* instance, DISPID member, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept {
    HRESULT hr = E_OUTOFMEMORY;
    try {
        hr = invoke_corrected(calls, instance, member, flags, params, result, exception, arg_error);
    } catch (...) {
    }
    // A failed call hands out no result (the platform leaves a typed null in it).
    if (FAILED(hr) && result) VariantClear(result);
    return hr;
}

}  // namespace orvane
