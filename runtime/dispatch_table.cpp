/*
 * Builds the lookup tables for one interface and answers name and member queries from them by
 * linear search. The constructor turns each function the interface declares into a member plus,
 * once per DISPID, a name; it then walks the base interfaces, which contribute names only. A
 * description that cannot be called through this scheme makes `check` throw out of the
 * constructor, so a half-filled table is never used. Afterwards a client's call passes first
 * through `ids_of`, for the DISPID and parameter positions, and then through `member`, which
 * separates the accessors sharing that DISPID by the kind of call.
 */
#include "runtime/dispatch_table.h"

#include "runtime/errors.h"

namespace orvane {

namespace {

// Letters outside a to z pass unchanged, so an accented letter matches only its exact spelling.
wchar_t fold(wchar_t c) noexcept { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Releases what the type description hands out for the duration of one read.
class FuncDescOf {
public:
    // When the description cannot be had, `check` throws here and the destructor does not run, so
    // nothing is released. The type info is held as a plain pointer and must outlive this object.
    FuncDescOf(ITypeInfo* info, UINT index) : m_pInfo(info) { check(info->GetFuncDesc(index, &m_pDesc)); }
    ~FuncDescOf() { m_pInfo->ReleaseFuncDesc(m_pDesc); }
    FuncDescOf(const FuncDescOf&) = delete;
    FuncDescOf& operator=(const FuncDescOf&) = delete;
    const FUNCDESC& operator*() const noexcept { return *m_pDesc; }

private:
    ITypeInfo* m_pInfo;
    FUNCDESC* m_pDesc = nullptr;
};

class TypeAttrOf {
public:
    explicit TypeAttrOf(ITypeInfo* info) : m_pInfo(info) { check(info->GetTypeAttr(&m_pAttr)); }
    ~TypeAttrOf() { m_pInfo->ReleaseTypeAttr(m_pAttr); }
    TypeAttrOf(const TypeAttrOf&) = delete;
    TypeAttrOf& operator=(const TypeAttrOf&) = delete;
    const TYPEATTR* operator->() const noexcept { return m_pAttr; }

private:
    ITypeInfo* m_pInfo;
    TYPEATTR* m_pAttr = nullptr;
};

// The automation type of a pointer to the user-defined type `desc` refers to: an interface.
VARTYPE interface_type(ITypeInfo* info, const TYPEDESC& desc, IID* iid) {
    com_ptr<ITypeInfo> target;
    check(info->GetRefTypeInfo(desc.hreftype, target.put()));
    // Declared after `target`, so the attributes are released while their type info is still held.
    TypeAttrOf attr(target.get());
    *iid = attr->guid;
    if (attr->typekind == TKIND_DISPATCH) return VT_DISPATCH;
    // A dual interface derives from IDispatch even when it is described by its vtable, hence
    // VT_DISPATCH.
    if (attr->typekind == TKIND_INTERFACE) return (attr->wTypeFlags & TYPEFLAG_FDUAL) ? VT_DISPATCH : VT_UNKNOWN;
    // This status is a failure, so `check` throws and the return below is never reached; enums and
    // records end here.
    check(TYPE_E_UNSUPFORMAT);
    return VT_EMPTY;
}

bool is_interface_pointer(const TYPEDESC& desc) {
    return desc.vt == VT_PTR && desc.lptdesc->vt == VT_USERDEFINED;
}

// Fills in the type of a parameter from its description.
void describe_type(ITypeInfo* info, const TYPEDESC& desc, Parameter& parameter) {
    const TYPEDESC* type = &desc;
    // Strips one level of indirection, except the one that belongs to an interface pointer. A
    // long* becomes VT_I4 by reference, an interface pointer stays by value, and a pointer to an
    // interface pointer becomes that interface by reference.
    if (type->vt == VT_PTR && !is_interface_pointer(*type)) {
        parameter.by_reference = true;
        type = type->lptdesc;
    }
    if (is_interface_pointer(*type)) {
        parameter.type = interface_type(info, *type->lptdesc, &parameter.iid);
    } else if (type->vt == VT_USERDEFINED || type->vt == VT_PTR || type->vt == VT_SAFEARRAY || type->vt == VT_CARRAY) {
        // A second plain pointer level, as in long**, still shows VT_PTR here and is refused, as
        // is a user-defined type passed by value.
        check(TYPE_E_UNSUPFORMAT);
    } else {
        parameter.type = type->vt;
        if (type->vt == VT_DISPATCH) parameter.iid = IID_IDispatch;
        if (type->vt == VT_UNKNOWN) parameter.iid = IID_IUnknown;
    }
}

}  // namespace

FoldedName::FoldedName(const wchar_t* name) {
    for (const wchar_t* c = name; *c; ++c) m_sFolded.push_back(fold(*c));
}

// The final length test rejects a mere prefix: against ITEM, "ite" ends the loop at 3 of 4
// characters, while "items" fails inside it at index 4.
bool FoldedName::matches(const wchar_t* name) const noexcept {
    size_t i = 0;
    for (; name[i]; ++i) {
        if (i == m_sFolded.size() || fold(name[i]) != m_sFolded[i]) return false;
    }
    return i == m_sFolded.size();
}

DispatchTable::DispatchTable(ITypeInfo* vtable) {
    WORD count = 0;
    {
        TypeAttrOf attr(vtable);
        count = attr->cFuncs;
    }
    // The temporary description lives until the end of this statement, so it stays valid
    // throughout `add_member`.
    for (WORD i = 0; i < count; ++i) add_member(vtable, *FuncDescOf(vtable, i));
    // The platform's name lookup also finds the inherited members; no call reaches them.
    add_inherited_names(vtable);
}

void DispatchTable::add_member(ITypeInfo* vtable, const FUNCDESC& desc) {
    // Room for the parameters, a property put's value or the result, and the member's own name.
    constexpr UINT most_names = max_parameters + 2;
    // Up to 9 described parameters pass: 8 from the caller plus a result or an assigned value.
    // With the member's own name they fill the 10 entries of `names`.
    if (desc.cParams >= static_cast<SHORT>(most_names)) check(TYPE_E_UNSUPFORMAT);
    BSTR names[most_names] = {};
    UINT named = 0;
    check(vtable->GetNames(desc.memid, names, most_names, &named));
    std::vector<Bstr> owned;
    for (UINT i = 0; i < named; ++i) owned.push_back(Bstr::adopt(names[i]));

    const bool virtual_method = desc.funckind == FUNC_PUREVIRTUAL || desc.funckind == FUNC_VIRTUAL;
    if (!virtual_method || desc.callconv != CC_STDCALL || desc.elemdescFunc.tdesc.vt != VT_HRESULT) {
        check(TYPE_E_UNSUPFORMAT);
    }
    Member member{desc.memid, desc.invkind, desc.oVft, {}};
    // `formal` shrinks to the parameters a caller passes. A get with an index and a result has
    // cParams 2 and ends at 1; so does a put with an index and a value.
    SHORT formal = desc.cParams;
    if (formal > 0 && (desc.lprgelemdescParam[formal - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) {
        --formal;
        member.answers = true;
        describe_type(vtable, desc.lprgelemdescParam[formal].tdesc, member.result);
        if (!member.result.by_reference) check(TYPE_E_UNSUPFORMAT);
    }
    if (desc.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) {
        member.takes_value = true;
        --formal;
    }
    // Catches a put described without any parameter, which arrives here as -1, and nine parameters
    // with neither result nor value.
    if (formal < 0 || formal > static_cast<SHORT>(max_parameters)) check(TYPE_E_UNSUPFORMAT);
    for (SHORT i = 0; i < formal; ++i) {
        const ELEMDESC& element = desc.lprgelemdescParam[i];
        const PARAMDESC& flags = element.paramdesc;
        if (flags.wParamFlags & PARAMFLAG_FLCID) check(TYPE_E_UNSUPFORMAT);
        // The names of a property put's parameters are those of its get, which may have fewer.
        const UINT name_index = static_cast<UINT>(i) + 1;
        // Entry 0 of `owned` is the member's name, so parameter 0 takes entry 1.
        Parameter parameter(name_index < named ? owned[name_index].get() : L"");
        describe_type(vtable, element.tdesc, parameter);
        parameter.optional = (flags.wParamFlags & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT)) != 0;
        if ((flags.wParamFlags & PARAMFLAG_FHASDEFAULT) && flags.pparamdescex) {
            parameter.default_value = Variant(flags.pparamdescex->varDefaultValue);
        }
        member.parameters.push_back(std::move(parameter));
    }
    // `formal` now indexes the entry just past the caller's parameters, which is the assigned
    // value.
    if (member.takes_value) describe_type(vtable, desc.lprgelemdescParam[formal].tdesc, member.value);

    bool known = false;
    // A property's get and put share a DISPID: they become two members but need one name.
    for (const Name& name : m_aNames) known = known || name.id == desc.memid;
    if (!known && named > 0) m_aNames.push_back(Name{FoldedName(owned[0].get()), desc.memid});
    m_aMembers.push_back(std::move(member));
}

// Inherited names follow the interface's own, nearer bases first, so `ids_of` finds the most
// derived spelling first. The recursion ends at an interface without a base.
void DispatchTable::add_inherited_names(ITypeInfo* info) {
    TypeAttrOf attr(info);
    for (WORD i = 0; i < attr->cImplTypes; ++i) {
        HREFTYPE ref = 0;
        com_ptr<ITypeInfo> base;
        check(info->GetRefTypeOfImplType(i, &ref));
        check(info->GetRefTypeInfo(ref, base.put()));
        TypeAttrOf base_attr(base.get());
        for (WORD f = 0; f < base_attr->cFuncs; ++f) {
            FuncDescOf desc(base.get(), f);
            Bstr name;
            UINT named = 0;
            check(base->GetNames((*desc).memid, name.put(), 1, &named));
            if (named == 1) m_aNames.push_back(Name{FoldedName(name.get()), (*desc).memid});
        }
        add_inherited_names(base.get());
    }
}

HRESULT DispatchTable::ids_of(const LPOLESTR* names, UINT count, DISPID* ids) const noexcept {
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const Name* found = nullptr;
    for (const Name& name : m_aNames) {
        if (name.name.matches(names[0])) {
            found = &name;
            break;
        }
    }
    if (!found) return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        // All members with this DISPID are searched, since a put may lack names that its get has;
        // the first match fixes the position. One unknown name fails the call, yet the others are
        // still answered.
        for (const Member& member : m_aMembers) {
            if (member.id != found->id) continue;
            for (size_t p = 0; p < member.parameters.size() && ids[i] == DISPID_UNKNOWN; ++p) {
                if (member.parameters[p].name.matches(names[i])) ids[i] = static_cast<DISPID>(p);
            }
        }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// `flags` may combine kinds: method or get (1 | 2) reaches a get (2), whereas a put (4) does not.
// The first match in declaration order wins.
const Member* DispatchTable::member(DISPID id, WORD flags) const noexcept {
    for (const Member& member : m_aMembers) {
        if (member.id == id && (member.kind & flags)) return &member;
    }
    return nullptr;
}

}  // namespace orvane
