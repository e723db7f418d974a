// Saving replaces the target file whole or not at all: what reaches the file is exactly what the
// DOM writes; a save that fails for any reason (a missing folder, a read-only or busy target, a
// full disk, a process killed while it saves) leaves the old file byte for byte as it was and
// no other file behind, and raises an error that names the path and the system's reason.
#include "dom/dom.h"
#include "file/save.h"
#include "file/atomic_file.h"
#include "store/property.h"
#include "store/property_group.h"
#include "store/registry.h"
#include "tests/store/large_document.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/outcome.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::bytes_of;
using testing::ChildProcess;
using testing::files_in;
using testing::Folder;
using testing::write_bytes;

com_ptr<COrvane> registry_of(const wchar_t* xml) {
    com_ptr<COrvane> registry = make<COrvane>();
    EXPECT_TRUE(registry->LoadXML(Bstr(xml).get()));
    return registry;
}

// Save through its interface slot, as an early-bound client calls it.
testing::Outcome save_outcome(const com_ptr<COrvane>& registry, const std::wstring& path) {
    Bstr argument(path);
    BSTR raw = argument.get();
    return testing::through_interface([&] { return static_cast<_COrvane*>(registry.get())->Save(&raw); });
}

std::wstring full_path(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    return GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr) ? std::wstring(full) : path;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The error of a refused save names the target by its full path and gives a reason.
void expect_names_path_and_reason(const testing::Outcome& failure, const std::wstring& path, const std::string& what) {
    const std::wstring prefix = L"Cannot save \"" + full_path(path) + L"\": ";
    EXPECT_EQ(failure.description.substr(0, prefix.size()), prefix) << what << ": " << narrow(failure.description);
    EXPECT_GT(failure.description.size(), prefix.size()) << what << ": no reason given";
}

const char kOldFile[] = "<Root version=\"old\">the file that was there before</Root>\r\n";

TEST(Save, WritesExactlyWhatTheDomWrites) {
    // The large one goes to the system in several pieces.
    const Bstr large = testing::large_document();
    const wchar_t* documents[] = {
        large.get(),
        L"<Root/>",
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"caf\x00e9\">x</r>",
        L"<?xml version=\"1.0\"?><!--c--><r><g a='tab\there'>v\x4e2d</g><?pi d?></r>",
        L"<r xmlns:p='urn:p'><p:g p:a='1'>line&#13;&#10;break</p:g></r>",
    };
    for (const wchar_t* xml : documents) {
        Folder folder;
        dom::Document direct = dom::new_document();
        ASSERT_TRUE(dom::load_xml(direct, Bstr(xml).get()));
        ASSERT_EQ(direct->save(Variant::of_string(folder.file(L"direct.xml")).get()), S_OK);

        com_ptr<COrvane> registry = registry_of(xml);
        registry->Save(Bstr(folder.file(L"saved.xml")).get());
        EXPECT_EQ(bytes_of(folder.file(L"saved.xml")), bytes_of(folder.file(L"direct.xml")))
            << narrow(xml).substr(0, 80);
        EXPECT_EQ(files_in(folder.path()).size(), 2u) << "a file was left beside the target";
    }
}

TEST(Save, ReplacesALongerFileWholeAndKeepsItsHiddenAttribute) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    write_bytes(target, std::string(20000, 'x'));
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    registry_of(L"<Root a='1'/>")->Save(Bstr(target).get());
    EXPECT_EQ(bytes_of(target), "<Root a=\"1\"/>\n");
    EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"});
}

// The new file is made under a name of its own beside the target; a file that already has that
// name is left alone and the save takes another.
TEST(Save, AFileWithTheNewFilesNameIsLeftAlone) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    write_bytes(target, kOldFile);
    unsigned number = 0;
    {
        file::AtomicFile first(target);
        const std::vector<std::wstring> names = files_in(folder.path());
        ASSERT_EQ(names.size(), 2u);
        const std::wstring name = names[0] == L"settings.xml" ? names[1] : names[0];
        ASSERT_EQ(swscanf(name.c_str(), L"~orv%8x.tmp", &number), 1) << narrow(name);
    }
    // Saves of one process take consecutive numbers: the next one tries this name first.
    wchar_t taken[20];
    swprintf(taken, 20, L"~orv%08x.tmp", number + 1);
    const char kUsersFile[] = "a file of the user's that happens to have this name";
    write_bytes(folder.file(taken), kUsersFile);

    registry_of(L"<Root new='1'/>")->Save(Bstr(target).get());
    EXPECT_EQ(bytes_of(target), "<Root new=\"1\"/>\n");
    EXPECT_EQ(bytes_of(folder.file(taken)), kUsersFile);
    std::vector<std::wstring> left = files_in(folder.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"settings.xml", taken})) << "a file was left beside the target";
}

