#pragma once
// The in-process server services of the runtime: class factories, self-registration and the
// answer to DllCanUnloadNow. A module describes itself with ServerSettings and a table of
// ServerClass entries and hands them over with every request.

#include "runtime/com_ptr.h"

#include <oaidl.h>

#include <span>

namespace orvane {

struct ServerClass {
    const wchar_t* name;  // the class name; the program identifier is "<project>.<name>"
    CLSID clsid;
    IID default_interface;
    // Null for a class that clients may not create. Answers the new object's IUnknown.
    com_ptr<IUnknown> (*create)();
};

struct ServerSettings {
    const wchar_t* project;  // the first half of every program identifier
    GUID libid;
    WORD major_version;
    WORD minor_version;
};

// What each server module defines: its settings and its table of public classes.
const ServerSettings& server_settings() noexcept;
std::span<const ServerClass> server_classes() noexcept;

HRESULT get_class_object(std::span<const ServerClass> classes, REFCLSID clsid, REFIID iid, void** object) noexcept;
HRESULT register_server(const ServerSettings& settings, std::span<const ServerClass> classes) noexcept;
HRESULT unregister_server(const ServerSettings& settings, std::span<const ServerClass> classes) noexcept;

}  // namespace orvane
