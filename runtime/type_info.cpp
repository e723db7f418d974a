#include "runtime/type_info.h"

#include "runtime/errors.h"
#include "runtime/guid.h"
#include "runtime/module.h"

#include <map>
#include <mutex>

namespace orvane {

namespace {

bool operator<(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) < 0; }

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return a < b; }
};

// The library registered for an interface under HKCR\Interface\{iid}\TypeLib.
com_ptr<ITypeLib> registered_library_of(REFIID iid) {
    const std::wstring key = L"Interface\\" + text_of(iid) + L"\\TypeLib";
    wchar_t libid_text[40] = {};
    wchar_t version[16] = L"1.0";
    DWORD size = sizeof(libid_text);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, libid_text, &size) !=
        ERROR_SUCCESS) {
        raise(ErrorNumber::TypeMismatch);
    }
    size = sizeof(version);
    RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Version", RRF_RT_REG_SZ, nullptr, version, &size);
    GUID libid;
    check(CLSIDFromString(libid_text, &libid));
    unsigned major = 1, minor = 0;
    swscanf(version, L"%u.%u", &major, &minor);
    com_ptr<ITypeLib> library;
    check(LoadRegTypeLib(libid, static_cast<WORD>(major), static_cast<WORD>(minor), 0, library.put()));
    return library;
}

com_ptr<ITypeInfo> vtable_description(com_ptr<ITypeInfo> info) {
    TYPEATTR* attr = nullptr;
    check(info->GetTypeAttr(&attr));
    TYPEKIND kind = attr->typekind;
    WORD flags = attr->wTypeFlags;
    info->ReleaseTypeAttr(attr);
    if (kind == TKIND_DISPATCH && (flags & TYPEFLAG_FDUAL)) {
        HREFTYPE ref = 0;
        check(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref));
        com_ptr<ITypeInfo> vtable;
        check(info->GetRefTypeInfo(ref, vtable.put()));
        return vtable;
    }
    return info;
}

}  // namespace

com_ptr<ITypeLib> module_type_library() {
    com_ptr<ITypeLib> library;
    check(LoadTypeLibEx(module::file_name().c_str(), REGKIND_NONE, library.put()));
    return library;
}

const InterfaceTypeInfo& interface_type_info(REFIID iid) {
    // Type descriptions never change while the module runs, so each is looked up, and its
    // dispatch table built, once.
    // The table is never destroyed: releasing type information while the module detaches from
    // the process could call into a library that is already gone.
    static std::mutex lock;
    static auto& known = *new std::map<GUID, InterfaceTypeInfo, GuidLess>();
    std::lock_guard<std::mutex> guard(lock);
    if (auto found = known.find(iid); found != known.end()) return found->second;

    com_ptr<ITypeInfo> info;
    HRESULT hr = module_type_library()->GetTypeInfoOfGuid(iid, info.put());
    if (hr == TYPE_E_ELEMENTNOTFOUND) hr = registered_library_of(iid)->GetTypeInfoOfGuid(iid, info.put());
    check(hr);
    return known.emplace(iid, InterfaceTypeInfo{info, DispatchTable(vtable_description(info).get())}).first->second;
}

}  // namespace orvane