// A save killed between making its new file and marking it for deletion leaves the file, empty: the
// next process to save into the folder removes it, and leaves alone what is not such a file or is
// still a save's own.
TEST(Save, TheEmptyFileOfADeadSaveIsRemoved) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    const wchar_t* const kDead = L"~orv0000dead.tmp";
    const wchar_t* const kHeld = L"~orv0000c0de.tmp";  // a save of another process at work
    const wchar_t* const kFull = L"~orv0000f00d.tmp";  // complete, or a user's
    const wchar_t* const kOther = L"~orv00dead.tmp";   // no name a save gives
    for (const wchar_t* name : {kDead, kHeld, kOther}) write_bytes(folder.file(name), "");
    write_bytes(folder.file(kFull), "<Root/>");
    const HANDLE held = CreateFileW(folder.file(kHeld).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    registry_of(L"<Root new='1'/>")->Save(Bstr(target).get());
    CloseHandle(held);
    std::vector<std::wstring> left = files_in(folder.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"settings.xml", kHeld, kFull, kOther}));
    EXPECT_EQ(bytes_of(folder.file(kFull)), "<Root/>");
}

// The memory a 32-bit process can have, taken in pieces of 64 KiB of which every other one is
// given back: allocations of up to a piece are still served, none larger is. (A 64-bit process
// keeps memory to spare.)
class FragmentedMemory {
public:
    FragmentedMemory() {
        m_aPieces.reserve(kMostPieces);
        while (m_aPieces.size() < kMostPieces) {
            void* piece = std::malloc(kPiece);
            if (!piece) break;
            m_aPieces.push_back(piece);
        }
        for (size_t i = 0; i < m_aPieces.size(); i += 2) {
            std::free(m_aPieces[i]);
            m_aPieces[i] = nullptr;
        }
    }
    ~FragmentedMemory() {
        for (void* piece : m_aPieces) std::free(piece);
    }
    FragmentedMemory(const FragmentedMemory&) = delete;
    FragmentedMemory& operator=(const FragmentedMemory&) = delete;

private:
    static constexpr size_t kPiece = 0x10000 - 0x100;
    static constexpr size_t kMostPieces = 0x10000;
    std::vector<void*> m_aPieces;
};

// A save with little memory to spare either writes the whole document or fails and leaves the
// old file as it was; it never reports a shortened file as saved.
TEST(Save, ASaveShortOfMemoryWritesTheWholeFileOrFails) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    const std::wstring reference = folder.file(L"reference.xml");
    std::wstring xml = L"<Root>";
    while (xml.size() < 400000) xml += L"<group value=\"a value of some length\">and its text</group>";
    xml += L"</Root>";
    com_ptr<COrvane> registry = registry_of(xml.c_str());
    registry->Save(Bstr(reference).get());
    write_bytes(target, kOldFile);

    testing::Outcome outcome;
    {
        FragmentedMemory scarce;
        outcome = save_outcome(registry, target);
    }
    const std::string now = bytes_of(target);
    const std::string whole = bytes_of(reference);
    if (outcome.ok()) {
        EXPECT_EQ(now.size(), whole.size()) << "reported as saved";
        EXPECT_TRUE(now == whole) << "reported as saved";
    } else {
        EXPECT_EQ(now, kOldFile) << std::hex << outcome.status;
    }
    EXPECT_EQ(files_in(folder.path()).size(), 2u) << "a file was left beside the target";
}

