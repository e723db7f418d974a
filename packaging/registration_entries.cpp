// registration_entries <module>: prints the registry entries that the module's DllRegisterServer
// writes, without registering anything. The process's HKEY_CLASSES_ROOT is pointed at an empty
// key of the current user for the call (removed again), and what lands there is read back. The
// installer packages write their Registry tables from this output, so a package registers
// exactly what self-registration does.
//
// One line per value, sorted: <key> TAB <value name, empty for the default value> TAB <text>.
// Exits 1 with a message on stderr when the module cannot be loaded, its registration fails or
// it writes anything but text.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cwctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    return text;
}

struct Failure {
    std::wstring what;
    long code;
};

void check(LSTATUS status, const wchar_t* what) {
    if (status != ERROR_SUCCESS) throw Failure{what, status};
}

// Closes a registry key when it goes out of scope.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (m_hKey) RegCloseKey(m_hKey);
    }
    HKEY* out() { return &m_hKey; }
    HKEY get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

void collect(HKEY parent, const std::wstring& path, std::vector<std::wstring>& lines) {
    DWORD subkeys = 0, longest_subkey = 0, values = 0, longest_name = 0, longest_data = 0;
    check(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subkeys, &longest_subkey, nullptr, &values,
                           &longest_name, &longest_data, nullptr, nullptr),
          L"reading a key");
    std::vector<wchar_t> name(longest_name + 1);
    std::vector<BYTE> data(longest_data + sizeof(wchar_t));
    for (DWORD i = 0; i < values; ++i) {
        DWORD name_length = longest_name + 1, data_length = longest_data, type = 0;
        check(RegEnumValueW(parent, i, name.data(), &name_length, nullptr, &type, data.data(), &data_length),
              L"reading a value");
        if (type != REG_SZ) throw Failure{L"a value that is not text under " + path, static_cast<long>(type)};
        std::fill(data.begin() + data_length, data.end(), BYTE{0});
        lines.push_back(path + L"\t" + std::wstring(name.data(), name_length) + L"\t" +
                        reinterpret_cast<const wchar_t*>(data.data()));
    }
    // A key that holds nothing is an entry of its own.
    if (values == 0 && subkeys == 0) lines.push_back(path + L"\t\t");
    std::vector<wchar_t> subkey(longest_subkey + 1);
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = longest_subkey + 1;
        check(RegEnumKeyExW(parent, i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr),
              L"reading a key");
        const std::wstring child(subkey.data(), length);
        Key key;
        check(RegOpenKeyExW(parent, child.c_str(), 0, KEY_READ, key.out()), L"opening a key");
        collect(key.get(), path.empty() ? child : path + L"\\" + child, lines);
    }
}

// The registry view of the other architecture, where the platform's type library registration
// also records the interfaces. It reaches that view past the redirection, so what it writes
// there is taken away again afterwards.
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

std::set<std::wstring> interfaces_of_other_view() {
    std::set<std::wstring> names;
    Key interfaces;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Interface", 0, KEY_READ | kOtherView, interfaces.out()) != ERROR_SUCCESS) {
        return names;
    }
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(interfaces.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.insert(upper(name));
    }
    return names;
}

// Removes from the other view the interface entries that registration added there.
void remove_added_interfaces(const std::set<std::wstring>& before, const std::vector<std::wstring>& lines) {
    const std::wstring prefix = L"INTERFACE\\";
    Key interfaces;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Interface", 0, KEY_ALL_ACCESS | kOtherView, interfaces.out()) !=
        ERROR_SUCCESS) {
        return;
    }
    for (const std::wstring& line : lines) {
        const std::wstring key = upper(line.substr(0, line.find(L'\t')));
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::wstring name = key.substr(prefix.size(), key.find(L'\\', prefix.size()) - prefix.size());
        if (!before.contains(name)) RegDeleteTreeW(interfaces.get(), name.c_str());
    }
}

std::vector<std::wstring> entries_of(const wchar_t* module_path) {
    // A key of this process's own: two runs at once do not meet.
    const std::wstring scratch_path =
        L"Software\\OrvaneLib registration entries " + std::to_wstring(GetCurrentProcessId());
    const wchar_t* scratch_name = scratch_path.c_str();
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch_name);  // left by a killed run of the same number
    Key scratch;
    check(RegCreateKeyExW(HKEY_CURRENT_USER, scratch_name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          scratch.out(), nullptr),
          L"creating the scratch key");
    std::vector<std::wstring> lines;
    try {
        HMODULE module = LoadLibraryW(module_path);
        if (!module) throw Failure{L"loading the module", static_cast<long>(GetLastError())};
        auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
        if (!entry) throw Failure{L"finding DllRegisterServer", static_cast<long>(GetLastError())};
        const std::set<std::wstring> other_view = interfaces_of_other_view();
        check(RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch.get()), L"redirecting HKEY_CLASSES_ROOT");
        const HRESULT hr = entry();
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        collect(scratch.get(), L"", lines);
        remove_added_interfaces(other_view, lines);
        if (FAILED(hr)) throw Failure{L"DllRegisterServer", hr};
    } catch (...) {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_name);
        throw;
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch_name);
    // The empty key of the scratch key itself is no entry.
    std::erase(lines, std::wstring(L"\t\t"));
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputws(L"usage: registration_entries <module>\n", stderr);
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    try {
        for (const std::wstring& line : entries_of(argv[1])) {
            // UTF-8 out: the entries may hold any character of a path.
            const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                                 nullptr, nullptr);
            std::string bytes(static_cast<size_t>(size), '\0');
            WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), size, nullptr,
                                nullptr);
            std::printf("%s\n", bytes.c_str());
        }
    } catch (const Failure& failure) {
        std::fwprintf(stderr, L"registration_entries: %ls: %ls failed (0x%08lX)\n", argv[1], failure.what.c_str(),
                      static_cast<unsigned long>(failure.code));
        return 1;
    }
    return 0;
}
