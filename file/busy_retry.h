#pragma once
// Another program that has a file open for a moment (a reader, another saver, an indexer or a
// virus scanner) makes opening or replacing it fail with a sharing or access error until it lets
// go. Such a step is tried again after growing waits, two seconds in all, before its failure counts.

#include <windows.h>

namespace orvane::file {

// Whether a system error is one that a concurrent open of the file causes.
bool is_busy_error(DWORD error) noexcept;

class BusyRetry {
public:
    // Waits before the next try and answers true, or answers false once the waits are used up.
    bool wait();

private:
    unsigned m_nTries = 0;
    DWORD m_nWaited = 0;  // milliseconds
};

}  // namespace orvane::file
