// Self-registration of the built OrvaneLib.dll: what it records, registering twice, and
// unregistering followed by registering again. These tests change the prefix's registration, so
// CTest runs them alone; each ends with the module registered, whatever happened.
#include "built_module.h"

#include "OrvaneLib.h"
#include "runtime/com_ptr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing_support::LoadedModule;

std::wstring text_of(const GUID& guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

std::string narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = towlower(c);
    return text;
}

// One registry value under HKEY_CLASSES_ROOT: key, value name (null: the default value).
struct Value {
    std::wstring key;
    const wchar_t* name;
};

// Every value that registration records, with what it holds; the module's path is compared
// without regard to case.
std::vector<std::pair<Value, std::wstring>> expected_registration(const std::wstring& module_path) {
    const std::wstring clsid = L"CLSID\\" + text_of(CLSID_COrvane);
    const std::wstring libid = text_of(LIBID_OrvaneLib);
    std::vector<std::pair<Value, std::wstring>> values = {
        {{clsid + L"\\InprocServer32", nullptr}, lower(module_path)},
        {{clsid + L"\\InprocServer32", L"ThreadingModel"}, L"apartment"},
        {{clsid + L"\\ProgID", nullptr}, L"orvanelib.corvane"},
        {{L"OrvaneLib.COrvane\\CLSID", nullptr}, lower(text_of(CLSID_COrvane))},
        {{L"TypeLib\\" + libid + L"\\1.0", nullptr}, L"quenvale orvane library version 1.0"},
        {{L"TypeLib\\" + libid + L"\\1.0\\0\\win32", nullptr}, lower(module_path)},
    };
    // The interfaces are known for marshaling, through the type library.
    for (const IID& iid : {IID__COrvane, IID__CProperty, IID__CProperties, IID__CPropertyGroup, IID__CPropertyGroups}) {
        const std::wstring key = L"Interface\\" + text_of(iid);
        values.push_back({{key + L"\\TypeLib", nullptr}, lower(libid)});
        values.push_back({{key + L"\\ProxyStubClsid32", nullptr}, L"{00020424-0000-0000-c000-000000000046}"});
    }
    return values;
}

// Keys that registration never writes: the classes that clients may not create.
std::vector<std::wstring> never_registered() {
    std::vector<std::wstring> keys;
    for (const CLSID& clsid : {CLSID_CProperty, CLSID_CProperties, CLSID_CPropertyGroup, CLSID_CPropertyGroups}) {
        keys.push_back(L"CLSID\\" + text_of(clsid));
    }
    for (const wchar_t* name : {L"CProperty", L"CProperties", L"CPropertyGroup", L"CPropertyGroups"}) {
        keys.push_back(std::wstring(L"OrvaneLib.") + name);
    }
    return keys;
}

// The value, in lower case, or nothing when it is not there.
std::optional<std::wstring> read(const Value& value) {
    wchar_t data[1024] = {};
    DWORD size = sizeof(data);
    if (RegGetValueW(HKEY_CLASSES_ROOT, value.key.c_str(), value.name, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return lower(data);
}

bool key_exists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module.handle(), nullptr);
        ASSERT_NE(register_server, nullptr);
        ASSERT_NE(unregister_server, nullptr);
    }
    void TearDown() override {
        if (register_server) {
            EXPECT_EQ(register_server(), S_OK) << "the module is left unregistered";
        }
    }

    void ExpectRegistered() {
        for (const auto& [value, expected] : expected_registration(path)) {
            EXPECT_EQ(read(value).value_or(L"<missing>"), expected)
                << narrow(value.key) << " " << narrow(value.name ? value.name : L"(default)");
        }
        for (const std::wstring& key : never_registered()) EXPECT_FALSE(key_exists(key)) << narrow(key);
    }

    void ExpectCreatable(bool creatable) {
        com_ptr<IUnknown> object;
        HRESULT hr = CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, object.put_void());
        EXPECT_EQ(hr, creatable ? S_OK : REGDB_E_CLASSNOTREG);
        CLSID clsid;
        EXPECT_EQ(SUCCEEDED(CLSIDFromProgID(L"OrvaneLib.COrvane", &clsid)), creatable);
        com_ptr<ITypeLib> library;
        EXPECT_EQ(SUCCEEDED(LoadRegTypeLib(LIBID_OrvaneLib, 1, 0, 0, library.put())), creatable);
    }

    LoadedModule module{L"OrvaneLib.dll"};
    const std::wstring& path = module.path();
    HRESULT(STDAPICALLTYPE* register_server)() = module.entry<decltype(register_server)>("DllRegisterServer");
    HRESULT(STDAPICALLTYPE* unregister_server)() = module.entry<decltype(unregister_server)>("DllUnregisterServer");
};

TEST_F(Registration, RecordsTheClassTheProgramIdentifierAndTheTypeLibrary) {
    ASSERT_EQ(register_server(), S_OK);
    ExpectRegistered();
    ExpectCreatable(true);
}

TEST_F(Registration, RegisteringTwiceIsFine) {
    ASSERT_EQ(register_server(), S_OK);
    ASSERT_EQ(register_server(), S_OK);
    ExpectRegistered();
    ExpectCreatable(true);
}

TEST_F(Registration, UnregisterRemovesWhatRegisterRecordedAndRegisterRestoresIt) {
    ASSERT_EQ(register_server(), S_OK);
    ASSERT_EQ(unregister_server(), S_OK);
    for (const auto& [value, expected] : expected_registration(path)) {
        EXPECT_FALSE(read(value)) << narrow(value.key) << " is left";
    }
    EXPECT_FALSE(key_exists(L"CLSID\\" + text_of(CLSID_COrvane)));
    EXPECT_FALSE(key_exists(L"OrvaneLib.COrvane"));
    EXPECT_FALSE(key_exists(L"TypeLib\\" + text_of(LIBID_OrvaneLib) + L"\\1.0"));
    ExpectCreatable(false);

    // Nothing left to remove is no failure.
    EXPECT_EQ(unregister_server(), S_OK);

    ASSERT_EQ(register_server(), S_OK);
    ExpectRegistered();
    ExpectCreatable(true);
}

}  // namespace
}  // namespace orvane