// Everything a save writes loads back: where the platform's parser would not read the document
// (it reads at most about 10 MB ahead, and long property values reach that), the save fails and
// leaves the old file; where it would, the saved file loads with every value whole.
TEST(Save, ADocumentThatWouldNotLoadBackIsNotSaved) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    write_bytes(target, kOldFile);
    com_ptr<COrvane> registry = make<COrvane>();
    const std::wstring blob(4000000, L'b');
    for (const wchar_t* name : {L"a", L"b", L"c"}) registry->Root()->AddProperty(Bstr(name).get(), Bstr(blob).get());

    const testing::Outcome outcome = save_outcome(registry, target);
    if (outcome.ok()) {
        com_ptr<COrvane> reader = make<COrvane>();
        ASSERT_TRUE(reader->Load(Bstr(target).get())) << "reported as saved, and does not load";
        EXPECT_EQ(reader->Root()->getNamedProp(Bstr(L"c").get(), Bstr(L"").get()).view().size(), blob.size());
    } else {
        EXPECT_EQ(bytes_of(target), kOldFile);
        expect_names_path_and_reason(outcome, target, "would not load");
    }
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"})
        << "a file was left beside the target";
}

// The XML of `count` small groups, then the group "last".
std::wstring many_groups(size_t count) {
    std::wstring xml = L"<Root>";
    xml.reserve(count * 40);
    for (size_t i = 0; i < count; ++i) xml += L"<group name=\"an ordinary setting value\"/>";
    return xml + L"<last/></Root>";
}

// A document of elements nested `levels` deep, made with the DOM itself (the library makes none
// that deep).
dom::Document nested(size_t levels) {
    dom::Document document = dom::new_document();
    dom::Node at = dom::append_child(document, dom::create_element(document, Bstr(L"Root").get()));
    for (size_t level = 1; level < levels; ++level) {
        at = dom::append_child(at, dom::create_element(at, Bstr(L"g").get()));
    }
    return document;
}

