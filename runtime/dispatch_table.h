#pragma once
// What IDispatch needs to know of one interface, read from its type description once, when the
// first object of the interface is called: the names that clients look up and, for each member,
// how a call reaches it. Calls are then answered from these tables without asking the type
// description again.

#include "runtime/com_ptr.h"
#include "runtime/variant.h"

#include <oaidl.h>

#include <string>
#include <vector>

namespace orvane {

// A name as clients may spell it: compared without regard to case, as the platform compares
// the ASCII names of type descriptions.
class FoldedName {
public:
    explicit FoldedName(const wchar_t* name);
    bool matches(const wchar_t* name) const noexcept;

private:
    std::wstring m_sFolded;
};

// One parameter a caller passes (neither the result nor a property put's value).
struct Parameter {
    explicit Parameter(const wchar_t* spelled) : name(spelled) {}

    FoldedName name;
    VARTYPE type = VT_EMPTY;  // declared: VT_BSTR, VT_I4, ...; VT_DISPATCH or VT_UNKNOWN for an interface pointer
    bool by_reference = false;  // declared as a pointer to that type
    IID iid = IID_NULL;         // of an interface pointer
    bool optional = false;
    Variant default_value;  // recorded default, or empty
};

// A member as a call reaches it: a method of the vtable that answers an HRESULT.
struct Member {
    DISPID id;
    INVOKEKIND kind;
    SHORT vtable_offset;  // in bytes
    std::vector<Parameter> parameters;
    bool takes_value = false;  // a property put: the assigned value comes after the parameters
    Parameter value{L""};       // its type
    bool answers = false;      // the last parameter is an out pointer to the result
    Parameter result{L""};      // its type
};

class DispatchTable {
public:
    // The table of the interface that `vtable` (a TKIND_INTERFACE description) describes.
    explicit DispatchTable(ITypeInfo* vtable);

    // GetIDsOfNames: names[0] is a member, the others its parameters (answered by position).
    HRESULT ids_of(const LPOLESTR* names, UINT count, DISPID* ids) const noexcept;

    // The member that a call of `id` with `flags` reaches, or null.
    const Member* member(DISPID id, WORD flags) const noexcept;

    // The most parameters any member of a described interface takes; calls keep their
    // arguments on the stack.
    static constexpr size_t max_parameters = 8;

private:
    struct Name {
        FoldedName name;
        DISPID id;
    };

    void add_member(ITypeInfo* vtable, const FUNCDESC& desc);
    void add_inherited_names(ITypeInfo* info);

    std::vector<Member> m_aMembers;
    std::vector<Name> m_aNames;
};

}  // namespace orvane
