// Resources, version information and exports of the built OrvaneLib.dll (the version of both modules).
#include "built_module.h"

#include "OrvaneLib.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::narrow;
using testing_support::built_module;
using testing_support::LoadedModule;

// Reads facts out of the built DLLs as data, without calling their code. The fixture maps
// OrvaneLib.dll as a data file, lists its resources through enumeration callbacks and copies
// single resources out as bytes; the version resource then goes through a small recursive parser,
// so that a string nobody expected shows up too. The later tests use no fixture and cover both
// DLLs: one asks the Windows version functions, the other walks the PE headers of the file on disk
// to its export names.
constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

class ModuleResources : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body. That matters because the resource
    // functions take a null module to mean the running executable, so the tests would inspect
    // their own program.
    void SetUp() override { ASSERT_NE(module, nullptr) << GetLastError(); }

    // The bytes of one resource, or nothing when the module has no such resource.
    std::vector<unsigned char> Resource(const wchar_t* type, const wchar_t* name, WORD language) {
        // FindResourceExW takes the type before the name, the reverse of FindResourceW.
        HRSRC found = FindResourceExW(module, type, name, language);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        auto* data = static_cast<const unsigned char*>(LockResource(loaded));
        // Copies the bytes, because LockResource returns a pointer into the mapped module that is
        // good only while the module stays loaded.
        return std::vector<unsigned char>(data, data + SizeofResource(module, found));
    }

    // Must stay declared before the two members below, which are initialised from it in
    // declaration order. As a data file the module is mapped without running DllMain or loading
    // its imports, which is enough for resources but not for GetProcAddress.
    const LoadedModule loaded{L"OrvaneLib.dll", LOAD_LIBRARY_AS_DATAFILE};
    const std::wstring& path = loaded.path();
    const HMODULE module = loaded.handle();
};

// Windows passes a type either as a string or as an integer in the pointer's low word. Integers
// are spelled "#" plus the number, so 16 becomes "#16" and both kinds fit one set. Returning TRUE
// continues the enumeration; FALSE would end it early.
BOOL CALLBACK collect_type(HMODULE, LPWSTR type, LONG_PTR into) {
    auto& types = *reinterpret_cast<std::set<std::wstring>*>(into);
    types.insert(IS_INTRESOURCE(type) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(type)) : type);
    return TRUE;
}

// Collects into a vector, not a set, so the comparison also notices a name reported twice.
BOOL CALLBACK collect_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR into) {
    auto& names = *reinterpret_cast<std::vector<std::wstring>*>(into);
    names.push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name);
    return TRUE;
}

BOOL CALLBACK collect_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR into) {
    reinterpret_cast<std::vector<WORD>*>(into)->push_back(language);
    return TRUE;
}