// What the DOM writes and its parser would not read back fails the save with a text that says
// why, and the old file stays; the same documents just within the parser's limits are saved and
// load back.
TEST(Save, WhatTheParserWouldNotReadBackIsNotSaved) {
    const std::wstring far_value(10000, L'v');
    const struct {
        const char* what;
        std::function<void(const std::wstring&)> save;
        const wchar_t* reason;  // null: it saves and loads back
    } cases[] = {
        {"elements nested 258 deep", [](const std::wstring& path) { file::save(nested(258), Bstr(path).get()); },
         L"its groups are nested more than 256 levels below the top group, and the XML component reads no deeper"},
        {"elements nested 257 deep", [](const std::wstring& path) { file::save(nested(257), Bstr(path).get()); },
         nullptr},
        {"an attribute written twice", [](const std::wstring& path) {
             registry_of(L"<Root a:x='1' b:x='2'>v</Root>")->Save(Bstr(path).get());
         },
         L"the element \"Root\" would have two attributes \"x\" (the prefixes that the document uses without declaring "
         L"them are dropped as it is written)"},
        {"a long value far into the file", [&](const std::wstring& path) {
             com_ptr<COrvane> registry = registry_of(many_groups(400000).c_str());
             registry->Root()->SubPropGroup(Bstr(L"last").get(), false)->AddProperty(Bstr(L"v").get(),
                                                                                    Bstr(far_value).get());
             registry->Save(Bstr(path).get());
         },
         L"it holds a value of 10000 bytes beyond its first 8 MB, and the XML component reads at most 10 MB ahead"},
        // 9,000 values of 1,000 bytes, in 90 groups of 100 (adds to a group of thousands would
        // take a loaded machine minutes).
        {"long values up to 9 MB", [](const std::wstring& path) {
             com_ptr<COrvane> registry = make<COrvane>();
             const com_ptr<CPropertyGroup> root = registry->Root();
             const Bstr value(std::wstring(1000, L'v'));
             for (int i = 0; i < 90; ++i) {
                 const Bstr group_name(L"g" + std::to_wstring(i));
                 const com_ptr<CPropertyGroup> group = root->AddPropertyGroup(group_name.get(), nullptr);
                 for (int j = 0; j < 100; ++j) {
                     const Bstr name(L"h" + std::to_wstring(j));
                     group->AddPropertyGroup(name.get(), nullptr)->AddProperty(Bstr(L"v").get(), value.get());
                 }
             }
             registry->Save(Bstr(path).get());
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const std::wstring target = folder.file(L"settings.xml");
        write_bytes(target, kOldFile);
        const testing::Outcome outcome = testing::through_interface([&] {
            return guarded(IID_IUnknown, [&] { c.save(target); });
        });
        if (c.reason) {
            EXPECT_EQ(outcome.status, E_FAIL);
            EXPECT_EQ(outcome.description,
                      L"Cannot save \"" + full_path(target) + L"\": the document would not load back: " + c.reason);
            EXPECT_EQ(bytes_of(target), kOldFile);
        } else {
            EXPECT_TRUE(outcome.ok()) << narrow(outcome.description);
            EXPECT_TRUE(make<COrvane>()->Load(Bstr(target).get())) << "reported as saved, and does not load";
        }
        EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"});
    }
}

// UTF-16 text as bytes: little-endian after a byte order mark, or without one in either order.
enum class Utf16 { Marked, Little, Big };
std::string utf16_bytes(const std::wstring& text, Utf16 form = Utf16::Marked) {
    std::string bytes = form == Utf16::Marked ? "\xFF\xFE" : "";
    for (const wchar_t c : text) {
        const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += form == Utf16::Big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The DOM writes UTF-8 whatever the declaration names; the save writes the declared encoding: each
// name the parser reads for UTF-16 in the byte order it names, a one-byte encoding in its code
// page. A file in UTF-8, or with a byte order mark, is the DOM's own text.
TEST(Save, TheFileIsInTheEncodingItsDeclarationNames) {
    const auto utf16 = [](const std::wstring& text) { return utf16_bytes(text); };
    const struct {
        const char* what;
        std::string file;   // as it was loaded
        std::string saved;  // as it is saved
    } cases[] = {
        {"UTF-16",
         utf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root a=\"caf\x00e9\">v\x4e2d\xd83d\xde00</Root>"),
         utf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Root a=\"caf\x00e9\">v\x4e2d\xd83d\xde00</Root>\n")},
        {"utf-16 in lower case", utf16(L"<?xml version='1.0' encoding='utf-16' standalone='yes'?><Root/>"),
         utf16(L"<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"yes\"?>\n<Root/>\n")},
        {"UTF-16LE",
         utf16_bytes(L"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><Root a=\"caf\x00e9\"/>", Utf16::Little),
         utf16_bytes(L"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\n<Root a=\"caf\x00e9\"/>\n", Utf16::Little)},
        {"utf-16le", utf16_bytes(L"<?xml version=\"1.0\" encoding=\"utf-16le\"?><Root>\x4e2d</Root>", Utf16::Little),
         utf16_bytes(L"<?xml version=\"1.0\" encoding=\"utf-16le\"?>\n<Root>\x4e2d</Root>\n", Utf16::Little)},
        {"UTF-16BE", utf16_bytes(L"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><Root a=\"caf\x00e9\"/>", Utf16::Big),
         utf16_bytes(L"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>\n<Root a=\"caf\x00e9\"/>\n", Utf16::Big)},
        {"UTF16, read in either order", utf16_bytes(L"<?xml version=\"1.0\" encoding=\"UTF16\"?><Root/>", Utf16::Big),
         utf16(L"<?xml version=\"1.0\" encoding=\"UTF16\"?>\n<Root/>\n")},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root a=\"caf\xE9\"/>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Root a=\"caf\xE9\"/>\n"},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Root a=\"\x80\">caf\xE9<!--\x80--></Root>",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Root a=\"\x80\">caf\xE9<!--\x80--></Root>\n"},
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Root>\xE6</Root>",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Root>\xE6</Root>\n"},
        {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><Root>\xA4</Root>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<Root>\xA4</Root>\n"},
        {"ISO-8859-1 in ASCII", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root a=\"cafe\"/>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Root a=\"cafe\"/>\n"},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root a=\"caf\xC3\xA9\"/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root a=\"caf\xC3\xA9\"/>\n"},
        {"no declaration, UTF-16", utf16(L"<Root a=\"caf\x00e9\"/>"), "<Root a=\"caf\xC3\xA9\"/>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const std::wstring source = folder.file(L"source.xml"), target = folder.file(L"settings.xml");
        write_bytes(source, c.file);
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->Load(Bstr(source).get()));
        registry->Save(Bstr(target).get());
        EXPECT_EQ(bytes_of(target), c.saved);
        // It loads back to the same document, which saves as it did.
        com_ptr<COrvane> reader = make<COrvane>();
        ASSERT_TRUE(reader->Load(Bstr(target).get()));
        reader->Save(Bstr(source).get());
        EXPECT_EQ(bytes_of(source), c.saved);
    }
}

