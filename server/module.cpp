// OrvaneLib.dll: the module's entry point and its four exports. Each hands its request, with
// the module's settings and class table, to the automation runtime.

#include "runtime/module.h"
#include "runtime/server.h"
#include "store/registry.h"

#include "OrvaneLib.h"

namespace orvane {
namespace {

com_ptr<IUnknown> create_registry() { return com_ptr<IUnknown>(static_cast<_COrvane*>(make<COrvane>().get())); }

const ServerSettings kSettings = {L"OrvaneLib", LIBID_OrvaneLib, 1, 0};

const ServerClass kClasses[] = {
    {L"CPropertyGroups", CLSID_CPropertyGroups, IID__CPropertyGroups, nullptr},
    {L"CPropertyGroup", CLSID_CPropertyGroup, IID__CPropertyGroup, nullptr},
    {L"CProperties", CLSID_CProperties, IID__CProperties, nullptr},
    {L"CProperty", CLSID_CProperty, IID__CProperty, nullptr},
    {L"COrvane", CLSID_COrvane, IID__COrvane, &create_registry},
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
