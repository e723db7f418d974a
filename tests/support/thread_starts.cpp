#include "thread_starts.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <set>

namespace orvane::testing {
namespace {

// The threads that have started and not ended, by id. Never destroyed: threads may end while the
// program's static objects are destroyed.
SRWLOCK started_lock = SRWLOCK_INIT;
std::set<DWORD>* started = nullptr;

// Every thread, as it starts and as it ends, calls the program's TLS callbacks.
void NTAPI note_thread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
    AcquireSRWLockExclusive(&started_lock);
    if (!started) started = new std::set<DWORD>;
    if (reason == DLL_THREAD_ATTACH) {
        started->insert(GetCurrentThreadId());
    } else {
        started->erase(GetCurrentThreadId());
    }
    ReleaseSRWLockExclusive(&started_lock);
}

// The threads of this process, this one aside, that have not yet started.
int threads_starting() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    int starting = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    AcquireSRWLockShared(&started_lock);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
        if (!started || !started->count(entry.th32ThreadID)) ++starting;
    }
    ReleaseSRWLockShared(&started_lock);
    CloseHandle(snapshot);
    return starting;
}

}  // namespace

void wait_until_threads_started() {
    constexpr ULONGLONG kLongest = 10000;  // ms; a thread that never calls the callbacks is not waited for longer
    const ULONGLONG since = GetTickCount64();
    while (threads_starting() > 0) {
        if (GetTickCount64() - since > kLongest) {
            std::fprintf(stderr, "a thread of this program had not started after %llu ms\n", kLongest);
            return;
        }
        Sleep(1);
    }
}

}  // namespace orvane::testing

// The section that the C runtime gathers the program's TLS callbacks from.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK orvane_note_thread =
    orvane::testing::note_thread;
