// Self-registration of the built modules, OrvaneLib.dll and VariantEnum.dll, run as one table:
// what each records, registering twice, and unregistering followed by registering again. These
// tests change the prefix's registration, so CTest runs them alone, and registers both modules
// again after them even when one of them crashed; each also ends with its module registered.
// On 64-bit Windows the other architecture's build may be registered beside this one:
// unregistering this one leaves that one's registration whole.
#include "built_module.h"

#include "OrvaneLib.h"
#include "VariantEnum.h"
#include "runtime/com_ptr.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::narrow;
using testing_support::LoadedModule;

std::wstring text_of(const GUID& guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = towlower(c);
    return text;
}

// What one module registers: its creatable class, its type library and the interfaces that the
// library makes known for marshaling, and the classes that clients may not create.
struct ModuleRegistration {
    const char* name;  // of the test case
    const wchar_t* file;
    const wchar_t* program_id;  // version-independent; the versioned one adds ".1"
    CLSID clsid;
    IID default_interface;
    GUID libid;
    const wchar_t* library_text;  // in lower case
    std::vector<IID> interfaces;
    std::vector<std::pair<CLSID, const wchar_t*>> not_creatable;  // class and program identifier
};

const ModuleRegistration kModules[] = {
    {"OrvaneLib",
     L"OrvaneLib.dll",
     L"OrvaneLib.COrvane",
     CLSID_COrvane,
     IID__COrvane,
     LIBID_OrvaneLib,
     L"quenvale orvane library version 1.0",
     {IID__COrvane, IID__CProperty, IID__CProperties, IID__CPropertyGroup, IID__CPropertyGroups},
     {{CLSID_CProperty, L"OrvaneLib.CProperty"},
      {CLSID_CProperties, L"OrvaneLib.CProperties"},
      {CLSID_CPropertyGroup, L"OrvaneLib.CPropertyGroup"},
      {CLSID_CPropertyGroups, L"OrvaneLib.CPropertyGroups"}}},
    {"VariantEnum",
     L"VariantEnum.dll",
     L"VariantEnum.VariantEnumerator",
     CLSID_VariantEnumerator,
     IID_IVariantEnumerator,
     LIBID_VariantEnum,
     L"variant enumerator adapter 1.0",
     {IID_IVariantWalker, IID_IVariantEnumerator},
     {}},
};

// The registry view of the build of the other architecture, and the type library's platform of
// each build.
constexpr REGSAM peer_view = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
const wchar_t* const own_platform = sizeof(void*) == 8 ? L"win64" : L"win32";
const wchar_t* const peer_platform = sizeof(void*) == 8 ? L"win32" : L"win64";

std::wstring versioned_program_id(const ModuleRegistration& module) { return std::wstring(module.program_id) + L".1"; }

std::wstring type_library_path_key(const ModuleRegistration& module, const wchar_t* platform) {
    return L"TypeLib\\" + text_of(module.libid) + L"\\1.0\\0\\" + platform;
}

// One registry value under HKEY_CLASSES_ROOT: key, value name (null: the default value).
struct Value {
    std::wstring key;
    const wchar_t* name;
};

// Every value that registration records, with what it holds; the module's path is compared
// without regard to case.
std::vector<std::pair<Value, std::wstring>> expected_registration(const ModuleRegistration& module,
                                                                  const std::wstring& module_path) {
    const std::wstring clsid = L"CLSID\\" + text_of(module.clsid);
    const std::wstring libid = text_of(module.libid);
    std::vector<std::pair<Value, std::wstring>> values = {
        {{clsid + L"\\InprocServer32", nullptr}, lower(module_path)},
        {{clsid + L"\\InprocServer32", L"ThreadingModel"}, L"apartment"},
        {{clsid + L"\\ProgID", nullptr}, lower(versioned_program_id(module))},
        {{clsid + L"\\VersionIndependentProgID", nullptr}, lower(module.program_id)},
        {{std::wstring(module.program_id) + L"\\CLSID", nullptr}, lower(text_of(module.clsid))},
        {{std::wstring(module.program_id) + L"\\CurVer", nullptr}, lower(versioned_program_id(module))},
        {{versioned_program_id(module) + L"\\CLSID", nullptr}, lower(text_of(module.clsid))},
        {{L"TypeLib\\" + libid + L"\\1.0", nullptr}, module.library_text},
        {{type_library_path_key(module, own_platform), nullptr}, lower(module_path)},
    };
    // The interfaces are known for marshaling, through the type library.
    for (const IID& iid : module.interfaces) {
        const std::wstring key = L"Interface\\" + text_of(iid);
        values.push_back({{key + L"\\TypeLib", nullptr}, lower(libid)});
        values.push_back({{key + L"\\ProxyStubClsid32", nullptr}, L"{00020424-0000-0000-c000-000000000046}"});
    }
    return values;
}

// Keys that registration never writes: the classes that clients may not create.
std::vector<std::wstring> never_registered(const ModuleRegistration& module) {
    std::vector<std::wstring> keys;
    for (const auto& [clsid, program_id] : module.not_creatable) {
        keys.push_back(L"CLSID\\" + text_of(clsid));
        keys.push_back(program_id);
    }
    return keys;
}

// The value, in lower case, or nothing when it is not there; view selects a registry view.
std::optional<std::wstring> read(const Value& value, REGSAM view = 0) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, value.key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t data[1024] = {};
    DWORD size = sizeof(data);
    LSTATUS status = RegGetValueW(handle, nullptr, value.name, RRF_RT_REG_SZ, nullptr, data, &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return lower(data);
}

