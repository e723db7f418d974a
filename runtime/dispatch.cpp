#include "runtime/dispatch.h"

#include "runtime/com_ptr.h"
#include "runtime/variant.h"

#include <deque>
#include <memory>
#include <vector>

namespace orvane {

namespace {

struct FuncDescHolder {
    ITypeInfo* info;
    FUNCDESC* desc;
    ~FuncDescHolder() {
        if (desc) info->ReleaseFuncDesc(desc);
    }
};

// The description of the member that a call with these flags reaches, or null.
std::unique_ptr<FuncDescHolder> find_member(ITypeInfo* info, DISPID member, WORD flags) {
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return nullptr;
    WORD count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (WORD i = 0; i < count; ++i) {
        auto holder = std::make_unique<FuncDescHolder>(FuncDescHolder{info, nullptr});
        if (FAILED(info->GetFuncDesc(i, &holder->desc))) continue;
        if (holder->desc->memid == member && (holder->desc->invkind & flags)) return holder;
    }
    return nullptr;
}

bool is_missing(const VARIANTARG& arg) {
    return V_VT(&arg) == VT_ERROR && V_ERROR(&arg) == DISP_E_PARAMNOTFOUND;
}

VARTYPE interface_pointer_type(ITypeInfo* info, const TYPEDESC& desc, IID* iid) {
    com_ptr<ITypeInfo> target;
    if (desc.vt != VT_USERDEFINED || FAILED(info->GetRefTypeInfo(desc.hreftype, target.put()))) {
        return VT_EMPTY;
    }
    TYPEATTR* attr = nullptr;
    if (FAILED(target->GetTypeAttr(&attr))) return VT_EMPTY;
    *iid = attr->guid;
    VARTYPE vt = attr->typekind == TKIND_DISPATCH ? VT_DISPATCH
                 : attr->typekind == TKIND_INTERFACE ? ((attr->wTypeFlags & TYPEFLAG_FDUAL) ? VT_DISPATCH : VT_UNKNOWN)
                                                     : VT_EMPTY;
    target->ReleaseTypeAttr(attr);
    return vt;
}

// Holds the converted arguments of one call for as long as the call runs.
class ArgumentFixer {
public:
    ArgumentFixer(ITypeInfo* info, const FUNCDESC& desc) : info_(info), desc_(desc) {}

    // Builds the arguments for the formal parameter `index` from what the caller passed (or
    // null when it passed nothing). Returns false when no argument can be made.
    bool fix(SHORT index, const VARIANTARG* given, VARIANTARG& out) {
        const ELEMDESC& param = desc_.lprgelemdescParam[index];
        const PARAMDESC& flags = param.paramdesc;
        if (!given || is_missing(*given)) {
            if ((flags.wParamFlags & PARAMFLAG_FHASDEFAULT) && flags.pparamdescex) {
                out = owned(Variant(flags.pparamdescex->varDefaultValue));
                return true;
            }
            if ((flags.wParamFlags & PARAMFLAG_FOPT) && param.tdesc.vt == VT_BSTR) {
                out = owned(Variant::of_string(std::wstring_view()));
                return true;
            }
            if (given) {
                out = *given;
                return true;
            }
            return false;
        }
        if (param.tdesc.vt == VT_PTR) return by_reference(*param.tdesc.lptdesc, *given, out);
        // A by-value parameter: the platform converts, but only from the referenced value.
        out = *given;
        if (V_VT(given) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(given)) out = *V_VARIANTREF(given);
        return true;
    }

private:
    bool by_reference(const TYPEDESC& target, const VARIANTARG& given, VARIANTARG& out) {
        VARTYPE vt = target.vt;
        IID iid = IID_NULL;
        if (vt == VT_PTR) vt = interface_pointer_type(info_, *target.lptdesc, &iid);
        const bool is_interface = vt == VT_DISPATCH || vt == VT_UNKNOWN;
        if (vt == VT_EMPTY || vt == VT_VARIANT || (!is_interface && V_VT(&given) == (VT_BYREF | vt))) {
            out = given;
            return true;
        }
        Variant value;
        if (FAILED(VariantCopyInd(value.raw(), const_cast<VARIANTARG*>(&given)))) return false;
        VARIANT* slot = keep(Variant()).raw();
        if (is_interface) {
            // An object goes over as the declared interface (nothing stays nothing); an object
            // that refuses it is a type mismatch.
            const VARTYPE given_vt = value.type();
            IUnknown* object = nullptr;
            if (given_vt == VT_DISPATCH || given_vt == VT_UNKNOWN) object = V_UNKNOWN(value.raw());
            else if (given_vt != VT_EMPTY && given_vt != VT_NULL) return false;
            V_VT(slot) = vt;
            V_UNKNOWN(slot) = nullptr;
            if (object && FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&V_UNKNOWN(slot))))) {
                return false;
            }
        } else if (FAILED(VariantChangeType(slot, value.raw(), 0, vt))) {
            return false;
        }
        V_VT(&out) = VT_BYREF | vt;
        V_BYREF(&out) = &slot->lVal;  // every member of the value union starts here
        return true;
    }

    VARIANTARG owned(Variant value) { return keep(std::move(value)).get(); }

    Variant& keep(Variant value) {
        kept_.push_back(std::move(value));
        return kept_.back();
    }

    ITypeInfo* info_;
    const FUNCDESC& desc_;
    std::deque<Variant> kept_;  // stable addresses: by-reference arguments point into it
};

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

