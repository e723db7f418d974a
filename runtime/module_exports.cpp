// The module's entry point and its four exports, compiled into each server module. Each hands its
// request, with the module's settings and class table, to the runtime.

#include "runtime/module.h"
#include "runtime/server.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    return orvane::module::entry(instance, reason, reserved);
}

STDAPI DllRegisterServer() { return orvane::register_server(orvane::server_settings(), orvane::server_classes()); }

STDAPI DllUnregisterServer() {
    return orvane::unregister_server(orvane::server_settings(), orvane::server_classes());
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return orvane::get_class_object(orvane::server_classes(), clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return orvane::module::can_unload_now(); }
