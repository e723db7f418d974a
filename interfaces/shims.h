/*
 * Adapts COM calls on the library's interfaces to plain C++ members of an implementing class D.
 * Each specialisation of produce pairs D with one interface and reaches the object through self().
 * Methods that hand back a result run their lambda through out, and those without one run it
 * through call, so the member's work happens inside that wrapper. The lambdas capture parameters
 * by reference and are therefore only valid until the method returns. A member that D lacks, or
 * whose type does not fit, shows up as a compile error when the template is instantiated.
 */
#pragma once
// The vtables of the public interfaces that OrvaneLib.idl declares: each method checks its out
// parameter, calls the C++ member of the same name, and turns what that member throws into the
// status it returns. The object model's classes include this; the module does not.

#include "OrvaneLib.h"
#include "runtime/automation.h"
#include "runtime/variant.h"

namespace orvane {

// The order of methods here is free: override ties each one to a slot that the interface
// declaration fixes, so a signature that drifts from that declaration does not compile.
template <typename D>
struct produce<D, _COrvane> : produce_base<D, _COrvane> {
    HRESULT STDMETHODCALLTYPE get_Root(_CPropertyGroup** result) override {
        return this->out(result, [&] { return this->self().Root(); });
    }
    HRESULT STDMETHODCALLTYPE Load(BSTR* xmlSource, VARIANT_BOOL* result) override {
        // by_reference is called inside the lambda, not before it, so that its exception is raised
        // under out and does not cross the COM boundary.
        return this->out(result, [&] { return this->self().Load(by_reference(xmlSource)); });
    }
    HRESULT STDMETHODCALLTYPE LoadXML(BSTR* bstrXML, VARIANT_BOOL* result) override {
        return this->out(result, [&] { return this->self().LoadXML(by_reference(bstrXML)); });
    }
    HRESULT STDMETHODCALLTYPE Save(BSTR* strDec) override {
        // Save has no result to fill, so it goes through call. The string is only read here;
        // nothing is written back through strDec.
        return this->call([&] { this->self().Save(by_reference(strDec)); });
    }

private:
    // An [in, out] string passed as no reference at all is refused rather than read as empty.
    static BSTR by_reference(BSTR* value) {
        if (!value) raise_null_reference();
        // Copies the pointer, not the characters, so the string still belongs to the caller. A
        // null BSTR inside a valid reference passes through; by COM convention it means an empty
        // string.
        return *value;
    }
};

template <typename D>
struct produce<D, _CProperty> : produce_base<D, _CProperty> {
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* result) override {
        return this->out(result, [&] { return this->self().Name(); });
    }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* result) override {
        return this->out(result, [&] { return this->self().Value(); });
    }
    HRESULT STDMETHODCALLTYPE put_Value(BSTR strNew) override {
        // The getter and the setter share the name Value on D and are told apart by argument
        // count.
        return this->call([&] { this->self().Value(strNew); });
    }
};

// Read-only at this interface: it offers a count, lookup and enumeration, while adding and
// removing go through _CPropertyGroup.
template <typename D>
struct produce<D, _CProperties> : produce_base<D, _CProperties> {
    HRESULT STDMETHODCALLTYPE get_Count(LONG* result) override {
        return this->out(result, [&] { return this->self().Count(); });
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, _CProperty** result) override {
        // The index is handed on as a whole VARIANT, so which kinds of index are accepted is
        // decided by Item in D.
        return this->out(result, [&] { return this->self().Item(index); });
    }
    HRESULT STDMETHODCALLTYPE get_NewEnum(IEnumVARIANT** result) override {
        return this->out(result, [&] { return this->self().NewEnum(); });
    }
};

template <typename D>
struct produce<D, _CPropertyGroup> : produce_base<D, _CPropertyGroup> {
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* result) override {
        return this->out(result, [&] { return this->self().Name(); });
    }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* result) override {
        return this->out(result, [&] { return this->self().Value(); });
    }
    HRESULT STDMETHODCALLTYPE put_Value(BSTR strNew) override {
        return this->call([&] { this->self().Value(strNew); });
    }
    HRESULT STDMETHODCALLTYPE AddProperty(BSTR strName, BSTR strValue, _CProperty** result) override {
        return this->out(result, [&] { return this->self().AddProperty(strName, strValue); });
    }
    HRESULT STDMETHODCALLTYPE RemoveProperty(VARIANT index) override {
        return this->call([&] { this->self().RemoveProperty(index); });
    }
    HRESULT STDMETHODCALLTYPE AddPropertyGroup(BSTR strName, BSTR strValue, _CPropertyGroup** result) override {
        return this->out(result, [&] { return this->self().AddPropertyGroup(strName, strValue); });
    }
    HRESULT STDMETHODCALLTYPE RemovePropertyGroup(VARIANT index) override {
        return this->call([&] { this->self().RemovePropertyGroup(index); });
    }
    HRESULT STDMETHODCALLTYPE get_Properties(_CProperties** result) override {
        return this->out(result, [&] { return this->self().Properties(); });
    }
    HRESULT STDMETHODCALLTYPE get_PropertyGroups(_CPropertyGroups** result) override {
        return this->out(result, [&] { return this->self().PropertyGroups(); });
    }
    HRESULT STDMETHODCALLTYPE get_SubPropGroup(BSTR strSub, VARIANT_BOOL bCreate, _CPropertyGroup** result) override {
        // Turns the Automation boolean into a C++ bool by comparing with VARIANT_FALSE, which is
        // 0. A caller passing 1 instead of VARIANT_TRUE (-1) therefore still gets true.
        return this->out(result, [&] { return this->self().SubPropGroup(strSub, bCreate != VARIANT_FALSE); });
    }
    HRESULT STDMETHODCALLTYPE AddPropertyGroupObj(_CPropertyGroup** oPropGrp) override {
        // A missing reference and a reference holding a null object both reach the member as
        // nullptr, unlike the strings of _COrvane, where a missing reference raises an error.
        return this->call([&] { this->self().AddPropertyGroupObj(oPropGrp ? *oPropGrp : nullptr); });
    }
    HRESULT STDMETHODCALLTYPE getNamedProp(BSTR Name, BSTR Default, BSTR* result) override {
        return this->out(result, [&] { return this->self().getNamedProp(Name, Default); });
    }
};

template <typename D>
struct produce<D, _CPropertyGroups> : produce_base<D, _CPropertyGroups> {
    HRESULT STDMETHODCALLTYPE get_Count(LONG* result) override {
        return this->out(result, [&] { return this->self().Count(); });
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, _CPropertyGroup** result) override {
        // The element type is the group interface, so a caller can walk down the tree from an item
        // through its own get_PropertyGroups.
        return this->out(result, [&] { return this->self().Item(index); });
    }
    HRESULT STDMETHODCALLTYPE get_NewEnum(IEnumVARIANT** result) override {
        return this->out(result, [&] { return this->self().NewEnum(); });
    }
};

}  // namespace orvane
