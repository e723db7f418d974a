// The other process of the save tests. "save <target> <event>" fills a registry with a large
// document, sets the named event and saves to the target (the test kills it meanwhile);
// "hold <file> <event>" opens the file without sharing it, sets the event and waits to be killed.
#include "store/registry.h"
#include "tests/store/large_document.h"

#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!ready) return 3;
    if (std::wcscmp(argv[1], L"hold") == 0) {
        const HANDLE file = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 4;
        SetEvent(ready);
        Sleep(INFINITE);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HRESULT hr = orvane::guarded(IID_NULL, [&] {
        orvane::com_ptr<orvane::COrvane> registry = orvane::make<orvane::COrvane>();
        if (!registry->LoadXML(orvane::testing::large_document().get())) throw orvane::Error::described(E_FAIL, L"");
        SetEvent(ready);
        registry->Save(orvane::Bstr(argv[2]).get());
    });
    return SUCCEEDED(hr) ? 0 : 1;
}
