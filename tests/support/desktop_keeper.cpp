// desktop_keeper <ready file>: a user of the prefix's desktop for as long as a Wine session lasts.
//
// Wine starts the desktop's process from the first program that needs the desktop (every
// single-threaded apartment has a window), and that process keeps the program's standard output
// open until the desktop closes, a second after its last user is gone. A test whose program
// happened to start it would wait for every other test of the leg to finish. Started first, with
// its output going nowhere, the keeper starts the desktop itself and keeps it open; it says so by
// creating the ready file, and ends when the session's server ends it.

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // A message-only window makes this thread a user of the desktop, and its creation waits until
    // the desktop's process is up.
    HWND window = CreateWindowExA(0, "Message", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window) return 1;
    HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
