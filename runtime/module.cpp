#include "runtime/module.h"

#include <atomic>

namespace orvane::module {

namespace {
HINSTANCE g_instance = nullptr;
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
}  // namespace

BOOL entry(HINSTANCE instance, DWORD reason, void*) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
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
void object_destroyed() noexcept { --g_objects; }
void lock(bool on) noexcept { on ? ++g_locks : --g_locks; }

HRESULT can_unload_now() noexcept { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

}  // namespace orvane::module