SHORT formal_count(const FUNCDESC& desc) {
    SHORT count = desc.cParams;
    if (count > 0 && (desc.lprgelemdescParam[count - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) --count;
    if (desc.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) --count;  // the named value
    return count;
}

HRESULT invoke_default_member(const VARIANT& object, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* arg_error) {
    if (V_VT(&object) != VT_DISPATCH || !V_DISPATCH(&object)) return DISP_E_BADPARAMCOUNT;
    return V_DISPATCH(&object)->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                       DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, result,
                                       exception, arg_error);
}

HRESULT invoke_corrected(ITypeInfo* info, IUnknown* instance, DISPID member, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept {
    try {
        if (flags & DISPATCH_METHOD) flags |= DISPATCH_PROPERTYGET;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        if (!params) params = &none;
        if (HRESULT hr = check_arguments(*params, arg_error); FAILED(hr)) return hr;
        auto member_desc = find_member(info, member, flags);
        if (!member_desc) {
            return info->Invoke(instance, member, flags, params, result, exception, arg_error);
        }
        const FUNCDESC& desc = *member_desc->desc;
        if (desc.invkind == INVOKE_PROPERTYGET) flags = DISPATCH_PROPERTYGET;
        else if (desc.invkind == INVOKE_FUNC) flags = DISPATCH_METHOD;

        const UINT named = params->cNamedArgs;
        const UINT positional = params->cArgs - named;
        const SHORT formal = formal_count(desc);

        if (desc.invkind == INVOKE_PROPERTYGET && formal == 0 && positional > 0 && named == 0) {
            Variant object;
            DISPPARAMS empty = {nullptr, nullptr, 0, 0};
            HRESULT hr = info->Invoke(instance, member, DISPATCH_PROPERTYGET, &empty, object.put(),
                                      exception, arg_error);
            if (FAILED(hr)) return hr;
            return invoke_default_member(object.get(), params, result, exception, arg_error);
        }
        if (positional > static_cast<UINT>(formal)) {
            // A property put may pass its value as the last positional argument, unnamed.
            const bool unnamed_value = (desc.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) && named == 0 &&
                                       positional == static_cast<UINT>(formal) + 1;
            if (!unnamed_value) return DISP_E_BADPARAMCOUNT;
            return info->Invoke(instance, member, flags, params, result, exception, arg_error);
        }

        // Arguments come last-first after the named ones; build them left to right, then reverse.
        ArgumentFixer fixer(info, desc);
        std::vector<VARIANTARG> ordered(formal);
        for (SHORT i = 0; i < formal; ++i) {
            const VARIANTARG* given =
                static_cast<UINT>(i) < positional ? &params->rgvarg[params->cArgs - 1 - i] : nullptr;
            if (!fixer.fix(i, given, ordered[i])) {
                if (arg_error) *arg_error = params->cArgs - 1 - i;
                return given ? DISP_E_TYPEMISMATCH : DISP_E_PARAMNOTFOUND;
            }
        }
        std::vector<VARIANTARG> args(params->rgvarg, params->rgvarg + named);
        args.insert(args.end(), ordered.rbegin(), ordered.rend());
        DISPPARAMS fixed = {args.data(), params->rgdispidNamedArgs, static_cast<UINT>(args.size()), named};
        return info->Invoke(instance, member, flags, &fixed, result, exception, arg_error);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT invoke_by_type_info(ITypeInfo* info, IUnknown* instance, DISPID member, WORD flags,
                            DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                            UINT* arg_error) noexcept {
    HRESULT hr = invoke_corrected(info, instance, member, flags, params, result, exception, arg_error);
    // A failed call hands out no result (the platform leaves a typed null in it).
    if (FAILED(hr) && result) VariantClear(result);
    return hr;
}

}  // namespace orvane
