#pragma once
// What the system makes of a path: the full path it resolves (relative to the current folder),
// and whether that names a device rather than a file.

#include <string>
#include <string_view>

namespace orvane::file {

std::wstring full_path_of(std::wstring_view path);

// Whether a full path names a device of the system's own namespace ("\\.\NUL", "\\.\COM1"): the
// system makes "NUL", "AUX" or "C:\x\com1.xml" into such a name, one with no folder part after
// the prefix.
bool is_device_name(const std::wstring& full_path);

}  // namespace orvane::file