bool key_exists(const std::wstring& key, REGSAM view = 0) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Whether the build of the other architecture serves the module's class, in its own view.
bool peer_registered(const ModuleRegistration& module) {
    return key_exists(L"CLSID\\" + text_of(module.clsid) + L"\\InprocServer32", peer_view);
}

class Registration : public ::testing::TestWithParam<ModuleRegistration> {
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
        for (const auto& [value, expected] : expected_registration(expected_module, path)) {
            EXPECT_EQ(read(value).value_or(L"<missing>"), expected)
                << narrow(value.key) << " " << narrow(value.name ? value.name : L"(default)");
        }
        for (const std::wstring& key : never_registered(expected_module)) {
            EXPECT_FALSE(key_exists(key)) << narrow(key);
        }
    }

    void ExpectCreatable(bool creatable) {
        com_ptr<IUnknown> object;
        HRESULT hr = CoCreateInstance(expected_module.clsid, nullptr, CLSCTX_INPROC_SERVER,
                                      expected_module.default_interface, object.put_void());
        EXPECT_EQ(hr, creatable ? S_OK : REGDB_E_CLASSNOTREG);
        const std::wstring program_ids[] = {expected_module.program_id, versioned_program_id(expected_module)};
        for (const std::wstring& program_id : program_ids) {
            CLSID clsid = CLSID_NULL;
            EXPECT_EQ(SUCCEEDED(CLSIDFromProgID(program_id.c_str(), &clsid)), creatable) << narrow(program_id);
            if (creatable) {
                EXPECT_EQ(clsid, expected_module.clsid) << narrow(program_id);
            }
        }
        com_ptr<ITypeLib> library;
        EXPECT_EQ(SUCCEEDED(LoadRegTypeLib(expected_module.libid, 1, 0, 0, library.put())), creatable);
    }

    const ModuleRegistration& expected_module = GetParam();
    LoadedModule module{expected_module.file};
    const std::wstring& path = module.path();
    HRESULT(STDAPICALLTYPE* register_server)() = module.entry<decltype(register_server)>("DllRegisterServer");
    HRESULT(STDAPICALLTYPE* unregister_server)() = module.entry<decltype(unregister_server)>("DllUnregisterServer");
};

TEST_P(Registration, RecordsTheClassTheProgramIdentifierAndTheTypeLibrary) {
    ASSERT_EQ(register_server(), S_OK);
    ExpectRegistered();
    ExpectCreatable(true);
}

TEST_P(Registration, RegisteringTwiceIsFine) {
    ASSERT_EQ(register_server(), S_OK);
    ASSERT_EQ(register_server(), S_OK);
    ExpectRegistered();
    ExpectCreatable(true);
}

TEST_P(Registration, UnregisterRemovesWhatRegisterRecordedAndRegisterRestoresIt) {
    ASSERT_EQ(register_server(), S_OK);
    const bool peer = peer_registered(expected_module);
    const std::optional<std::wstring> peer_path =
        read({type_library_path_key(expected_module, peer_platform), nullptr});
    EXPECT_EQ(peer_path.has_value(), peer) << "the other build's type library path";

    ASSERT_EQ(unregister_server(), S_OK);
    EXPECT_FALSE(key_exists(L"CLSID\\" + text_of(expected_module.clsid)));
    EXPECT_FALSE(key_exists(type_library_path_key(expected_module, own_platform)));
    com_ptr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(expected_module.clsid, nullptr, CLSCTX_INPROC_SERVER, expected_module.default_interface,
                               object.put_void()),
              REGDB_E_CLASSNOTREG);
    if (peer) {
        // What the two builds share stays for the other one.
        SCOPED_TRACE("the other build is registered side by side");
        EXPECT_TRUE(peer_registered(expected_module));
        EXPECT_EQ(read({type_library_path_key(expected_module, peer_platform), nullptr}), peer_path);
        for (const std::wstring& program_id :
             {std::wstring(expected_module.program_id), versioned_program_id(expected_module)}) {
            EXPECT_EQ(read({program_id + L"\\CLSID", nullptr}).value_or(L"<missing>"),
                      lower(text_of(expected_module.clsid)))
                << narrow(program_id);
        }
        for (const IID& iid : expected_module.interfaces) {
            const std::wstring key = L"Interface\\" + text_of(iid) + L"\\TypeLib";
            EXPECT_EQ(read({key, nullptr}, peer_view).value_or(L"<missing>"), lower(text_of(expected_module.libid)))
                << narrow(key);
        }
    } else {
        for (const auto& [value, expected] : expected_registration(expected_module, path)) {
            EXPECT_FALSE(read(value)) << narrow(value.key) << " is left";
        }
        EXPECT_FALSE(key_exists(expected_module.program_id));
        EXPECT_FALSE(key_exists(versioned_program_id(expected_module)));
        EXPECT_FALSE(key_exists(L"TypeLib\\" + text_of(expected_module.libid) + L"\\1.0"));
        ExpectCreatable(false);
    }

    // Nothing left to remove is no failure, and takes nothing of the other build's.
    EXPECT_EQ(unregister_server(), S_OK);
    EXPECT_EQ(peer_registered(expected_module), peer);

    ASSERT_EQ(register_server(), S_OK);
    ExpectRegistered();
    ExpectCreatable(true);
}

INSTANTIATE_TEST_SUITE_P(BuiltModules, Registration, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleRegistration>& info) { return info.param.name; });

}  // namespace
}  // namespace orvane
