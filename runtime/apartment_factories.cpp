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

class ApartmentFactories;

// The calling thread's keeper, in a slot of the platform's thread-local storage: the compiler's
// thread_local is emulated on this platform and costs several times as much per access, which
// every For Each pays.
class KeeperSlot {
public:
    KeeperSlot() noexcept : index_(TlsAlloc()) {}
    ~KeeperSlot() {
        if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
    }
    KeeperSlot(const KeeperSlot&) = delete;
    KeeperSlot& operator=(const KeeperSlot&) = delete;

    bool usable() const noexcept { return index_ != TLS_OUT_OF_INDEXES; }
    ApartmentFactories* get() const noexcept {
        return usable() ? static_cast<ApartmentFactories*>(TlsGetValue(index_)) : nullptr;
    }
    void set(ApartmentFactories* keeper) noexcept {
        if (usable()) TlsSetValue(index_, keeper);
    }

private:
    DWORD index_;
};

// The factories one apartment has obtained. It is registered as the thread's initialize spy and
// holds the module loaded while it lives.
class ApartmentFactories final : public single_interface<IInitializeSpy> {
public:
    // The calling thread's keeper, made on first use; null where the thread has no apartment of
    // its own, since no spy of the thread would see that apartment end.
    static ApartmentFactories* of_this_thread() noexcept {
        if (ApartmentFactories* keeper = current_.get()) return keeper;
        if (!current_.usable()) return nullptr;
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
        current_.set(keeper);  // takes the creation's reference
        return keeper;
    }

    // Lets the calling thread's keeper and its factories go, and withdraws it from the platform.
    static void release_current() noexcept {
        ApartmentFactories* keeper = current_.get();
        if (!keeper) return;
        current_.set(nullptr);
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
        if (apartment_references == 1 && current_.get() == this) release_current();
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

    static KeeperSlot current_;  // owns one reference of each thread's keeper

    std::vector<Kept> factories_;
    ULARGE_INTEGER cookie_{};
};

KeeperSlot ApartmentFactories::current_;

}  // namespace

void create_instance(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    ApartmentFactories* apartment = ApartmentFactories::of_this_thread();
    if (!apartment) return check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object));
    check(apartment->factory_of(clsid)->CreateInstance(nullptr, iid, object));
}

void release_apartment_factories() noexcept { ApartmentFactories::release_current(); }

}  // namespace orvane
