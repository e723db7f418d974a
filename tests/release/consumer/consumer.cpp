// Creates the registry by program identifier, loads a document, reads the root group's name
// early bound and its Value late bound by name, and prints what it met; exits 1 on a failure.
#include <OrvaneLib.h>

#include <cstdio>

namespace {

// Returns 1 so that a caller can report and leave in one statement; main hands the value on as the
// exit code.
int failed(const char* what, HRESULT hr) {
    std::printf("%s failed: 0x%08lx\n", what, static_cast<unsigned long>(hr));
    return 1;
}

int run() {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"OrvaneLib.COrvane", &clsid);
    if (FAILED(hr)) return failed("CLSIDFromProgID", hr);
    _COrvane* registry = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, reinterpret_cast<void**>(&registry));
    if (FAILED(hr)) return failed("CoCreateInstance", hr);

    BSTR xml = SysAllocString(L"<Settings theme='dark'>saved</Settings>");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // LoadXML takes the address of the string, which stays the caller's to free. A call can
    // succeed and still answer False, so both the status and the flag are tested.
    hr = registry->LoadXML(&xml, &loaded);
    SysFreeString(xml);
    if (FAILED(hr) || !loaded) return failed("LoadXML", hr);
    _CPropertyGroup* root = nullptr;
    if (FAILED(hr = registry->get_Root(&root))) return failed("Root", hr);
    BSTR name = nullptr;
    if (FAILED(hr = root->get_Name(&name))) return failed("Name", hr);
    std::printf("root: %ls\n", name);
    SysFreeString(name);

    DISPID dispid = 0;
    LPOLESTR member = const_cast<LPOLESTR>(L"Value");
    // The name is turned into a number first, because Invoke takes members by number.
    if (FAILED(hr = root->GetIDsOfNames(IID_NULL, &member, 1, LOCALE_USER_DEFAULT, &dispid))) {
        return failed("GetIDsOfNames", hr);
    }
    DISPPARAMS none = {};
    VARIANT value;
    VariantInit(&value);
    hr = root->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    // The type is tested before V_BSTR reads the union, since that member is valid for VT_BSTR
    // alone.
    if (FAILED(hr) || V_VT(&value) != VT_BSTR) return failed("Value", hr);
    std::printf("value: %ls\n", V_BSTR(&value));
    VariantClear(&value);
    // Both interfaces are given back before main closes COM.
    root->Release();
    registry->Release();
    return 0;
}

}  // namespace

int main() {
    if (FAILED(CoInitialize(nullptr))) return 1;
    const int status = run();
    CoUninitialize();
    return status;
}
