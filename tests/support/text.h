#pragma once
// Wide text of the library and the platform, narrowed to UTF-8 for the messages of failed checks.

#include <windows.h>

#include <string>
#include <string_view>

namespace orvane::testing {

inline std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    std::string result(text.size() * 4, '\0');
    result.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                      static_cast<int>(result.size()), nullptr, nullptr));
    return result;
}

}  // namespace orvane::testing
