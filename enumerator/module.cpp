// VariantEnum.dll: the enumerator adapter's module, with its one creatable class.

#include "enumerator/variant_enumerator.h"
#include "runtime/module.h"
#include "runtime/server.h"

namespace orvane {
namespace {

com_ptr<IUnknown> create_enumerator() {
    return com_ptr<IUnknown>(static_cast<IVariantEnumerator*>(make<VariantEnumerator>().get()));
}

const ServerSettings kSettings = {L"VariantEnum", LIBID_VariantEnum, 1, 0};

const ServerClass kClasses[] = {
    {L"VariantEnumerator", CLSID_VariantEnumerator, IID_IVariantEnumerator, &create_enumerator},
};

}  // namespace
}  // namespace orvane

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    return orvane::module::entry(instance, reason, reserved);
}

STDAPI DllRegisterServer() { return orvane::register_server(orvane::kSettings, orvane::kClasses); }

STDAPI DllUnregisterServer() { return orvane::unregister_server(orvane::kSettings, orvane::kClasses); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return orvane::get_class_object(orvane::kClasses, clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return orvane::module::can_unload_now(); }
