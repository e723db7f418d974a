#pragma once
// Shared by the editing and path tests, on top of the collection tests' helpers (a registry
// loaded from XML text, calls through the interface slots with their status and error text):
// the document as Save writes it and as it reads back, and the outcomes clients are promised.

#include "tests/collections/fixture.h"

#include <cstdio>
#include <string>

namespace orvane::testing {

inline std::wstring temp_file() {
    wchar_t dir[MAX_PATH] = {};
    wchar_t file[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"orv", 0, file);
    return file;
}

inline std::wstring read_utf8(const std::wstring& path) {
    std::string bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        fclose(f);
    }
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                    static_cast<int>(text.size())));
    return text;
}

// The document as Save writes it to a file, without the line break that ends the file.
inline std::wstring saved(const com_ptr<COrvane>& registry) {
    const std::wstring path = temp_file();
    registry->Save(Bstr(path).get());
    std::wstring text = read_utf8(path);
    DeleteFileW(path.c_str());
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

inline std::wstring saved(const Loaded& loaded) { return saved(loaded.registry); }

// What a registry that loads the saved file holds, written out again; a document that cannot be
// read back gives "<unreadable>".
inline std::wstring reloaded(const com_ptr<COrvane>& registry) {
    const std::wstring path = temp_file();
    registry->Save(Bstr(path).get());
    com_ptr<COrvane> reader = make<COrvane>();
    const bool read = reader->Load(Bstr(path).get());
    DeleteFileW(path.c_str());
    return read ? saved(reader) : L"<unreadable>";
}

// The outcome a numbered error gives: its status and the standard text.
inline Outcome numbered(ErrorNumber number) { return {hresult_of(number), std::wstring(description_of(number))}; }

// The outcome of a name that the DOM adapter refuses.
inline Outcome bad_name(const std::wstring& kind, const std::wstring& name) {
    return {E_FAIL, L"\"" + name + L"\" is not a valid " + kind + L" name"};
}

inline Outcome succeeded() { return {S_OK, L""}; }

inline void expect_outcome(const Outcome& actual, const Outcome& expected) {
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.description, expected.description);
}

inline _CPropertyGroup* slots(const com_ptr<CPropertyGroup>& group) { return group.get(); }

inline std::string narrow(const std::wstring& text) {
    std::string result(text.size() * 4 + 1, '\0');
    result.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                      static_cast<int>(result.size()), nullptr, nullptr));
    return result;
}

}  // namespace orvane::testing