// A character that the declared one-byte encoding cannot hold is written as a character reference
// in text and in an attribute value, and reads back as itself; in a name, a comment, a processing
// instruction or a CDATA section no reference can stand, and the save fails with the reason.
TEST(Save, ACharacterTheDeclaredEncodingCannotHoldIsAReferenceOrARefusal) {
    const struct {
        const char* what;
        const wchar_t* xml;
        std::string saved;     // empty when the save is refused
        const wchar_t* value;  // of the root, read back
        const wchar_t* where;  // of the refusal
    } cases[] = {
        {"in text and in an attribute",
         L"<?xml version='1.0' encoding='ISO-8859-1'?><Root a='\x4e2d\xe9'>\x4e2d\xd83d\xde00</Root>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Root a=\"&#x4E2D;\xE9\">&#x4E2D;&#x1F600;</Root>\n",
         L"\x4e2d\xd83d\xde00", nullptr},
        {"beyond ASCII", L"<?xml version='1.0' encoding='US-ASCII'?><Root>caf\xe9</Root>",
         "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<Root>caf&#xE9;</Root>\n", L"caf\xe9", nullptr},
        {"UTF16 read from text", L"<?xml version='1.0' encoding='utf16'?><Root>\x4e2d</Root>",
         utf16_bytes(L"<?xml version=\"1.0\" encoding=\"utf16\"?>\n<Root>\x4e2d</Root>\n"), L"\x4e2d", nullptr},
        {"in a comment", L"<?xml version='1.0' encoding='ISO-8859-1'?><Root><!--\x4e2d--></Root>", "", nullptr,
         L"U+4E2D stands in a comment"},
        {"in a name", L"<?xml version='1.0' encoding='windows-1252'?><Root><g\x4e2d/></Root>", "", nullptr,
         L"U+4E2D stands in a name"},
        {"in a CDATA section", L"<?xml version='1.0' encoding='ISO-8859-1'?><Root><![CDATA[\x4e2d]]></Root>", "",
         nullptr, L"U+4E2D stands in a CDATA section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const std::wstring target = folder.file(L"settings.xml");
        write_bytes(target, kOldFile);
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(Bstr(c.xml).get()));
        const testing::Outcome outcome = save_outcome(registry, target);
        if (c.where) {
            EXPECT_EQ(outcome.status, E_FAIL);
            EXPECT_NE(outcome.description.find(c.where), std::wstring::npos) << narrow(outcome.description);
            EXPECT_EQ(bytes_of(target), kOldFile);
            continue;
        }
        ASSERT_TRUE(outcome.ok()) << narrow(outcome.description);
        EXPECT_EQ(bytes_of(target), c.saved);
        com_ptr<COrvane> reader = make<COrvane>();
        ASSERT_TRUE(reader->Load(Bstr(target).get()));
        EXPECT_EQ(reader->Root()->Value(), c.value);
    }
}

