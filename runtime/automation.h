#pragma once
// One template gives every class of the library its IUnknown, its IDispatch (answered from tables
// read once from the type library) and ISupportErrorInfo, so that a class holds only its own members:
//
//     class CProperty final : public implements<CProperty, _CProperty> { ... };
//
// produce<D, I> is the ABI shim of interface I: it implements I's vtable by calling D's C++
// members inside guarded(), which turns exceptions into HRESULTs. The shims of the public
// interfaces are in interfaces/shims.h; the adapter's in enumerator/variant_enumerator.h.
//
// A class's constructor and destructor are defined out of line, in the file that also sees every
// class its members hand out: the shims are instantiated there, where those types are complete.

#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/dispatch.h"
#include "runtime/errors.h"
#include "runtime/module.h"
#include "runtime/object_heap.h"
#include "runtime/type_info.h"
#include "runtime/unknown.h"

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

namespace orvane {

// Shared helpers of the ABI shims.
template <typename D, typename I>
struct produce_base : I {
protected:
    D& self() noexcept { return static_cast<D&>(*this); }

    template <typename Body>
    HRESULT call(Body&& body) noexcept {
        return guarded(__uuidof(I), std::forward<Body>(body));
    }

    // A member whose result goes to an out parameter: the slot is cleared first, so that a
    // failing call never leaves garbage in it. With no slot at all the member does not run.
    template <typename T, typename Body>
    HRESULT out(T* result, Body&& body) noexcept {
        if (!result) return call([] { raise_null_result(); });
        *result = T{};
        return call([&] { *result = to_abi(body()); });
    }

private:
    static BSTR to_abi(Bstr value) noexcept { return value.detach(); }
    static VARIANT_BOOL to_abi(bool value) noexcept { return value ? VARIANT_TRUE : VARIANT_FALSE; }
    static long to_abi(long value) noexcept { return value; }
    template <typename T>
    static T* to_abi(com_ptr<T> value) noexcept {
        return value.detach();
    }
};

// Without a shim of its own, the class implements the interface's vtable itself (with the
// helpers above).
template <typename D, typename I>
struct produce : produce_base<D, I> {};

// A class that wants to be found behind an interface pointer (for library-internal members that
// are on no interface) declares `static constexpr GUID identity`; proxies never answer it.
template <typename D>
concept has_identity = requires { D::identity; };

template <typename D, typename Default, typename... Others>
class implements : public produce<D, Default>, public produce<D, Others>..., public ISupportErrorInfo {
    static_assert(std::is_base_of_v<IDispatch, Default>, "the default interface is a dual interface");

public:
    implements(const implements&) = delete;
    implements& operator=(const implements&) = delete;

    // Objects are made and freed with nearly every call: their storage is recycled.
    static void* operator new(std::size_t size) { return object_heap::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { object_heap::release(block, size); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return hand_out(find_interface(iid), static_cast<Default*>(this), object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_oReferences.add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = m_oReferences.drop();
        if (left == 0) delete static_cast<D*>(this);
        return left;
    }

    // IDispatch, from the type library that describes the default interface.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return guarded(__uuidof(Default), [&] {
            *info = com_ptr<ITypeInfo>(interface_type_info(__uuidof(Default)).dispatch).detach();
        });
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids || count == 0) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i) {
            if (!names[i]) return E_INVALIDARG;
        }
        const DispatchTable* table = nullptr;
        if (HRESULT hr = calls(table); FAILED(hr)) return hr;
        return table->ids_of(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* arg_error) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        const DispatchTable* table = nullptr;
        if (HRESULT hr = calls(table); FAILED(hr)) return hr;
        return invoke(*table, static_cast<Default*>(this), member, flags, params, result, exception, arg_error);
    }

    // ISupportErrorInfo: every interface of the object reports rich errors.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        return iid == __uuidof(Default) || ((iid == __uuidof(Others)) || ...) ? S_OK : S_FALSE;
    }

    // The object behind an interface pointer, when it is one of this class; otherwise null.
    static com_ptr<D> implementation_of(IUnknown* object) noexcept
        requires has_identity<D>
    {
        D* found = nullptr;
        if (object) object->QueryInterface(D::identity, reinterpret_cast<void**>(&found));
        return com_ptr<D>::adopt(found);
    }

protected:
    implements() noexcept { module::object_created(); }
    virtual ~implements() { module::object_destroyed(); }

private:
    // The default interface's dispatch table: looked up once, then read without a lock.
    static HRESULT calls(const DispatchTable*& table) noexcept {
        static std::atomic<const DispatchTable*> known{nullptr};
        table = known.load(std::memory_order_acquire);
        if (table) return S_OK;
        return guarded(__uuidof(Default), [&] {
            table = &interface_type_info(__uuidof(Default)).calls;
            known.store(table, std::memory_order_release);
        });
    }

    void* find_interface(REFIID iid) noexcept {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Default)) {
            return static_cast<Default*>(this);
        }
        if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
        if constexpr (has_identity<D>) {
            if (iid == D::identity) return static_cast<D*>(this);
        }
        void* found = nullptr;
        ((found = found ? found : (iid == __uuidof(Others) ? static_cast<Others*>(this) : nullptr)), ...);
        return found;
    }

    reference_count m_oReferences;
};

// Creates an object of a library class with one reference, owned by the result.
template <typename D, typename... Args>
com_ptr<D> make(Args&&... args) {
    return com_ptr<D>::adopt(new D(std::forward<Args>(args)...));
}

}  // namespace orvane
