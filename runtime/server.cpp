#include "runtime/server.h"

#include "runtime/errors.h"
#include "runtime/guid.h"
#include "runtime/module.h"
#include "runtime/single_interface.h"
#include "runtime/type_info.h"

#include <cwchar>
#include <string>

namespace orvane {

namespace {

// The factory of one creatable class. It counts as a live object of the module while it lives.
class ClassFactory final : public single_interface<IClassFactory> {
public:
    explicit ClassFactory(const ServerClass& entry) noexcept : m_oEntry(entry) { module::object_created(); }
    ~ClassFactory() override { module::object_destroyed(); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        com_ptr<IUnknown> instance;
        if (HRESULT hr = guarded(m_oEntry.default_interface, [&] { instance = m_oEntry.create(); }); FAILED(hr)) {
            return hr;
        }
        return instance->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        module::lock(lock != FALSE);
        return S_OK;
    }

private:
    const ServerClass& m_oEntry;
};

void set_value(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    LSTATUS status = RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) check(HRESULT_FROM_WIN32(status));
}

void delete_tree(const std::wstring& key) {
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) check(HRESULT_FROM_WIN32(status));
}

// On 64-bit Windows the 32-bit and the 64-bit build of a module register side by side: class
// entries live in the registry view of each architecture, while program identifiers and type
// library entries are shared by both. This is the view of the other architecture (on 32-bit
// Windows, which has one view, the flag is ignored).
constexpr REGSAM other_architecture_view = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

bool key_exists(const std::wstring& key, REGSAM view = 0) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Whether the key has a subkey of another name than the one given.
bool has_other_subkey(const std::wstring& key, const wchar_t* own) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    bool other = false;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (_wcsicmp(name, own) != 0) {
            other = true;
            break;
        }
    }
    RegCloseKey(handle);
    return other;
}

// A class's program identifiers: the version-independent one that clients use, and the one of
// this major version, which the version-independent one names as its current version.
struct ProgramIds {
    std::wstring independent;
    std::wstring versioned;
};

ProgramIds program_ids(const ServerSettings& settings, const ServerClass& entry) {
    std::wstring independent = std::wstring(settings.project) + L"." + entry.name;
    return {independent, independent + L"." + std::to_wstring(settings.major_version)};
}

std::wstring version_text(const ServerSettings& settings) {
    return std::to_wstring(settings.major_version) + L"." + std::to_wstring(settings.minor_version);
}

void register_class(const ServerSettings& settings, const ServerClass& entry, const std::wstring& path) {
    const ProgramIds ids = program_ids(settings, entry);
    const std::wstring clsid = text_of(entry.clsid);
    const std::wstring clsid_key = L"CLSID\\" + clsid;
    set_value(HKEY_CLASSES_ROOT, clsid_key, nullptr, ids.independent);
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\InprocServer32", nullptr, path);
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\ProgID", nullptr, ids.versioned);
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\VersionIndependentProgID", nullptr, ids.independent);
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\TypeLib", nullptr, text_of(settings.libid));
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\VERSION", nullptr, version_text(settings));
    set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\Programmable", nullptr, L"");
    set_value(HKEY_CLASSES_ROOT, ids.versioned, nullptr, ids.versioned);
    set_value(HKEY_CLASSES_ROOT, ids.versioned + L"\\CLSID", nullptr, clsid);
    set_value(HKEY_CLASSES_ROOT, ids.independent, nullptr, ids.independent);
    set_value(HKEY_CLASSES_ROOT, ids.independent + L"\\CLSID", nullptr, clsid);
    set_value(HKEY_CLASSES_ROOT, ids.independent + L"\\CurVer", nullptr, ids.versioned);
}

void unregister_class(const ServerSettings& settings, const ServerClass& entry) {
    const std::wstring clsid_key = L"CLSID\\" + text_of(entry.clsid);
    delete_tree(clsid_key);
    // The program identifiers are shared: they stay while the other build still serves the class.
    if (key_exists(clsid_key + L"\\InprocServer32", other_architecture_view)) return;
    const ProgramIds ids = program_ids(settings, entry);
    delete_tree(ids.versioned);
    delete_tree(ids.independent);
}

// The platform that the module's type library is built for, and its name among the library's
// registered paths.
SYSKIND library_platform() {
    com_ptr<ITypeLib> library = module_type_library();
    TLIBATTR* attributes = nullptr;
    check(library->GetLibAttr(&attributes));
    SYSKIND platform = attributes->syskind;
    library->ReleaseTLibAttr(attributes);
    return platform;
}

const wchar_t* platform_key(SYSKIND platform) {
    switch (platform) {
        case SYS_WIN16: return L"win16";
        case SYS_WIN64: return L"win64";
        default: return L"win32";
    }
}

// Removes the type library's registration for the module's platform. While the library stays
// registered for another platform (the other build, side by side), only this platform's path
// goes: the library's entry and its interfaces' entries, which the platform keeps in both views,
// serve the other build.
void unregister_type_library(const ServerSettings& settings) {
    const SYSKIND platform = library_platform();
    wchar_t version[16];
    swprintf(version, 16, L"%x.%x", settings.major_version, settings.minor_version);
    const std::wstring neutral_key = L"TypeLib\\" + text_of(settings.libid) + L"\\" + version + L"\\0";
    const std::wstring own_key = neutral_key + L"\\" + platform_key(platform);
    // Platforms answer differently when asked to unregister a library that is not registered.
    if (!key_exists(own_key)) return;
    if (has_other_subkey(neutral_key, platform_key(platform))) {
        delete_tree(own_key);
    } else {
        check(UnRegisterTypeLib(settings.libid, settings.major_version, settings.minor_version, 0, platform));
    }
}

}  // namespace

HRESULT get_class_object(std::span<const ServerClass> classes, REFCLSID clsid, REFIID iid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ServerClass& entry : classes) {
        if (entry.clsid != clsid) continue;
        if (!entry.create) break;  // public, but not creatable by clients
        ClassFactory* factory = new (std::nothrow) ClassFactory(entry);
        if (!factory) return E_OUTOFMEMORY;
        HRESULT hr = factory->QueryInterface(iid, object);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT register_server(const ServerSettings& settings, std::span<const ServerClass> classes) noexcept {
    return guarded(IID_NULL, [&] {
        const std::wstring path = module::file_name();
        // Registering the type library also makes its interfaces known for marshaling.
        check(RegisterTypeLib(module_type_library().get(), const_cast<LPOLESTR>(path.c_str()), nullptr));
        for (const ServerClass& entry : classes) {
            if (entry.create) register_class(settings, entry, path);
        }
    });
}

HRESULT unregister_server(const ServerSettings& settings, std::span<const ServerClass> classes) noexcept {
    return guarded(IID_NULL, [&] {
        for (const ServerClass& entry : classes) {
            if (entry.create) unregister_class(settings, entry);
        }
        unregister_type_library(settings);
    });
}

}  // namespace orvane
