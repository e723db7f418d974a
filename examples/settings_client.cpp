// A compiled client of OrvaneLib, bound early through the header that widl generates from the
// type library: creates a registry, fills it from text, reaches a group by path (creating it),
// reads a setting with a default, lists the root's properties and saves the document.
// Usage: settings_client <file to save>

#include "OrvaneLib.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Every member answers a status; a failure carries an error object with its description.
bool succeeded(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return true;
    IErrorInfo* info = nullptr;
    BSTR description = nullptr;
    if (GetErrorInfo(0, &info) == S_OK) {
        info->GetDescription(&description);
        info->Release();
    }
    std::printf("%s failed: 0x%08lx %ls\n", what, static_cast<unsigned long>(hr), description ? description : L"");
    SysFreeString(description);
    return false;
}

template <typename T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

int run(const wchar_t* file) {
    _COrvane* registry = nullptr;
    _CPropertyGroup* root = nullptr;
    _CPropertyGroup* window = nullptr;
    _CProperties* properties = nullptr;
    IEnumVARIANT* walk = nullptr;
    BSTR xml = SysAllocString(L"<App theme='dark' lang='en'>settings</App>");
    BSTR path = SysAllocString(L"Window/Position");
    BSTR name = SysAllocString(L"left");
    BSTR fallback = SysAllocString(L"100");
    BSTR destination = SysAllocString(file);
    BSTR text = nullptr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    int status = 1;

    if (succeeded(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane,
                                   reinterpret_cast<void**>(&registry)), "creating the registry") &&
        succeeded(registry->LoadXML(&xml, &loaded), "LoadXML") && loaded &&
        succeeded(registry->get_Root(&root), "Root") &&
        succeeded(root->get_SubPropGroup(path, VARIANT_TRUE, &window), "SubPropGroup") &&
        succeeded(window->getNamedProp(name, fallback, &text), "getNamedProp")) {
        std::printf("Window/Position left = %ls\n", text);

        // For Each, as a compiled client does it: the standard enumerator of the collection.
        if (succeeded(root->get_Properties(&properties), "Properties") &&
            succeeded(properties->get_NewEnum(&walk), "NewEnum")) {
            VARIANT item;
            VariantInit(&item);
            while (walk->Next(1, &item, nullptr) == S_OK) {
                _CProperty* property = nullptr;
                BSTR property_name = nullptr, property_value = nullptr;
                V_DISPATCH(&item)->QueryInterface(IID__CProperty, reinterpret_cast<void**>(&property));
                if (property && SUCCEEDED(property->get_Name(&property_name)) &&
                    SUCCEEDED(property->get_Value(&property_value))) {
                    std::printf("property %ls = %ls\n", property_name, property_value);
                }
                SysFreeString(property_name);
                SysFreeString(property_value);
                release(property);
                VariantClear(&item);
            }
        }
        if (succeeded(registry->Save(&destination), "Save")) {
            std::printf("saved %ls\n", file);
            status = 0;
        }
    }

    release(walk);
    release(properties);
    release(window);
    release(root);
    release(registry);
    for (BSTR s : {xml, path, name, fallback, destination, text}) SysFreeString(s);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: settings_client <file to save>\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int status = run(argv[1]);
    CoUninitialize();
    return status;
}
