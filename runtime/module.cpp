#include "runtime/module.h"

#include "runtime/apartment_factories.h"
#include "runtime/object_heap.h"

#include <atomic>

namespace orvane::module {

namespace {
HINSTANCE g_instance = nullptr;
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
std::atomic<long> g_kept{0};

// Class factories are kept for the module's own objects: once none is alive and nothing locks the
// module, the calling apartment's factories go (another apartment's go when it ends or asks).
void release_factories_when_idle() noexcept {
    if (g_objects == 0 && g_locks == 0) release_apartment_factories();
}
}  // namespace

BOOL entry(HINSTANCE instance, DWORD reason, void* reserved) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    // At the process's end (reserved is set) its other threads were stopped wherever they were;
    // this runs before the module's static objects go.
    if (reason == DLL_PROCESS_DETACH && reserved) object_heap::process_ending();
    return TRUE;
}

std::wstring file_name() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(g_instance, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void object_created() noexcept { ++g_objects; }
void object_destroyed() noexcept {
    --g_objects;
    release_factories_when_idle();
}
void lock(bool on) noexcept {
    on ? ++g_locks : --g_locks;
    release_factories_when_idle();
}
void kept(bool on) noexcept { on ? ++g_kept : --g_kept; }

HRESULT can_unload_now() noexcept {
    release_factories_when_idle();
    return g_objects == 0 && g_locks == 0 && g_kept == 0 ? S_OK : S_FALSE;
}

}  // namespace orvane::module
