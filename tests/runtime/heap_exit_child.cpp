// The other process of the exit test: it loads the module beside it, lets threads churn its object
// heap and returns from main while they do, as a client's main returns with its workers busy.
#include <windows.h>

#include <string>

namespace {

volatile LONG started = 0;
void (*churn)(volatile LONG*) = nullptr;

DWORD WINAPI churning(void*) {
    churn(&started);
    return 0;
}

}  // namespace

int wmain() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring module = self;
    module = module.substr(0, module.find_last_of(L"\\/") + 1) + L"heap_exit_module.dll";
    const HMODULE loaded = LoadLibraryW(module.c_str());
    if (!loaded) return 2;
    churn = reinterpret_cast<void (*)(volatile LONG*)>(
        reinterpret_cast<void*>(GetProcAddress(loaded, "churn_object_heap")));
    if (!churn) return 3;
    constexpr LONG kThreads = 4;
    for (LONG i = 0; i < kThreads; ++i) {
        if (!CreateThread(nullptr, 0, churning, nullptr, 0, nullptr)) return 4;
    }
    while (started < kThreads) Sleep(1);
    Sleep(10);
    return 0;
}
