// The least program that does what `orvane get FILE Group@size` does: one Load of the file and
// one lookup through the library, the value printed.

#include "orvane.hpp"

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    orvane::apartment com;
    orvane::registry settings;
    if (!settings.load(argv[1])) return 3;
    std::optional<orvane::group> group = settings.root().groups().item(L"Group");
    std::optional<orvane::property> size = group ? group->properties().item(L"size") : std::nullopt;
    if (!size) return 1;
    std::printf("%ls\n", size->value().c_str());
    return 0;
}