TEST(Save, RefusedSaveLeavesTheOldFileByteIdentical) {
    const struct {
        const char* what;
        HRESULT status;
        // Prepares the folder and answers the target; may return something that undoes itself.
        std::function<std::wstring(const Folder&)> prepare;
    } cases[] = {
        {"missing folder", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
         [](const Folder& f) { return f.file(L"missing\\settings.xml"); }},
        {"read-only target", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
         [](const Folder& f) {
             write_bytes(f.file(L"settings.xml"), kOldFile);
             SetFileAttributesW(f.file(L"settings.xml").c_str(), FILE_ATTRIBUTE_READONLY);
             return f.file(L"settings.xml");
         }},
        {"a folder as target", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
         [](const Folder& f) {
             CreateDirectoryW(f.file(L"settings.xml").c_str(), nullptr);
             return f.file(L"settings.xml");
         }},
        {"empty path", HRESULT_FROM_WIN32(ERROR_INVALID_NAME), [](const Folder&) { return std::wstring(); }},
        // Devices take what is written as it comes; "CON" cannot even be opened without a console.
        {"the device NUL", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), [](const Folder&) { return std::wstring(L"NUL"); }},
        {"the device CON", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), [](const Folder&) { return std::wstring(L"CON"); }},
        {"a device name in a folder", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
         [](const Folder& f) { return f.file(L"nul.xml"); }},
    };
    for (const auto& c : cases) {
        Folder folder;
        const std::wstring target = c.prepare(folder);
        const std::vector<std::wstring> before = files_in(folder.path());
        const std::string old = bytes_of(target);
        com_ptr<COrvane> registry = registry_of(L"<Root new='1'/>");
        const testing::Outcome failure = save_outcome(registry, target);
        EXPECT_EQ(failure.status, c.status) << c.what;
        expect_names_path_and_reason(failure, target, c.what);
        if (std::string(c.what).find("device") != std::string::npos) {
            EXPECT_NE(failure.description.find(L": it is a device, not a file"), std::wstring::npos)
                << c.what << ": " << narrow(failure.description);
        }
        EXPECT_EQ(bytes_of(target), old) << c.what;
        EXPECT_EQ(files_in(folder.path()), before) << c.what;
        RemoveDirectoryW(target.c_str());
    }
}

// The save tests' other process, beside this program.
std::wstring child_program() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"save_child.exe";
}

// The other process, started with `mode` and `file`; ready once it has set its event.
class Child {
public:
    Child(const wchar_t* mode, const std::wstring& file) {
        const std::wstring event_name = L"orvane-save-test-" + std::to_wstring(GetCurrentProcessId());
        m_hReady = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        m_oProcess.emplace(L"\"" + child_program() + L"\" " + mode + L" \"" + file + L"\" " + event_name);
        EXPECT_TRUE(m_oProcess->started()) << m_oProcess->start_error();
    }
    ~Child() {
        kill();
        CloseHandle(m_hReady);
    }
    // Waits until the process has set its event, or has ended.
    bool wait_until_ready() {
        HANDLE both[] = {m_hReady, m_oProcess->handle()};
        return WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    void kill() {
        m_oProcess->kill(99);
        m_oProcess->wait(60000);
    }
    DWORD exit_code() {
        m_oProcess->wait(60000);
        return m_oProcess->exit_code();
    }

private:
    HANDLE m_hReady = nullptr;
    std::optional<ChildProcess> m_oProcess;  // started once the event is made
};

// The save waits a moment for the other program (see the sharing test), then fails with the cause.
TEST(Save, ATargetHeldOpenByAnotherProcessIsReplacedOrLeftWhole) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    write_bytes(target, kOldFile);
    Child holder(L"hold", target);
    ASSERT_TRUE(holder.wait_until_ready());
    const testing::Outcome failure = save_outcome(registry_of(L"<Root new='1'/>"), target);
    // The platform answers a rename over a file in use with one of these.
    EXPECT_TRUE(failure.status == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
                failure.status == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION))
        << std::hex << failure.status << " " << narrow(failure.description);
    expect_names_path_and_reason(failure, target, "held open");
    EXPECT_NE(failure.description.find(L": another program holds the file open"), std::wstring::npos)
        << narrow(failure.description);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"});
    holder.kill();
    EXPECT_EQ(bytes_of(target), kOldFile);
    registry_of(L"<Root new='1'/>")->Save(Bstr(target).get());
    EXPECT_EQ(bytes_of(target), "<Root new=\"1\"/>\n");
}

