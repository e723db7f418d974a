#pragma once
// GUIDs as the registry writes them: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".

#include <windows.h>
#include <objbase.h>

#include <string>

namespace orvane {

inline std::wstring text_of(const GUID& guid) {
    wchar_t text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}

}  // namespace orvane
