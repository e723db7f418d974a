#pragma once
// The runtime's view of the module it serves: its file and the count of live objects
// and server locks that DllCanUnloadNow answers from.

#include <windows.h>

#include <string>

namespace orvane::module {

// The module-entry routine: the module's DllMain hands its three arguments here.
BOOL entry(HINSTANCE instance, DWORD reason, void* reserved) noexcept;

std::wstring file_name();

void object_created() noexcept;
void object_destroyed() noexcept;
void lock(bool on) noexcept;
// An apartment's kept class factories (runtime/apartment_factories) hold the module too.
void kept(bool on) noexcept;

// S_OK when no object, no lock and no kept factory is alive, S_FALSE otherwise; the calling
// apartment's kept factories go first when nothing else holds the module.
HRESULT can_unload_now() noexcept;

}  // namespace orvane::module