// A process killed at any moment of its save leaves either the old file or the complete new one.
TEST(Save, AKilledSaveLeavesTheOldOrTheNewFile) {
    Folder reference_folder;
    const std::wstring reference = reference_folder.file(L"complete.xml");
    {
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(testing::large_document().get()));
        registry->Save(Bstr(reference).get());
    }
    const std::string complete = bytes_of(reference);

    // The last process is not killed: it shows what a save that completes leaves.
    const int never = -1;
    int old_seen = 0;
    for (const int delay : {0, 10, 40, 100, 250, 600, never}) {
        Folder folder;
        const std::wstring target = folder.file(L"settings.xml");
        write_bytes(target, kOldFile);
        Child saver(L"save", target);
        ASSERT_TRUE(saver.wait_until_ready()) << "the saving process ended early";
        if (delay == never) {
            EXPECT_EQ(saver.exit_code(), 0u);
        } else {
            Sleep(delay);
            saver.kill();
        }

        const std::string now = bytes_of(target);
        const bool is_old = now == kOldFile;
        EXPECT_TRUE(is_old || now == complete) << "killed after " << delay << " ms: " << now.size() << " bytes";
        if (delay == never) {
            EXPECT_EQ(now, complete);
        }
        old_seen += is_old;
        com_ptr<COrvane> reader = make<COrvane>();
        EXPECT_TRUE(reader->Load(Bstr(target).get())) << "killed after " << delay << " ms";
        // The system removes the killed save's new file with the process's handles, once the save
        // has marked it for deletion: a kill that lands between the file's creation and that mark
        // (a loaded machine may stop the process there) leaves it behind, empty.
        std::vector<std::wstring> left = files_in(folder.path());
        std::erase_if(left, [&](const std::wstring& name) {
            return delay != never && name.rfind(L"~orv", 0) == 0 && bytes_of(folder.file(name)).empty();
        });
        EXPECT_EQ(left, std::vector<std::wstring>{L"settings.xml"})
            << "killed after " << delay << " ms, a file was left beside the target";
    }
    // Some kills landed while the new file was being written.
    EXPECT_GT(old_seen, 0);
}

// The owner and access control list of a file, as the system reports them.
std::wstring security_of(const std::wstring& path) {
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr, &descriptor)) {
        return L"<unreadable>";
    }
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, parts, &text, nullptr);
    std::wstring security = text ? text : L"<none>";
    LocalFree(text);
    LocalFree(descriptor);
    return security;
}

std::wstring current_user_sid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    char buffer[256];
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
    std::wstring sid = text ? text : L"";
    LocalFree(text);
    return sid;
}

// A file created with the security that `sddl` describes (empty: what the folder gives).
void write_with_security(const std::wstring& path, const std::string& bytes, const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!sddl.empty()) {
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                         nullptr));
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, descriptor ? &attributes : nullptr, CREATE_ALWAYS,
                                    0, nullptr);
    LocalFree(descriptor);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

// The file that takes the target's place is given the target's own security before anything is
// written to it: a file only its owner may read stays so, and one with the folder's default
// security keeps that default.
TEST(Save, TheNewFileHasTheReplacedFilesSecurity) {
    const std::wstring user = current_user_sid();
    const struct {
        const char* what;
        std::wstring sddl;
    } cases[] = {
        {"the folder's default", L""},
        {"only the owner", L"D:P(A;;FRFW;;;" + user + L")"},
        {"the owner, everyone reads", L"D:P(A;;FRFW;;;" + user + L")(A;;FR;;;WD)"},
    };
    for (const auto& c : cases) {
        Folder folder;
        const std::wstring target = folder.file(L"settings.xml");
        write_with_security(target, kOldFile, c.sddl);
        const std::wstring before = security_of(target);
        registry_of(L"<Root new='1'/>")->Save(Bstr(target).get());
        EXPECT_EQ(bytes_of(target), "<Root new=\"1\"/>\n") << c.what;
        EXPECT_EQ(narrow(security_of(target)), narrow(before)) << c.what;
        EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"}) << c.what;
    }
}

// What the seam of AtomicFile records: the steps in the order the file took them.
struct RecordedDisk {
    std::vector<std::string> steps;
    // The write that fails (counted from 1), and with which error; 0: none fails.
    int failing_write = 0;
    DWORD write_error = ERROR_DISK_FULL;
    bool flush_fails = false;
    bool replace_fails = false;

    file::AtomicFile::DiskCalls calls() {
        const file::AtomicFile::DiskCalls platform = file::AtomicFile::DiskCalls::platform();
        return {
            [this, platform](HANDLE file, const void* data, DWORD size, DWORD* written) {
                steps.push_back("write");
                if (static_cast<int>(steps.size()) == failing_write) {
                    *written = 0;
                    SetLastError(write_error);
                    return FALSE;
                }
                return platform.write(file, data, size, written);
            },
            [this, platform](HANDLE file) {
                steps.push_back("flush");
                if (flush_fails) {
                    SetLastError(ERROR_IO_DEVICE);
                    return FALSE;
                }
                return platform.flush(file);
            },
            [this, platform](HANDLE file, const wchar_t* to) {
                steps.push_back("replace");
                if (replace_fails) {
                    SetLastError(ERROR_SHARING_VIOLATION);
                    return FALSE;
                }
                return platform.replace(file, to);
            },
        };
    }
};

