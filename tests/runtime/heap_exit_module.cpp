// A module whose exported loop only takes blocks of the object heap and gives them back: the exit
// test ends a process while threads of it are in that loop.
#include "runtime/module.h"
#include "runtime/object_heap.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    return orvane::module::entry(instance, reason, reserved);
}

extern "C" __declspec(dllexport) void churn_object_heap(volatile LONG* started) {
    InterlockedIncrement(started);
    for (;;) orvane::object_heap::release(orvane::object_heap::allocate(40), 40);
}
