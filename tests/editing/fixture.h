#pragma once
// Shared by the editing, path, DOM and store tests, on top of the collection tests' helpers (a registry
// loaded from XML text): the document as Save writes it and as it reads back, and a fresh
// document for each refused call.

#include "tests/collections/fixture.h"
#include "tests/support/refusals.h"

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

// The subject of a table of refusals (tests/support/refusals.h): a registry loaded from `xml`,
// which a refused call must leave as Save writes it.
struct Document {
    const wchar_t* xml;
    Loaded fresh() const { return load(xml); }
    std::wstring state(const Loaded& doc) const { return saved(doc); }
};

inline _CPropertyGroup* slots(const com_ptr<CPropertyGroup>& group) { return group.get(); }

}  // namespace orvane::testing
