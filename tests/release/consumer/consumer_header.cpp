// The same work through the C++ header that the package's include folder carries: a registry
// from text, the root group's name and value, a setting read with its default.
#include <orvane.hpp>

#include <cstdio>

int main() {
    try {
        orvane::apartment com;
        orvane::registry settings;
        settings.load_xml(L"<Settings theme='dark'>saved</Settings>");
        orvane::group root = settings.root();
        std::printf("root: %ls\nvalue: %ls\nsize: %d\n", root.name().c_str(), root.value().c_str(),
                    root.get<int>(L"size", 11));
    } catch (const orvane::error& failure) {
        std::printf("failed: %ls\n", failure.description().c_str());
        return 1;
    }
}
