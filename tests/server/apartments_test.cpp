// The class factories an apartment keeps (for the enumerator adapter and the DOM document) live
// no longer than the apartment, nor than the module's own objects: every apartment keeps its
// own, its end lets them go even while objects are still alive, a re-initialised thread obtains
// new ones, and both modules may unload once nothing of theirs is alive.
#include "built_module.h"

#include "OrvaneLib.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace orvane {
namespace {

using testing_support::LoadedModule;

// Both modules, held loaded by the test so that they can be asked after the apartments that
// loaded them have ended.
struct Modules {
    LoadedModule library{L"OrvaneLib.dll"};
    LoadedModule adapter{L"VariantEnum.dll"};

    static HRESULT can_unload(const LoadedModule& module) {
        auto entry = module.entry<HRESULT(STDAPICALLTYPE*)()>("DllCanUnloadNow");
        return entry ? entry() : E_FAIL;
    }
    // Asked in this order: the library lets the factories it keeps go when nothing of it is alive.
    std::pair<HRESULT, HRESULT> can_unload() const { return {can_unload(library), can_unload(adapter)}; }
};

const std::pair<HRESULT, HRESULT> kBothIdle{S_OK, S_OK};

// Runs body on a thread of its own, in a single-threaded apartment that ends (the thread's last
// CoUninitialize) when body returns. body records what it sees; the test checks it afterwards.
void in_own_apartment(const std::function<void()>& body) {
    std::thread([&] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
        body();
        CoUninitialize();
    }).join();
}

com_ptr<_CPropertyGroup> new_root(const wchar_t* xml) {
    com_ptr<_COrvane> registry;
    com_ptr<_CPropertyGroup> root;
    if (FAILED(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, registry.put_void()))) {
        return root;
    }
    BSTR text = SysAllocString(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    registry->LoadXML(&text, &loaded);
    SysFreeString(text);
    if (loaded) registry->get_Root(root.put());
    return root;
}

// A new enumerator over the group's properties, or the status of the failed request.
HRESULT enumerator_of(_CPropertyGroup* group, com_ptr<IEnumVARIANT>& enumerator) {
    com_ptr<_CProperties> properties;
    HRESULT hr = group->get_Properties(properties.put());
    return SUCCEEDED(hr) ? properties->get_NewEnum(enumerator.put()) : hr;
}

// How many items the enumerator still hands out.
long remaining(IEnumVARIANT* enumerator) {
    long count = 0;
    VARIANT item;
    VariantInit(&item);
    while (enumerator->Next(1, &item, nullptr) == S_OK) {
        VariantClear(&item);
        ++count;
    }
    return count;
}

// For Each over the group's properties: how many, or -1 when NewEnum failed.
long walk(_CPropertyGroup* group) {
    com_ptr<IEnumVARIANT> enumerator;
    return SUCCEEDED(enumerator_of(group, enumerator)) ? remaining(enumerator.get()) : -1;
}

TEST(ApartmentFactories, EachApartmentKeepsItsOwnUntilItEnds) {
    Modules modules;
    HANDLE first_walked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE first_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    long first = 0, second_before = 0, second_after = 0;
    std::pair<HRESULT, HRESULT> while_second_lives{};
    std::thread one([&] {
        in_own_apartment([&] {
            com_ptr<_CPropertyGroup> root = new_root(L"<R a='1' b='2'/>");
            if (root) first = walk(root.get());
            SetEvent(first_walked);
        });
        SetEvent(first_ended);
    });
    std::thread two([&] {
        in_own_apartment([&] {
            com_ptr<_CPropertyGroup> root = new_root(L"<R a='1' b='2' c='3'/>");
            if (!root) return;
            second_before = walk(root.get());
            WaitForSingleObject(first_ended, INFINITE);
            // The first apartment has let its factories go; this one still creates through its own.
            second_after = walk(root.get());
            while_second_lives = modules.can_unload();
        });
    });
    WaitForSingleObject(first_walked, INFINITE);
    one.join();
    two.join();
    CloseHandle(first_walked);
    CloseHandle(first_ended);

    EXPECT_EQ(first, 2);
    EXPECT_EQ(second_before, 3);
    EXPECT_EQ(second_after, 3);
    EXPECT_EQ(while_second_lives, std::make_pair(S_FALSE, S_FALSE)) << "a live registry, a kept adapter factory";
    EXPECT_EQ(modules.can_unload(), kBothIdle);
}

TEST(ApartmentFactories, EndingTheApartmentWithLiveObjectsLetsThemGoAndReinitialisingObtainsNewOnes) {
    Modules modules;
    long before = 0, open_walk = 0, after_reinit = 0;
    HRESULT uninitialised = S_OK;
    in_own_apartment([&] {
        com_ptr<_CPropertyGroup> root = new_root(L"<R a='1' b='2'/>");
        if (!root) return;
        before = walk(root.get());
        com_ptr<IEnumVARIANT> open;
        if (FAILED(enumerator_of(root.get(), open))) return;

        CoUninitialize();  // the objects outlive the apartment
        // No factory is left to create through: the request fails as any creation without an
        // apartment does.
        com_ptr<IEnumVARIANT> refused;
        uninitialised = enumerator_of(root.get(), refused);
        open_walk = remaining(open.get());  // what exists keeps working on the live document

        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // ended by in_own_apartment
        after_reinit = walk(root.get());
    });
    EXPECT_EQ(before, 2);
    EXPECT_EQ(uninitialised, CO_E_NOTINITIALIZED);
    EXPECT_EQ(open_walk, 2);
    EXPECT_EQ(after_reinit, 2);
    EXPECT_EQ(modules.can_unload(), kBothIdle);
}

TEST(ApartmentFactories, ModulesWithNothingAliveMayUnloadWhileTheApartmentLives) {
    Modules modules;
    std::pair<HRESULT, HRESULT> alive{}, released{};
    long again = 0;
    in_own_apartment([&] {
        com_ptr<_CPropertyGroup> root = new_root(L"<R a='1'/>");
        if (!root) return;
        walk(root.get());
        alive = modules.can_unload();
        root = nullptr;
        released = modules.can_unload();
        root = new_root(L"<R a='1' b='2'/>");
        if (root) again = walk(root.get());
    });
    EXPECT_EQ(alive, std::make_pair(S_FALSE, S_FALSE)) << "a live registry, a kept adapter factory";
    EXPECT_EQ(released, kBothIdle);
    EXPECT_EQ(again, 2);
    EXPECT_EQ(modules.can_unload(), kBothIdle);
}

}  // namespace
}  // namespace orvane
