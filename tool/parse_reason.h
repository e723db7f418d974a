#pragma once
// Why the platform's XML parser does not load a file: its reason, with the line and column where
// it stopped. The library answers a failed load with false alone; this asks the parser itself,
// set up as the library sets it up, and, where its error gives no place, the platform's streaming
// reader, which does.

#include <string>

namespace orvane::tool {

// "line 3, column 7: <the parser's reason>", or empty when the parser loads the file.
std::wstring parse_reason(const std::wstring& path);

}  // namespace orvane::tool
