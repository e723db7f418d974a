#include "runtime/apartment_factories.h"

#include "runtime/errors.h"
#include "runtime/module.h"
#include "runtime/single_interface.h"
#include "runtime/thread_slot.h"

#include <objbase.h>

#include <new>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// The factories one apartment has obtained. It is registered as the thread's initialize spy and
// holds the module loaded while it lives.
class ApartmentFactories final : public single_interface<IInitializeSpy> {
public:
    // The calling thread's keeper, made on first use; null where the thread has no apartment of
    // its own, since no spy of the thread would see that apartment end.
    static ApartmentFactories* of_this_thread() noexcept {
        if (ApartmentFactories* keeper = m_oCurrent.get()) return keeper;
        if (!m_oCurrent.usable()) return nullptr;
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        if (FAILED(CoGetApartmentType(&type, &qualifier)) || type == APTTYPE_NA ||
            qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA) {
            return nullptr;
        }
        ApartmentFactories* keeper = new (std::nothrow) ApartmentFactories;
        if (!keeper) return nullptr;
        if (FAILED(CoRegisterInitializeSpy(keeper, &keeper->m_nCookie))) {
            keeper->Release();
            return nullptr;
        }
        m_oCurrent.set(keeper);  // takes the creation's reference
        return keeper;
    }

    // Lets the calling thread's keeper and its factories go, and withdraws it from the platform.
    static void release_current() noexcept {
        ApartmentFactories* keeper = m_oCurrent.get();
        if (!keeper) return;
        m_oCurrent.set(nullptr);
        keeper->m_aFactories.clear();
        CoRevokeInitializeSpy(keeper->m_nCookie);
        keeper->Release();
    }

    IClassFactory* factory_of(REFCLSID clsid) {
        for (const Kept& kept : m_aFactories) {
            if (kept.clsid == clsid) return kept.factory.get();
        }
        com_ptr<IClassFactory> factory;
        check(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()));
        m_aFactories.push_back({clsid, factory});
        return factory.get();
    }

    // IInitializeSpy: only the thread's last CoUninitialize matters, before it ends the apartment.
    HRESULT STDMETHODCALLTYPE PreInitialize(DWORD, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostInitialize(HRESULT result, DWORD, DWORD) override { return result; }
    HRESULT STDMETHODCALLTYPE PreUninitialize(DWORD apartment_references) override {
        if (apartment_references == 1 && m_oCurrent.get() == this) release_current();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostUninitialize(DWORD) override { return S_OK; }

private:
    struct Kept {
        CLSID clsid;
        com_ptr<IClassFactory> factory;
    };

    ApartmentFactories() noexcept { module::kept(true); }
    ~ApartmentFactories() override { module::kept(false); }

    static ThreadSlot<ApartmentFactories> m_oCurrent;  // owns one reference of each thread's keeper

    std::vector<Kept> m_aFactories;
    ULARGE_INTEGER m_nCookie{};
};

ThreadSlot<ApartmentFactories> ApartmentFactories::m_oCurrent;

}  // namespace

void create_instance(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    ApartmentFactories* apartment = ApartmentFactories::of_this_thread();
    if (!apartment) return check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object));
    check(apartment->factory_of(clsid)->CreateInstance(nullptr, iid, object));
}

void release_apartment_factories() noexcept { ApartmentFactories::release_current(); }

}  // namespace orvane
