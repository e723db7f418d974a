#pragma once
// A registry document large enough that saving it takes a noticeable time (some 10 MB).

#include "runtime/bstr.h"

#include <string>

namespace orvane::testing {

inline Bstr large_document() {
    std::wstring xml = L"<Root>";
    for (int i = 0; i < 100000; ++i) {
        xml += L"<group index='" + std::to_wstring(i) + L"' note='a property value of some length'>";
        xml += L"the value of group " + std::to_wstring(i) + L" with some more text after it</group>";
    }
    xml += L"</Root>";
    return Bstr(xml);
}

}  // namespace orvane::testing
