#include "runtime/apartment_factories.h"

#include "runtime/errors.h"
#include "runtime/module.h"
#include "runtime/single_interface.h"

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
        if (current_) return current_;
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        if (FAILED(CoGetApartmentType(&type, &qualifier)) || type == APTTYPE_NA ||
            qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA) {
            return nullptr;
        }
        ApartmentFactories* keeper = new (std::nothrow) ApartmentFactories;
        if (!keeper) return nullptr;
        if (FAILED(CoRegisterInitializeSpy(keeper, &keeper->cookie_))) {
            keeper->Release();
            return nullptr;
        }
        current_ = keeper;  // takes the creation's reference
        return keeper;
    }

    // Lets the calling thread's keeper and its factories go, and withdraws it from the platform.
    static void release_current() noexcept {
        ApartmentFactories* keeper = std::exchange(current_, nullptr);
        if (!keeper) return;
        keeper->factories_.clear();
        CoRevokeInitializeSpy(keeper->cookie_);
        keeper->Release();
    }

    IClassFactory* factory_of(REFCLSID clsid) {
        for (const Kept& kept : factories_) {
            if (kept.clsid == clsid) return kept.factory.get();
        }
        com_ptr<IClassFactory> factory;
        check(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()));
        factories_.push_back({clsid, factory});
        return factory.get();
    }

    // IInitializeSpy: only the thread's last CoUninitialize matters, before it ends the apartment.
    HRESULT STDMETHODCALLTYPE PreInitialize(DWORD, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostInitialize(HRESULT result, DWORD, DWORD) override { return result; }
    HRESULT STDMETHODCALLTYPE PreUninitialize(DWORD apartment_references) override {
        if (apartment_references == 1 && current_ == this) release_current();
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

    static thread_local ApartmentFactories* current_;  // owns one reference

    std::vector<Kept> factories_;
    ULARGE_INTEGER cookie_{};
};

thread_local ApartmentFactories* ApartmentFactories::current_ = nullptr;

}  // namespace

void create_instance(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    ApartmentFactories* apartment = ApartmentFactories::of_this_thread();
    if (!apartment) return check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object));
    check(apartment->factory_of(clsid)->CreateInstance(nullptr, iid, object));
}

void release_apartment_factories() noexcept { ApartmentFactories::release_current(); }

}  // namespace orvane
