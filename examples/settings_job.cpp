// The typical job with orvane.hpp: load a settings file (a missing one starts afresh, a damaged
// one is left alone), reach a group by path, made when missing, read three settings with
// defaults, list the group's properties and save.
#include "orvane.hpp"
#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return std::puts("usage: settings_job <settings file>"), 2;
    try {
        orvane::apartment com;
        orvane::registry settings;
        if (!settings.load(argv[1]) && GetFileAttributesW(argv[1]) != INVALID_FILE_ATTRIBUTES)
            return std::printf("could not read %ls; it is left as it is\n", argv[1]), 1;
        orvane::group fonts = settings.root().sub_group(L"Editor/Fonts");
        int size = fonts.get<int>(L"size", 11);
        bool bold = fonts.get<bool>(L"bold", false);
        std::wstring face = fonts.get<std::wstring>(L"face", L"Consolas");
        std::printf("%ls, %d pt%s\n", face.c_str(), size, bold ? ", bold" : "");
        for (auto property : fonts.properties())
            std::printf("  %ls = %ls\n", property.name().c_str(), property.value().c_str());
        settings.save(argv[1]);
        return 0;
    } catch (const orvane::error& failure) {
        return std::printf("failed: %ls\n", failure.description().c_str()), 1;
    }
}
