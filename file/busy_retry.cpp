#include "file/busy_retry.h"

#include <algorithm>

namespace orvane::file {

namespace {

// 1, 2, 4, ... 32 ms, then 50 ms a time, until two seconds in all: 44 tries after the first.
constexpr DWORD kAllWaits = 2000;
constexpr DWORD kLongestWait = 50;

}  // namespace

bool is_busy_error(DWORD error) noexcept {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool BusyRetry::wait() {
    if (m_nWaited >= kAllWaits) return false;
    const DWORD next = std::min({DWORD{1} << std::min(m_nTries, 8u), kLongestWait, kAllWaits - m_nWaited});
    Sleep(next);
    m_nWaited += next;
    ++m_nTries;
    return true;
}

}  // namespace orvane::file
