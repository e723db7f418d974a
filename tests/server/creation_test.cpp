// Creating objects of the registered module: COrvane by program identifier and by class
// identifier; the four other classes not at all. The module's class-object entry and its unload
// answer, called directly.
#include "built_module.h"

#include "OrvaneLib.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

using testing_support::LoadedModule;

// Used by two tests, once through the platform's registration and once through the module's own
// entry point. The names serve in failure messages and, in the first, to build program
// identifiers.
const struct {
    const char* name;
    CLSID clsid;
} kNotCreatable[] = {
    {"CProperty", CLSID_CProperty},
    {"CProperties", CLSID_CProperties},
    {"CPropertyGroup", CLSID_CPropertyGroup},
    {"CPropertyGroups", CLSID_CPropertyGroups},
};

// Takes IUnknown so that it can check an object obtained through whichever interface, and asks for
// _COrvane itself. A failed ASSERT leaves only this helper, not the test that called it. A
// registry with nothing loaded has a root named "Root".
void expect_fresh_registry(IUnknown* object) {
    com_ptr<_COrvane> registry;
    ASSERT_EQ(object->QueryInterface(IID__COrvane, registry.put_void()), S_OK);
    com_ptr<_CPropertyGroup> root;
    ASSERT_EQ(registry->get_Root(root.put()), S_OK);
    Bstr name;
    ASSERT_EQ(root->get_Name(name.put()), S_OK);
    EXPECT_EQ(name, L"Root");
}

TEST(Creation, ByProgramIdentifierAndByClassIdentifier) {
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(L"OrvaneLib.COrvane", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_COrvane);

    for (REFIID iid : {IID_IUnknown, IID_IDispatch, IID__COrvane}) {
        // Each interface is requested on a new object. The pointer can be held as IUnknown
        // whichever identifier was asked for, since every COM interface starts with IUnknown's
        // methods.
        com_ptr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, iid, object.put_void()), S_OK);
        expect_fresh_registry(object.get());
    }
}

// The four classes have no registration of their own, so the platform has nothing to create.
TEST(Creation, TheOtherFourClassesCannotBeCreated) {
    for (const auto& c : kNotCreatable) {
        com_ptr<IUnknown> object;
        HRESULT hr = CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void());
        EXPECT_EQ(hr, REGDB_E_CLASSNOTREG) << c.name;
        EXPECT_FALSE(object) << c.name;
        CLSID clsid;
        // Widens the name character by character, which is enough for these ASCII names:
        // "CProperty" gives L"OrvaneLib.CProperty".
        std::wstring progid = L"OrvaneLib." + std::wstring(c.name, c.name + strlen(c.name));
        EXPECT_TRUE(FAILED(CLSIDFromProgID(progid.c_str(), &clsid))) << c.name;
    }
}

// The module's own entry points, called as the platform calls them.
class ModuleEntryPoints : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies may call both function
    // pointers without checking them for null.
    void SetUp() override {
        ASSERT_NE(module.handle(), nullptr);
        ASSERT_NE(get_class_object, nullptr);
        ASSERT_NE(can_unload_now, nullptr);
    }

    // Declared before the two function pointers because their initialisers look the exports up in
    // it. It is destroyed after the test body's own pointers, so objects are released while the
    // module is still loaded.
    LoadedModule module{L"OrvaneLib.dll"};
    HRESULT(STDAPICALLTYPE* get_class_object)(REFCLSID, REFIID, void**) =
        module.entry<decltype(get_class_object)>("DllGetClassObject");
    HRESULT(STDAPICALLTYPE* can_unload_now)() = module.entry<decltype(can_unload_now)>("DllCanUnloadNow");
};

TEST_F(ModuleEntryPoints, ClassObjectOnlyForCOrvane) {
    com_ptr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(CLSID_COrvane, IID_IClassFactory, factory.put_void()), S_OK);
    com_ptr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__COrvane, object.put_void()), S_OK);
    expect_fresh_registry(object.get());
    com_ptr<IUnknown> aggregated;
    // IID_IUnknown is the one interface an aggregating caller may ask for, so the refusal comes
    // from the outer object being passed and not from the interface.
    EXPECT_EQ(factory->CreateInstance(object.get(), IID_IUnknown, aggregated.put_void()), CLASS_E_NOAGGREGATION);

    const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const auto& c : kNotCreatable) {
        // Starts as a non-null value that is never dereferenced, so the null check below proves
        // that the failing call cleared the output.
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(get_class_object(c.clsid, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE) << c.name;
        EXPECT_EQ(none, nullptr) << c.name;
    }
    void* none = nullptr;
    EXPECT_EQ(get_class_object(unknown, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    // The class is known here but its factory has no IDispatch, hence a different error from the
    // one for an unknown class.
    EXPECT_EQ(get_class_object(CLSID_COrvane, IID_IDispatch, &none), E_NOINTERFACE);
}

TEST_F(ModuleEntryPoints, CanUnloadOnlyWhenNoObjectOrLockIsAlive) {
    // The starting point has to be idle; otherwise the S_FALSE answers below could not be put down
    // to the object each step keeps alive.
    ASSERT_EQ(can_unload_now(), S_OK);
    com_ptr<IClassFactory> factory;
    ASSERT_EQ(get_class_object(CLSID_COrvane, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(can_unload_now(), S_FALSE) << "while a factory lives";

    com_ptr<_COrvane> registry;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__COrvane, registry.put_void()), S_OK);
    com_ptr<_CPropertyGroup> root;
    ASSERT_EQ(registry->get_Root(root.put()), S_OK);
    // From here one holder is dropped at a time, so each answer depends on what is left: first
    // registry and root, then root alone, then nothing.
    factory = nullptr;
    EXPECT_EQ(can_unload_now(), S_FALSE) << "while a registry lives";
    registry = nullptr;
    EXPECT_EQ(can_unload_now(), S_FALSE) << "while a view lives after its registry";
    root = nullptr;
    EXPECT_EQ(can_unload_now(), S_OK);

    ASSERT_EQ(get_class_object(CLSID_COrvane, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // With the factory released, the lock alone keeps the module in use.
    factory = nullptr;
    EXPECT_EQ(can_unload_now(), S_FALSE) << "while the server is locked";
    ASSERT_EQ(get_class_object(CLSID_COrvane, IID_IClassFactory, factory.put_void()), S_OK);
    // Unlocking through a new factory works because the lock counts for the module, not for the
    // factory that took it.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory = nullptr;
    EXPECT_EQ(can_unload_now(), S_OK);
}

}  // namespace
}  // namespace orvane
