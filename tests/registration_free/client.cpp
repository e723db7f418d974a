// A compiled client that finds OrvaneLib through its application manifest alone: it creates a
// registry by program identifier, fills and walks it (For Each takes the enumerator adapter,
// which the library creates by class identifier), calls it late bound, and provokes a numbered
// error. It prints what happened; when the class cannot be found it says so and exits 3.

#include "OrvaneLib.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"

#include <cstdio>
#include <string>

namespace {

using orvane::Bstr;
using orvane::com_ptr;

int failed(const char* what, HRESULT hr) {
    std::printf("%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// The names of the elements that a collection's standard enumerator hands out.
template <typename Element>
std::wstring names_of(IEnumVARIANT* walk, REFIID iid) {
    std::wstring names;
    VARIANT item;
    VariantInit(&item);
    while (walk->Next(1, &item, nullptr) == S_OK) {
        com_ptr<Element> element;
        Bstr name;
        if (SUCCEEDED(V_DISPATCH(&item)->QueryInterface(iid, element.put_void())) &&
            SUCCEEDED(element->get_Name(name.put()))) {
            names += std::wstring(name.view()) + L" ";
        }
        VariantClear(&item);
    }
    return names;
}

int run() {
    CLSID clsid;
    if (HRESULT hr = CLSIDFromProgID(L"OrvaneLib.COrvane", &clsid); FAILED(hr)) {
        com_ptr<_COrvane> direct;
        HRESULT created =
            CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, direct.put_void());
        std::printf("not found: program identifier 0x%08lx, class 0x%08lx\n", static_cast<unsigned long>(hr),
                    static_cast<unsigned long>(created));
        return 3;
    }
    com_ptr<_COrvane> registry;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, registry.put_void());
    if (FAILED(hr)) return failed("creation", hr);
    std::printf("created\n");

    // Load, LoadXML and Save take their text by reference.
    BSTR xml = SysAllocString(L"<Settings theme='dark' lang='en'><Window/><Fonts/></Settings>");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = registry->LoadXML(&xml, &loaded);
    SysFreeString(xml);
    if (FAILED(hr) || !loaded) return failed("LoadXML", hr);

    com_ptr<_CPropertyGroup> root;
    com_ptr<_CProperties> properties;
    com_ptr<_CPropertyGroups> groups;
    com_ptr<IEnumVARIANT> walk_properties, walk_groups;
    if (FAILED(hr = registry->get_Root(root.put()))) return failed("Root", hr);
    if (FAILED(hr = root->get_Properties(properties.put()))) return failed("Properties", hr);
    if (FAILED(hr = properties->get_NewEnum(walk_properties.put()))) return failed("properties' NewEnum", hr);
    std::printf("properties: %ls\n", names_of<_CProperty>(walk_properties.get(), IID__CProperty).c_str());
    if (FAILED(hr = root->get_PropertyGroups(groups.put()))) return failed("PropertyGroups", hr);
    if (FAILED(hr = groups->get_NewEnum(walk_groups.put()))) return failed("groups' NewEnum", hr);
    std::printf("groups: %ls\n", names_of<_CPropertyGroup>(walk_groups.get(), IID__CPropertyGroup).c_str());

    // Late bound, as script clients call it: the type library comes with the module.
    DISPID dispid = 0;
    LPOLESTR member = const_cast<LPOLESTR>(L"Root");
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {};
    if (FAILED(hr = registry->GetIDsOfNames(IID_NULL, &member, 1, LOCALE_USER_DEFAULT, &dispid))) {
        return failed("GetIDsOfNames", hr);
    }
    hr = registry->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                          nullptr);
    if (FAILED(hr)) return failed("late-bound Root", hr);
    std::printf("late bound: Root is an object: %s\n", V_VT(&result) == VT_DISPATCH ? "yes" : "no");
    VariantClear(&result);

    // A property that exists already: the library's own numbered error, with its description.
    Bstr theme(L"theme");
    com_ptr<_CProperty> added;
    hr = root->AddProperty(theme.get(), nullptr, added.put());
    com_ptr<IErrorInfo> info;
    Bstr description;
    if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(description.put());
    std::printf("error %lu: %ls\n", static_cast<unsigned long>(HRESULT_CODE(hr)),
                description.get() ? description.get() : L"");
    return 0;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int status = run();
    CoUninitialize();
    std::printf("done\n");
    return status;
}