// A save of several pieces, through a seam that makes one step fail: the old file stays byte for
// byte, no other file is left, and the error names the file and the system's reason. A full disk
// is the usual case: no file system need be filled for it.
TEST(AtomicFile, AStepThatFailsLeavesTheOldFileAndNoOther) {
    const struct {
        const char* what;
        int failing_write;
        bool flush_fails;
        bool replace_fails;
        HRESULT status;
    } cases[] = {
        {"the first write, disk full", 1, false, false, HRESULT_FROM_WIN32(ERROR_DISK_FULL)},
        {"the third write, disk full", 3, false, false, HRESULT_FROM_WIN32(ERROR_DISK_FULL)},
        {"the flush", 0, true, false, HRESULT_FROM_WIN32(ERROR_IO_DEVICE)},
        {"the rename", 0, false, true, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)},
    };
    const std::string piece(600000, 'x');
    for (const auto& c : cases) {
        Folder folder;
        const std::wstring target = folder.file(L"settings.xml");
        write_bytes(target, kOldFile);
        RecordedDisk disk;
        disk.failing_write = c.failing_write;
        disk.flush_fails = c.flush_fails;
        disk.replace_fails = c.replace_fails;
        const testing::Outcome failure = testing::through_interface([&] {
            return guarded(IID_NULL, [&] {
                file::AtomicFile file(target, disk.calls());
                for (int i = 0; i < 6; ++i) file.write(piece.data(), piece.size());
                file.commit();
            });
        });
        EXPECT_EQ(failure.status, c.status) << c.what;
        expect_names_path_and_reason(failure, target, c.what);
        EXPECT_EQ(bytes_of(target), kOldFile) << c.what;
        EXPECT_EQ(files_in(folder.path()), std::vector<std::wstring>{L"settings.xml"}) << c.what;
    }
}

// Every byte is written and flushed to the disk before the rename puts the file in the target's
// place: a crash after the rename finds the whole new file.
TEST(AtomicFile, FlushesBeforeItRenames) {
    Folder folder;
    const std::wstring target = folder.file(L"settings.xml");
    write_bytes(target, kOldFile);
    RecordedDisk disk;
    const std::string piece(700000, 'y');
    {
        file::AtomicFile file(target, disk.calls());
        for (int i = 0; i < 3; ++i) file.write(piece.data(), piece.size());
        file.commit();
    }
    EXPECT_EQ(disk.steps, (std::vector<std::string>{"write", "write", "write", "flush", "replace"}));
    EXPECT_EQ(bytes_of(target), piece + piece + piece);
}

// Run by with-small-disk, which mounts a small file system and names its folder.
TEST(SaveOnAFullDisk, FailsAndLeavesTheOldFileByteIdentical) {
    const char* small = std::getenv("ORVANE_SMALL_DISK");
    if (!small || !*small) GTEST_SKIP() << "no small disk (the test runs through with-small-disk)";
    Folder disk(std::wstring(L"Z:") + std::wstring(small, small + strlen(small)));
    for (wchar_t& c : const_cast<std::wstring&>(disk.path())) {
        if (c == L'/') c = L'\\';
    }
    const std::wstring target = disk.file(L"settings.xml");
    std::string old = "<Root>";
    while (old.size() < 18000) old += "<group value=\"kept\"/>";
    old += "</Root>\r\n";
    write_bytes(target, old);

    std::wstring xml = L"<Root>";
    while (xml.size() < 200000) xml += L"<group value=\"does not fit\"/>";
    xml += L"</Root>";
    const testing::Outcome failure = save_outcome(registry_of(xml.c_str()), target);
    EXPECT_EQ(failure.status, HRESULT_FROM_WIN32(ERROR_DISK_FULL)) << narrow(failure.description);
    expect_names_path_and_reason(failure, target, "disk full");
    EXPECT_EQ(bytes_of(target), old);
    EXPECT_EQ(files_in(disk.path()), std::vector<std::wstring>{L"settings.xml"});
}

}  // namespace
}  // namespace orvane