// Compares whole collections, so a surplus type, name or language fails the test just as a missing
// one does.
TEST_F(ModuleResources, ExactlyTheTypeLibraryTheFiveInterfaceIdsAndTheVersion) {
    const std::map<std::wstring, WORD> expected = {
        {L"TYPELIB", kNeutral},
        {L"_IID_CORVANE", kNeutral},
        {L"_IID_CPROPERTY", kNeutral},
        {L"_IID_CPROPERTIES", kNeutral},
        {L"_IID_CPROPERTYGROUP", kNeutral},
        {L"_IID_CPROPERTYGROUPS", kNeutral},
        {L"#16", kEnglishUs},  // version information
    };
    std::set<std::wstring> types;
    // The result needs no check of its own: if the enumeration fails, the set lacks types and the
    // comparison below fails.
    EnumResourceTypesW(module, collect_type, reinterpret_cast<LONG_PTR>(&types));
    std::set<std::wstring> expected_types;
    for (const auto& [type, language] : expected) expected_types.insert(type);
    EXPECT_EQ(types, expected_types);

    for (const auto& [type, language] : expected) {
        SCOPED_TRACE(narrow(type));
        // Turns the spelling made by collect_type back into the integer identifier that the
        // enumeration functions expect.
        const wchar_t* type_id = type == L"#16" ? RT_VERSION : type.c_str();
        std::vector<std::wstring> names;
        EnumResourceNamesW(module, type_id, collect_name, reinterpret_cast<LONG_PTR>(&names));
        EXPECT_EQ(names, std::vector<std::wstring>{L"#1"});
        std::vector<WORD> languages;
        EnumResourceLanguagesW(module, type_id, MAKEINTRESOURCEW(1), collect_language,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_EQ(languages, std::vector<WORD>{language});
    }
}

TEST_F(ModuleResources, TypeLibraryInTheStandardCompiledFormat) {
    std::vector<unsigned char> data = Resource(L"TYPELIB", MAKEINTRESOURCEW(1), kNeutral);
    // Resource returns an empty vector for a missing resource, so this must stop the test before
    // four bytes are read.
    ASSERT_GE(data.size(), 4u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "MSFT");
}

// Each resource is 20 bytes: a 32-bit little-endian length of 16, then the GUID exactly as it lies
// in memory, which is why plain memcmp works.
TEST_F(ModuleResources, InterfaceIdsAreTheHeadersIids) {
    const std::pair<const wchar_t*, IID> cases[] = {
        {L"_IID_CORVANE", IID__COrvane},
        {L"_IID_CPROPERTY", IID__CProperty},
        {L"_IID_CPROPERTIES", IID__CProperties},
        {L"_IID_CPROPERTYGROUP", IID__CPropertyGroup},
        {L"_IID_CPROPERTYGROUPS", IID__CPropertyGroups},
    };
    for (const auto& [type, iid] : cases) {
        SCOPED_TRACE(narrow(type));
        std::vector<unsigned char> data = Resource(type, MAKEINTRESOURCEW(1), kNeutral);
        ASSERT_EQ(data.size(), 20u);
        const unsigned char length[] = {16, 0, 0, 0};
        EXPECT_EQ(memcmp(data.data(), length, 4), 0);
        EXPECT_EQ(memcmp(data.data() + 4, &iid, 16), 0);
    }
}

// The string fields of a version resource, read from its raw blocks (VerQueryValue cannot list
// them): block "StringFileInfo", its tables, their "key = value" strings.
struct VersionBlock {
    std::wstring key;
    // Raw bytes; for text these are UTF-16 units, any terminator included.
    std::vector<unsigned char> value;
    // 1 when the value is text, 0 when it is binary.
    WORD type = 0;
    std::vector<VersionBlock> children;
};

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
size_t align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// A block is three WORDs (length, value length, type), a null-terminated key, padding, the value,
// padding, then child blocks of the same form. Padding is counted from the start of the resource,
// so the recursion passes the same base and moves only the offset. The six header bytes must lie
// before end.
VersionBlock parse_block(const unsigned char* base, size_t offset, size_t end) {
    VersionBlock block;
    WORD length, value_length;
    memcpy(&length, base + offset, 2);
    memcpy(&value_length, base + offset + 2, 2);
    memcpy(&block.type, base + offset + 4, 2);
    // Keeps the key and child loops inside the parent, whatever length the block states.
    const size_t block_end = std::min(offset + length, end);
    size_t at = offset + 6;
    // Steps past the terminator too, so at ends just behind it. For the root, the 15 characters of
    // VS_VERSION_INFO and the null take 32 bytes: 6 + 32 = 38, aligned to 40, where the fixed part
    // begins.
    for (wchar_t c; at + 2 <= block_end && (memcpy(&c, base + at, 2), at += 2, c != 0);) block.key += c;
    at = align4(at);
    // The value length counts characters for text but bytes for binary data: "1.00.0002" with its
    // null counts 10 and takes 20 bytes.
    const size_t value_bytes = block.type == 1 ? value_length * 2u : value_length;
    block.value.assign(base + at, base + std::min(at + value_bytes, block_end));
    at = align4(at + value_bytes);
    while (at + 6 <= block_end) {
        WORD child_length;
        memcpy(&child_length, base + at, 2);
        // A zero length, as trailing padding would give, would leave at unchanged and the loop
        // endless.
        if (child_length == 0) break;
        block.children.push_back(parse_block(base, at, block_end));
        // A child's length leaves out the padding behind it, so the next sibling starts at the
        // aligned offset.
        at = align4(at + child_length);
    }
    return block;
}

std::wstring text_value(const VersionBlock& block) {
    // Takes every whole UTF-16 unit, then drops the trailing nulls, so values compare equal with
    // or without a stored terminator.
    std::wstring text(reinterpret_cast<const wchar_t*>(block.value.data()), block.value.size() / 2);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

TEST_F(ModuleResources, VersionInformation) {
    std::vector<unsigned char> data = Resource(RT_VERSION, MAKEINTRESOURCEW(1), kEnglishUs);
    ASSERT_GT(data.size(), sizeof(VS_FIXEDFILEINFO));
    VersionBlock root = parse_block(data.data(), 0, data.size());
    EXPECT_EQ(root.key, L"VS_VERSION_INFO");
    // The size must match exactly before the bytes are copied into the structure.
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    memcpy(&fixed, root.value.data(), sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two parts, the higher one in the upper word: 0x00010000 is 1.0 and
    // 0x00000002 is 0.2.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000002u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000002u);
    // A flag counts only where the mask declares its bit valid.
    EXPECT_EQ(fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed.dwFileSubtype, 0u);

    std::map<std::wstring, std::map<std::wstring, std::wstring>> tables;
    std::vector<unsigned char> translation;
    for (const VersionBlock& child : root.children) {
        if (child.key == L"StringFileInfo") {
            for (const VersionBlock& table : child.children) {
                for (const VersionBlock& entry : table.children) tables[table.key][entry.key] = text_value(entry);
            }
        } else if (child.key == L"VarFileInfo") {
            ASSERT_EQ(child.children.size(), 1u);
            EXPECT_EQ(child.children[0].key, L"Translation");
            translation = child.children[0].value;
        } else {
            // An unknown block fails the test instead of being passed over.
            ADD_FAILURE() << "unexpected block " << narrow(child.key);
        }
    }
    const std::map<std::wstring, std::wstring> strings = {
        {L"CompanyName", L"QUENVALE"},
        {L"ProductName", L"OrvaneLib"},
        {L"FileVersion", L"1.00.0002"},
        {L"ProductVersion", L"1.00.0002"},
        {L"InternalName", L"OrvaneLib"},
        {L"OriginalFilename", L"OrvaneLib.dll"},
        {L"OLESelfRegister", L""},
    };
    // The table's key is the language and the code page in hexadecimal, 0409 and 04B0. The
    // translation below holds the same pair as little-endian WORDs, hence 09 04 B0 04.
    EXPECT_EQ(tables, (std::map<std::wstring, std::map<std::wstring, std::wstring>>{{L"040904B0", strings}}));
    const unsigned char expected_translation[] = {0x09, 0x04, 0xB0, 0x04};
    EXPECT_EQ(translation,
              std::vector<unsigned char>(std::begin(expected_translation), std::end(expected_translation)));
}

// What the platform's version services report of both modules: one product, version 1.00.0002
// (the 1.0.0.2 of the fixed part too), and self-registering; the adapter also says what it is
// and whose it is, as Explorer's properties and inventory tools read them.
TEST(ModuleVersions, VersionServicesReadTheProductVersionAndSelfRegistration) {
    const struct {
        const wchar_t* file;  // null: both modules
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {nullptr, L"\\StringFileInfo\\040904B0\\ProductName", L"OrvaneLib"},
        {nullptr, L"\\StringFileInfo\\040904B0\\FileVersion", L"1.00.0002"},
        {nullptr, L"\\StringFileInfo\\040904B0\\ProductVersion", L"1.00.0002"},
        {nullptr, L"\\StringFileInfo\\040904B0\\OLESelfRegister", L""},
        {L"VariantEnum.dll", L"\\StringFileInfo\\040904B0\\CompanyName", L"QUENVALE"},
        {L"VariantEnum.dll", L"\\StringFileInfo\\040904B0\\FileDescription", L"Variant enumerator adapter"},
        {L"VariantEnum.dll", L"\\StringFileInfo\\040904B0\\LegalCopyright", L"Copyright (C) QUENVALE"},
    };
    for (const wchar_t* file : {L"OrvaneLib.dll", L"VariantEnum.dll"}) {
        SCOPED_TRACE(narrow(file));
        const std::wstring path = built_module(file);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // Zero is how the size query reports failure.
        ASSERT_GT(size, 0u);
        std::vector<unsigned char> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
        for (const auto& c : cases) {
            if (c.file && std::wstring(c.file) != file) continue;
            void* value = nullptr;
            UINT length = 0;
            // The pointer returned leads into info, so it needs no freeing but must not outlive
            // that buffer.
            ASSERT_TRUE(VerQueryValueW(info.data(), c.key, &value, &length)) << narrow(c.key);
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), c.value) << narrow(c.key);
        }
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The path "\" selects the root block's fixed part.
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0x00000002u);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0x00000002u);
    }
}

