#pragma once
// The modules as built: <build>/bin/<file>, where <build> is the build directory that CTest hands
// to every test as ORVANE_BUILD (a Unix path, reached through Wine's drive Z:).

#include <windows.h>

#include <cstdlib>
#include <string>

namespace orvane::testing_support {

inline std::wstring built_module(const wchar_t* file) {
    const char* build = std::getenv("ORVANE_BUILD");
    std::wstring path = L"Z:";
    for (const char* c = build ? build : ""; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path + L"\\bin\\" + file;
}

// A built module loaded into the test's process, as code or (with LOAD_LIBRARY_AS_DATAFILE)
// for its resources only.
class LoadedModule {
public:
    explicit LoadedModule(const wchar_t* file, DWORD flags = 0)
        : m_sPath(built_module(file)), m_hModule(LoadLibraryExW(m_sPath.c_str(), nullptr, flags)) {}
    ~LoadedModule() {
        if (m_hModule) FreeLibrary(m_hModule);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    HMODULE handle() const { return m_hModule; }
    const std::wstring& path() const { return m_sPath; }

    // An export, as the function type it has; null when the module does not export it.
    template <typename Function>
    Function entry(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_hModule, name)));
    }

private:
    std::wstring m_sPath;
    HMODULE m_hModule;
};

}  // namespace orvane::testing_support
