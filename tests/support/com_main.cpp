// Entry point of the C++ test programs: each runs in a single-threaded apartment, like the
// script hosts and programs that use the library.
#include "thread_starts.h"

#include <gtest/gtest.h>
#include <objbase.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int result = RUN_ALL_TESTS();
    CoUninitialize();
    // The program then ends as any client does: static objects, the modules' detach.
    orvane::testing::wait_until_threads_started();
    return result;
}