// The export directory of a module file, read from the file itself, and the machine it is for.
// The headers of a 64-bit module (PE32+) differ from a 32-bit one's from the optional header on.
template <typename NtHeaders>
IMAGE_DATA_DIRECTORY export_directory(const char* headers) {
    // The data directories start 96 bytes into a 32-bit optional header and 112 into a 64-bit one,
    // so the caller must choose the structure by the header's magic.
    NtHeaders nt;
    memcpy(&nt, headers, sizeof nt);
    return nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
}

// Follows the file's own chain: DOS header, PE headers, section table, export directory, name
// table. Expects a complete module file that has an export directory.
std::vector<std::string> exported_names(const std::wstring& path, DWORD* function_count, WORD* machine) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto at = [&](size_t offset) { return image.data() + offset; };
    IMAGE_DOS_HEADER dos;
    memcpy(&dos, at(0), sizeof dos);
    IMAGE_FILE_HEADER header;
    // The 32-bit structure serves for both formats here, since the signature and file header
    // before the optional header are laid out alike.
    memcpy(&header, at(dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, FileHeader)), sizeof header);
    *machine = header.Machine;
    const size_t optional_at = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader);
    WORD magic;
    memcpy(&magic, at(optional_at), sizeof magic);
    const IMAGE_DATA_DIRECTORY directory = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC
                                               ? export_directory<IMAGE_NT_HEADERS64>(at(dos.e_lfanew))
                                               : export_directory<IMAGE_NT_HEADERS32>(at(dos.e_lfanew));
    // Uses the size recorded in the file, because the optional header's length varies by format.
    const size_t sections_at = optional_at + header.SizeOfOptionalHeader;
    // Headers give addresses as laid out in memory, while image holds the file's layout. With a
    // section at address 0x3000 stored at file offset 0x2000, address 0x3120 maps to 0x2120. An
    // address in no section gives 0.
    auto file_offset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < header.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            memcpy(&section, at(sections_at + i * sizeof section), sizeof section);
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        return 0;
    };
    IMAGE_EXPORT_DIRECTORY exports;
    memcpy(&exports, at(file_offset(directory.VirtualAddress)), sizeof exports);
    *function_count = exports.NumberOfFunctions;
    std::vector<std::string> names;
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        DWORD name_rva;
        // The name table is an array of 4-byte addresses, each of which needs translating again to
        // reach its null-terminated string.
        memcpy(&name_rva, at(file_offset(exports.AddressOfNames) + i * 4), 4);
        names.emplace_back(at(file_offset(name_rva)));
    }
    return names;
}

TEST(ModuleExports, ExactlyTheFourEntryPointsByName) {
    for (const wchar_t* module : {L"OrvaneLib.dll", L"VariantEnum.dll"}) {
        SCOPED_TRACE(narrow(module));
        DWORD functions = 0;
        WORD machine = 0;
        std::vector<std::string> names = exported_names(built_module(module), &functions, &machine);
        // The order is fixed too: linkers sort the name table so that the loader can search it by
        // halves.
        EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                                   "DllUnregisterServer"}));
        // This count covers the address table, where exports by ordinal alone also have entries,
        // so four functions for four names rules those out.
        EXPECT_EQ(functions, 4u);
        // Each build's modules are for the machine its clients run on.
        EXPECT_EQ(machine, sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386);
    }
}

}  // namespace
}  // namespace orvane
