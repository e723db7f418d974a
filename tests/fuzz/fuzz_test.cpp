// A seeded fuzzer over the registered module, through its real interfaces: random calls of every
// member, early bound through the vtables and late bound through IDispatch, with random patterns,
// paths, names, values and documents, and indexes and arguments of every variant type, by
// reference too. It fails on a failure that carries no text, and on a saved document that does
// not load again; a crash or a hang ends the test program, which fails the test.
//
// ORVANE_FUZZ_SEED chooses the seed (printed on every failure) and ORVANE_FUZZ_STEPS how many
// calls it makes (30,000 by default; the suite runs it once per build). A count of calls, not a
// time, so that a loaded or a slow machine does the same work as a fast one.

#include "OrvaneLib.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/errors.h"
#include "runtime/variant.h"
#include "tests/support/seeded_choices.h"
#include "tests/support/settings.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace orvane::testing;

// The process id in the name gives test programs that run side by side a folder each. GetTempPathW
// ends its answer with a backslash, so the name follows directly, and a folder that already exists
// is simply used again.
std::wstring temp_folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"orvane-fuzz-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The deepest nesting of elements in a saved document (the platform's parser reads no more than
// 256 levels, a known limit that the fuzzer does not report).
int nesting_of(const std::string& xml) {
    // Counts tags without parsing: in <a><b/></a> the depth goes 1, 2, back to 1 at the "/>" and
    // to 0 at "</a", so the answer is 2.
    int depth = 0, deepest = 0;
    // Adding 1 to i, rather than taking 1 from the size, keeps an empty string from wrapping
    // around to a huge bound, and keeps the look at the next character inside the text.
    for (size_t i = 0; i + 1 < xml.size(); ++i) {
        if (xml[i] != '<') {
            if (xml[i] == '/' && xml[i + 1] == '>') --depth;
            continue;
        }
        const char next = xml[i + 1];
        // Comments, CDATA sections, declarations and processing instructions begin with "<!" or
        // "<?" and open no level.
        if (next == '/') --depth;
        else if (next != '!' && next != '?') deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// A file that can't be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are on disk.
std::string file_bytes(const std::wstring& path) {
    std::string bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

// Holds one registry object and pools of the interface pointers that earlier calls returned. Step
// draws a kind of call, the call draws its target and arguments from the pools, and what it
// returns goes back into them, so later calls reach deeper into the document. The random draws
// come from the base class, so adding a draw or an entry to a list changes what an already
// reported seed does from that point on.
class Fuzzer : SeededChoices {
public:
    // The base and the folder are initialised first, as Reset in the body already draws a random
    // document.
    explicit Fuzzer(unsigned long seed) : SeededChoices(seed), m_sFolder(temp_folder()) { Reset(); }
    ~Fuzzer() {
        // The COM objects are released before the folder is emptied.
        Clear();
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((m_sFolder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            // The search also finds "." and "..", on which DeleteFileW just fails.
            do {
                const std::wstring path = m_sFolder + L"\\" + found.cFileName;
                // DeleteFileW refuses a read-only file, and one remaining file would make
                // RemoveDirectoryW fail too.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(m_sFolder.c_str());
    }

    // One random call; answers false when it found a fault, which `fault` then describes.
    bool Step() {
        ++m_nSteps;
        // A fresh registry and document at steps 60, 120 and so on bounds how far the document and
        // m_aObjects can grow.
        if (m_nSteps % 60 == 0) Reset();
        // The bounds are cumulative: of 100 draws about 45 go to groups, 10 to collections, 7 to
        // the registry, 30 to late-bound calls, 4 to name lookups and 4 to saving.
        const int choice = Below(100);
        if (choice < 45) return EarlyBoundGroupCall();
        if (choice < 55) return EarlyBoundCollectionCall();
        if (choice < 62) return EarlyBoundRegistryCall();
        if (choice < 92) return LateBoundCall();
        if (choice < 96) return NameLookup();
        return SaveAndReload();
    }

    // Set when Step answers false; the test prints it after the seed and the step.
    std::string fault;
    // The latest call in words, from which the late-bound checks build their fault. It is written
    // after a call returns, so during a call it still names an earlier one.
    std::string last;

private:

    void Clear() {
        m_aGroups.clear();
        m_aProperties.clear();
        m_aObjects.clear();
        m_oRegistry = nullptr;
    }

    // Starts again with a new registry object and a document from the first list in Document. The
    // step counter runs on, which keeps the rhythm of 60 steps in Step.
    void Reset() {
        Clear();
        check(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, m_oRegistry.put_void()));
        Bstr document(Document(true));
        // The call takes the address of a BSTR variable; `document` still owns the string and has
        // to outlive the call.
        BSTR text = document.get();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        m_oRegistry->LoadXML(&text, &loaded);
        // Loading another document through EarlyBoundRegistryCall does not restart this count; it
        // starts again here.
        m_nCopies = 0;
        AddRoot();
    }

    void AddRoot() {
        com_ptr<_CPropertyGroup> root;
        if (SUCCEEDED(m_oRegistry->get_Root(root.put())) && root) Keep(root);
    }

    // A full pool loses a random member before it gains one, so it holds 41 at most. The argument
    // must not refer to an element of the pool itself, since the erase moves elements. A null
    // pointer, as a failed call leaves it, is ignored.
    void Keep(const com_ptr<_CPropertyGroup>& group) {
        if (!group) return;
        if (m_aGroups.size() > 40) m_aGroups.erase(m_aGroups.begin() + Below(static_cast<int>(m_aGroups.size())));
        m_aGroups.push_back(group);
        // The interface derives from IDispatch, so the same object also serves the late-bound
        // calls. This push has no limit of its own, and an object dropped from m_aGroups stays
        // alive here until Clear.
        m_aObjects.push_back(com_ptr<IDispatch>(group.get()));
    }
    void Keep(const com_ptr<_CProperty>& property) {
        if (!property) return;
        if (m_aProperties.size() > 40) {
            m_aProperties.erase(m_aProperties.begin() + Below(static_cast<int>(m_aProperties.size())));
        }
        m_aProperties.push_back(property);
        m_aObjects.push_back(com_ptr<IDispatch>(property.get()));
    }
    template <typename T>
    void KeepObject(const com_ptr<T>& object) {
        // Collections go into the general pool alone, so kept ones are reached later through
        // IDispatch or as arguments. At 200 entries new ones are dropped rather than swapped in.
        if (object && m_aObjects.size() < 200) m_aObjects.push_back(com_ptr<IDispatch>(object.get()));
    }

    // Names: mostly names of the documents, then prefixed, reserved and broken ones.
    std::wstring Name() {
        // A document added to Document needs its element and attribute names here too, or random
        // calls will seldom find anything in it.
        static const std::vector<std::wstring> names = {
            L"a", L"b", L"g", L"window", L"Root", L"x", L"p:x", L"q:x", L"p:g", L"app:Window", L"xmlns",
            L"xmlns:p", L"xml:lang", L"", L"a b", L"1", L"@a", L"a[", L"a[(", L"*", L".", L"..", L"text()", L"/",
            L"//a", L"a/b", L"\xD800", L"\xE9t\xE9", L"_", L"-a", L"a:", L":a", L"p:q:r", L"count(a)", L"a|b",
            L"g[0]", L"g[@x='2']", L"g[$not$ @x]", L"g!text()", L"g[end()]", L"@*", L"a!", L"a/@", L"t/", L"a[b",
            L"window[@w $ieq$ '640']", L"*[1]/h", L"g[index()=1]"};
        std::wstring name = Pick(names);
        // A digit from 0 to 4 makes further names, such as "g3" from "g", so that not all
        // additions share one name.
        if (Chance(15)) name += std::to_wstring(Below(5));
        return name;
    }

    // Joins one to three names. As a name can itself be empty or hold slashes and predicates, the
    // path may have more steps than segments, or empty ones.
    std::wstring Path() {
        std::wstring path;
        const int segments = 1 + Below(3);
        for (int i = 0; i < segments; ++i) {
            if (i) path += Chance(90) ? L"/" : L"//";
            path += Name();
        }
        return path;
    }

    // Text of every kind: plain, markup, entities, control characters, NUL, non-characters,
    // surrogates alone and in pairs, long.
    std::wstring Text() {
        // The NUL is built with a count because the literal L"\0" would turn into an empty string.
        static const std::vector<std::wstring> pieces = {
            L"value", L"", L" ", L"<b>", L"&amp;", L"\"'", L"\t", L"\n", L"\r", std::wstring(1, L'\0'), L"\x1B",
            L"\x01", L"\x1F", L"\xFFFE", L"\xFFFF", L"\xD800", L"\xDC00", L"\xD83D\xDE00", L"\x7F", L"\xE9",
            L"]]>", L"<!--", L"1", L"-1", L"xmlns"};
        return Joined(pieces, 1000, 20000);
    }

    // With well_formed set the test stops at its first operand, so the second list is never used.
    // Otherwise about 60 of 100 documents come from the first list and 40 from the second.
    std::wstring Document(bool well_formed) {
        static const std::vector<std::wstring> documents = {
            L"<Root/>",
            L"<r a='1' b=''><g x='2'>gv<h/></g><g/>rv</r>",
            L"<r xmlns:p='urn:x' xmlns:q='urn:x'><p:g p:x='1'>v</p:g>t</r>",
            L"<app xmlns='urn:app' theme='dark'><window w='640'>main</window>v</app>",
            L"<r><!--c--><?pi d?><![CDATA[c]]>text<a/>tail</r>",
            L"<!--first--><r/>",
            L"<r>&#9;&#10;&#13;<a b='&#x1F600;'/></r>",
            L"<r><a><b><c><d x='1'>deep</d></c></b></a></r>",
        };
        static const std::vector<std::wstring> broken = {
            L"", L"<", L"<r", L"<r></s>", L"not xml", L"<r a='1' a='2'/>", L"<p:r/>", L"<r>&undefined;</r>",
            L"<!DOCTYPE r SYSTEM 'http://127.0.0.1:1/x.dtd'><r/>", L"<r>\x01</r>", L"<?xml version='1.0'?><r/>",
        };
        return well_formed || Chance(60) ? Pick(documents) : Pick(broken);
    }

    // Files only in the fuzzer's own folder: a path the platform might wait on for ever (a
    // device, a server that never answers) is a known limit, not a fault the fuzzer reports.
    std::wstring FilePath() {
        // These cover a plain file, a file in a subfolder that the fuzzer does not create, an
        // empty path, and a name with characters that Windows does not allow.
        static const std::vector<std::wstring> names = {L"a.xml", L"b.xml", L"missing\\c.xml", L"", L"d<>.xml",
                                                        L"ro.xml", L"sub"};
        const std::wstring name = Pick(names);
        // An empty name stays an empty path; with the folder in front it would name the folder
        // itself.
        return name.empty() ? name : m_sFolder + L"\\" + name;
    }

    // A variant of any type, by reference too; `storage` keeps what references point to alive
    // for the call.
    struct Storage {
        // Each value has a heap cell of its own because variants hold its address: a plain vector
        // would move its values as it grows and leave earlier references dangling.
        std::vector<std::unique_ptr<Variant>> variants;
        std::vector<std::unique_ptr<long>> longs;
        std::vector<std::unique_ptr<short>> shorts;
        std::vector<std::unique_ptr<double>> doubles;
        std::vector<std::unique_ptr<Bstr>> strings;
        // A VT_BYREF string points to a BSTR variable, not to the characters. The slot is that
        // variable, while `strings` owns the text it points to.
        std::vector<std::unique_ptr<BSTR>> string_slots;
        std::vector<std::unique_ptr<IDispatch*>> objects;
        std::vector<SAFEARRAY*> arrays;
        ~Storage() {
            for (SAFEARRAY* a : arrays) SafeArrayDestroy(a);
        }
    };

    // Keep the Storage alive until the call that uses the variant has returned, since the cases
    // from 14 on, except the null reference and the array, point into it.
    Variant AnyVariant(Storage& s, int depth = 0) {
        Variant v;
        VARIANT& raw = *v.raw();
        // Below depth 0 only cases 0 to 13 can come up, so a referenced variant is never itself a
        // reference or an array, and the recursion ends after one level.
        switch (Below(depth ? 14 : 22)) {
            case 0: break;
            case 1: V_VT(&raw) = VT_NULL; break;
            // Gives -2 to 5, which covers negative, zero, valid and too large indexes. The rare
            // addition gives 0x7FFFFFEE to 0x7FFFFFF5, close to the largest long without
            // overflowing it.
            case 2: V_VT(&raw) = VT_I4; V_I4(&raw) = Below(8) - 2 + (Chance(5) ? 0x7FFFFFF0 : 0); break;
            case 3: V_VT(&raw) = VT_I2; V_I2(&raw) = static_cast<short>(Below(8) - 2); break;
            // Values from 0 to 2.5 in steps of a half, so that an index sometimes needs rounding.
            case 4: V_VT(&raw) = VT_R8; V_R8(&raw) = Below(6) * 0.5; break;
            case 5:
            // The two case labels double the share of strings. Half of them are names, a quarter
            // paths and a quarter arbitrary text.
            case 6: return Variant::of_string(Chance(50) ? Name() : Chance(50) ? Path() : Text());
            case 7: V_VT(&raw) = VT_BOOL; V_BOOL(&raw) = Chance(50) ? VARIANT_TRUE : VARIANT_FALSE; break;
            case 8: {
                IDispatch* object = m_aObjects.empty() || Chance(20) ? nullptr : Pick(m_aObjects).get();
                return Variant::of_object(object);
            }
            // This error value is how Automation passes an optional argument that was left out.
            case 9: V_VT(&raw) = VT_ERROR; V_ERROR(&raw) = DISP_E_PARAMNOTFOUND; break;
            case 10: V_VT(&raw) = VT_I8; V_I8(&raw) = Below(4); break;
            // A currency is an integer scaled by 10,000, so the values are 0, 1, 2 and 3.
            case 11: V_VT(&raw) = VT_CY; V_CY(&raw).int64 = 10000 * Below(4); break;
            case 12: V_VT(&raw) = VT_DATE; V_DATE(&raw) = Below(3); break;
            case 13: V_VT(&raw) = VT_UI1; V_UI1(&raw) = static_cast<BYTE>(Below(4)); break;
            case 14: {  // a reference to a variant
                // The nested call finishes before the push, so back() is the new element on the
                // lines below.
                s.variants.push_back(std::make_unique<Variant>(AnyVariant(s, depth + 1)));
                V_VT(&raw) = VT_BYREF | VT_VARIANT;
                V_VARIANTREF(&raw) = s.variants.back()->raw();
                break;
            }
            case 15:
                s.longs.push_back(std::make_unique<long>(Below(5) - 1));
                V_VT(&raw) = VT_BYREF | VT_I4;
                V_I4REF(&raw) = s.longs.back().get();
                break;
            case 16:
                s.shorts.push_back(std::make_unique<short>(static_cast<short>(Below(4))));
                V_VT(&raw) = VT_BYREF | VT_I2;
                V_I2REF(&raw) = s.shorts.back().get();
                break;
            case 17:
                s.strings.push_back(std::make_unique<Bstr>(Chance(50) ? Name() : FilePath()));
                s.string_slots.push_back(std::make_unique<BSTR>(s.strings.back()->get()));
                V_VT(&raw) = VT_BYREF | VT_BSTR;
                V_BSTRREF(&raw) = s.string_slots.back().get();
                break;
            case 18:
                // The cell borrows its pointer without a reference of its own; m_aObjects keeps
                // the object alive, as it is not emptied while a call runs.
                s.objects.push_back(
                    std::make_unique<IDispatch*>(m_aObjects.empty() ? nullptr : Pick(m_aObjects).get()));
                V_VT(&raw) = VT_BYREF | VT_DISPATCH;
                V_DISPATCHREF(&raw) = s.objects.back().get();
                break;
            case 19: {  // a null reference of some type
                // The type promises a value but the address is null, so whoever reads it has to
                // test the pointer and not just the type.
                static const VARTYPE types[] = {VT_I4, VT_BSTR, VT_VARIANT, VT_DISPATCH, VT_R8, VT_BOOL};
                V_VT(&raw) = VT_BYREF | types[Below(6)];
                V_BYREF(&raw) = nullptr;
                break;
            }
            case 20: {
                SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
                V_VT(&raw) = VT_ARRAY | VT_I4;
                V_ARRAY(&raw) = array;
                return v;  // the variant owns the array
            }
            case 21:
                s.doubles.push_back(std::make_unique<double>(1.0));
                V_VT(&raw) = VT_BYREF | VT_R8;
                V_R8REF(&raw) = s.doubles.back().get();
                break;
        }
        return v;
    }

    // An early-bound call failed: it must say why, through the thread's error object.
    bool Checked(HRESULT hr, const std::string& what) {
        // The caller has to clear the thread's error object before its call. A failure that
        // carries a text counts as a proper answer, so true does not mean that the call succeeded.
        last = what;
        if (SUCCEEDED(hr)) return true;
        com_ptr<IErrorInfo> info;
        Bstr description;
        // GetErrorInfo answers S_FALSE, a success code, when there is no error object, hence the
        // comparison with S_OK. It also takes the object off the thread, so the text can be read
        // once.
        if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(description.put());
        if (!description.empty()) return true;
        fault = what + " failed with 0x" + Hex(hr) + " and no text";
        return false;
    }

    // Eight digits without a prefix, such as 80004003 for E_POINTER; the callers put 0x in front.
    static std::string Hex(HRESULT hr) {
        char text[16];
        std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(hr));
        return text;
    }

    // The pool can be empty after a load that left no root. One more attempt is made to fetch it,
    // and the answer may still be null, which callers have to expect.
    com_ptr<_CPropertyGroup> AnyGroup() {
        if (m_aGroups.empty()) AddRoot();
        return m_aGroups.empty() ? nullptr : Pick(m_aGroups);
    }

    bool EarlyBoundGroupCall() {
        com_ptr<_CPropertyGroup> group = AnyGroup();
        if (!group) return true;
        // Without this, a text left by an earlier call could pass for the explanation of a failure
        // that has none.
        SetErrorInfo(0, nullptr);
        Bstr name(Name()), value(Text());
        // Draws 0 to 12: cases 6 and 7 give SubPropGroup a double share, and 12 falls to the
        // default.
        switch (Below(13)) {
            case 0: {
                Bstr out;
                return Checked(group->get_Value(out.put()), "group Value");
            }
            case 1: return Checked(group->put_Value(value.get()), "group Value = " + narrow(value.view()));
            case 2: {
                com_ptr<_CProperty> added;
                HRESULT hr = group->AddProperty(name.get(), Chance(20) ? nullptr : value.get(), added.put());
                // Kept before the result is judged; after a failure the pointer is normally null
                // and Keep ignores it.
                Keep(added);
                return Checked(hr, "AddProperty " + narrow(name.view()));
            }
            case 3: {
                Storage s;
                Variant index = AnyVariant(s);
                return Checked(group->RemoveProperty(index.get()), "RemoveProperty");
            }
            case 4: {
                com_ptr<_CPropertyGroup> added;
                HRESULT hr = group->AddPropertyGroup(name.get(), Chance(20) ? nullptr : value.get(), added.put());
                Keep(added);
                return Checked(hr, "AddPropertyGroup " + narrow(name.view()));
            }
            case 5: {
                Storage s;
                Variant index = AnyVariant(s);
                return Checked(group->RemovePropertyGroup(index.get()), "RemovePropertyGroup");
            }
            case 6:
            case 7: {
                const Bstr path(Path());
                com_ptr<_CPropertyGroup> found;
                HRESULT hr =
                    group->get_SubPropGroup(path.get(), Chance(50) ? VARIANT_TRUE : VARIANT_FALSE, found.put());
                Keep(found);
                return Checked(hr, "SubPropGroup " + narrow(path.view()));
            }
            case 8: {
                // A copy of a group doubles what it copies: a few per document keep it small.
                if (++m_nCopies > 3) return true;
                // The source comes from the same pool as the target, so it may be that very group
                // or one that contains it.
                com_ptr<_CPropertyGroup> source = Chance(10) ? nullptr : AnyGroup();
                _CPropertyGroup* argument = source.get();
                // Two kinds of null are tried: the address of a null pointer when there is no
                // source, and no address at all.
                return Checked(group->AddPropertyGroupObj(Chance(5) ? nullptr : &argument), "AddPropertyGroupObj");
            }
            case 9: {
                Bstr out;
                return Checked(group->getNamedProp(name.get(), Chance(20) ? nullptr : value.get(), out.put()),
                               "getNamedProp " + narrow(name.view()));
            }
            case 10: {
                Bstr out;
                return Checked(group->get_Name(out.put()), "group Name");
            }
            case 11: {
                com_ptr<_CProperties> properties;
                HRESULT hr = group->get_Properties(properties.put());
                KeepObject(properties);
                return Checked(hr, "Properties");
            }
            default: {
                com_ptr<_CPropertyGroups> groups;
                HRESULT hr = group->get_PropertyGroups(groups.put());
                KeepObject(groups);
                return Checked(hr, "PropertyGroups");
            }
        }
    }

    bool EarlyBoundCollectionCall() {
        com_ptr<_CPropertyGroup> group = AnyGroup();
        if (!group) return true;
        SetErrorInfo(0, nullptr);
        Storage s;
        // One random index serves whichever of the two collections is drawn.
        Variant index = AnyVariant(s);
        if (Chance(50)) {
            com_ptr<_CProperties> properties;
            if (!Checked(group->get_Properties(properties.put()), "Properties")) return false;
            com_ptr<_CProperty> found;
            HRESULT hr = properties->get_Item(index.get(), found.put());
            Keep(found);
            if (!Checked(hr, "Properties.Item")) return false;
            if (found && Chance(30)) {
                // The write is a second call, so the error object is cleared again for it. It
                // takes the place of the walk in this step.
                SetErrorInfo(0, nullptr);
                Bstr value(Text());
                return Checked(found->put_Value(value.get()), "property Value = " + narrow(value.view()));
            }
            return Walk(properties);
        }
        com_ptr<_CPropertyGroups> groups;
        if (!Checked(group->get_PropertyGroups(groups.put()), "PropertyGroups")) return false;
        com_ptr<_CPropertyGroup> found;
        HRESULT hr = groups->get_Item(index.get(), found.put());
        Keep(found);
        if (!Checked(hr, "PropertyGroups.Item")) return false;
        return Walk(groups);
    }

    // Works for both collection types, as all it needs from them is get_NewEnum.
    template <typename Collection>
    bool Walk(const com_ptr<Collection>& collection) {
        com_ptr<IEnumVARIANT> walker;
        if (!Checked(collection->get_NewEnum(walker.put()), "NewEnum")) return false;
        // Eight steps at most, so an enumerator that never reports its end can't hold up the run.
        for (int i = 0; i < 8; ++i) {
            // Next is asked for one or two elements, so the array has to hold two. Declaring it
            // inside the loop frees the previous elements and starts with empty variants.
            Variant next[2];
            ULONG fetched = 0;
            const HRESULT hr =
                Chance(10) ? walker->Skip(Below(3)) : walker->Next(1 + Below(2), next[0].put(), &fetched);
            if (FAILED(hr)) return Checked(hr, "walk step");
            // S_FALSE says that fewer elements were left than asked for, which is the end of the
            // collection.
            if (hr == S_FALSE) break;
        }
        return true;
    }

    bool EarlyBoundRegistryCall() {
        SetErrorInfo(0, nullptr);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        switch (Below(4)) {
            case 0: {
                Bstr document(Document(false));
                BSTR text = document.get();
                // The early-bound group calls should go on with the new document. m_aObjects is
                // left alone, so late-bound calls and arguments still reach objects of the
                // replaced one.
                m_aGroups.clear();
                HRESULT hr = m_oRegistry->LoadXML(&text, &loaded);
                AddRoot();
                return Checked(hr, "LoadXML " + narrow(document.view()));
            }
            case 1: {
                Bstr path(FilePath());
                // In the other half of the cases Load meets whatever an earlier step left under
                // that name, or no file.
                if (Chance(50)) {
                    // A document file of its own to load.
                    Bstr document(Document(false));
                    const std::string bytes = narrow(document.view());
                    // The empty path, the missing subfolder and the forbidden characters make the
                    // open fail, and Load then gets a path without a file.
                    if (FILE* f = _wfopen(path.get(), L"wb")) {
                        fwrite(bytes.data(), 1, bytes.size(), f);
                        fclose(f);
                    }
                }
                BSTR text = path.get();
                m_aGroups.clear();
                HRESULT hr = m_oRegistry->Load(&text, &loaded);
                AddRoot();
                return Checked(hr, "Load " + narrow(path.view()));
            }
            case 2: {
                // Save draws from the same names as Load, so later loads also read what the
                // library itself wrote.
                Bstr path(FilePath());
                BSTR text = path.get();
                return Checked(m_oRegistry->Save(&text), "Save " + narrow(path.view()));
            }
            default: {
                com_ptr<_CPropertyGroup> root;
                HRESULT hr = m_oRegistry->get_Root(root.put());
                Keep(root);
                return Checked(hr, "Root");
            }
        }
    }

    // The pointer is borrowed; callers put it into a com_ptr of their own for the length of the
    // call.
    IDispatch* AnyObject() {
        if (Chance(10) || m_aObjects.empty()) return m_oRegistry.get();
        return Pick(m_aObjects).get();
    }

    // Draws an object and a member name, asks the object for the number, and invokes it with
    // arguments and flags that need not suit the member. An object that does not know the name
    // ends the step as a pass.
    bool LateBoundCall() {
        static const std::vector<std::wstring> members = {
            L"Root", L"Load", L"LoadXML", L"Save", L"Name", L"Value", L"AddProperty", L"RemoveProperty",
            L"AddPropertyGroup", L"RemovePropertyGroup", L"Properties", L"PropertyGroups", L"SubPropGroup",
            L"AddPropertyGroupObj", L"getNamedProp", L"Count", L"Item", L"_NewEnum", L"NoSuchMember"};
        IDispatch* object = AnyObject();
        com_ptr<IDispatch> hold(object);
        std::wstring member = Pick(members);
        // Keep Load and Save to the fuzzer's folder: their string arguments are its paths.
        const bool file_member = member == L"Load" || member == L"Save";
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {member.data()};
        // A guessed number from -1 to 2 skips the lookup; it includes DISPID_UNKNOWN (-1) and
        // DISPID_VALUE (0). In that case `last` may name another member than the one invoked.
        if (Chance(5)) id = static_cast<DISPID>(Below(4)) - 1;
        else if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return true;

        Storage s;
        std::vector<Variant> args;
        const int count = Below(5);
        for (int i = 0; i < count; ++i) {
            if (file_member) {
                s.strings.push_back(std::make_unique<Bstr>(FilePath()));
                args.push_back(Variant::of_bstr(s.strings.back()->get()));
            } else {
                args.push_back(AnyVariant(s));
            }
        }
        if (file_member) {
            // Only strings, directly or by reference: any other value reads as a path (or URL) too.
            for (Variant& arg : args) {
                if (Chance(30)) {
                    // The reference has to point to a separate copy: `arg` is overwritten next,
                    // and a reference to it would point to itself.
                    s.variants.push_back(std::make_unique<Variant>(arg));
                    Variant reference;
                    V_VT(reference.raw()) = VT_BYREF | VT_VARIANT;
                    V_VARIANTREF(reference.raw()) = s.variants.back()->raw();
                    arg = reference;
                }
            }
        }
        std::vector<VARIANTARG> raw;
        // Plain copies of the structures: `args` still owns the strings and objects, so it must
        // stay unchanged and alive until Invoke returns.
        for (Variant& arg : args) raw.push_back(arg.get());
        static const WORD flag_choices[] = {
            DISPATCH_METHOD,      DISPATCH_PROPERTYGET,    DISPATCH_METHOD | DISPATCH_PROPERTYGET,
            DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF, 0};
        const WORD flags = flag_choices[Below(6)];
        // A property put marks its new value with DISPID_PROPERTYPUT. The second entry, 0 to 2,
        // names a parameter by its position.
        DISPID named[2] = {DISPID_PROPERTYPUT, static_cast<DISPID>(Below(3))};
        // Automation passes arguments last to first, with named ones at the front, so in a
        // property put the first element is the new value.
        DISPPARAMS params = {raw.empty() ? nullptr : raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
        // Puts mostly carry the name that Automation demands and sometimes lack it, while the
        // other flags, DISPATCH_PROPERTYPUTREF among them, carry one now and then.
        if (count > 0 && ((flags & DISPATCH_PROPERTYPUT) ? Chance(90) : Chance(10))) {
            params.rgdispidNamedArgs = named;
            // Gives 1 or 2; the second needs at least two arguments, so there are never more names
            // than arguments.
            params.cNamedArgs = 1 + (count > 1 && Chance(20));
        }
        // The count stays as it was, so the structure announces arguments that it does not point
        // to.
        if (count > 0 && Chance(2)) params.rgvarg = nullptr;
        if (params.cNamedArgs && Chance(2)) params.rgdispidNamedArgs = nullptr;

        Variant result;
        EXCEPINFO exception = {};
        UINT arg_error = 0;
        // Remembered because the checks below can ask for a number and a text in `exception` only
        // if the call was given it.
        const bool with_exception = Chance(90);
        SetErrorInfo(0, nullptr);
        const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                          Chance(10) ? nullptr : result.put(), with_exception ? &exception : nullptr,
                                          Chance(10) ? nullptr : &arg_error);
        // A server may put off filling in the texts until the client calls this function, so it
        // has to run before they are read.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        // Copied first, because the caller owns the three strings of an EXCEPINFO and frees them
        // just below. When the structure was not passed they are null, which SysFreeString
        // accepts.
        const std::wstring description(Bstr::view_of(exception.bstrDescription));
        // An exception carries its number in one of two fields, scode or wCode.
        const HRESULT raised = exception.scode ? exception.scode : static_cast<HRESULT>(exception.wCode);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        // A returned group joins the pools, so that later early-bound calls use it as well;
        // objects that don't offer that interface are released with the result.
        if (result.type() == VT_DISPATCH && V_DISPATCH(result.raw())) {
            com_ptr<_CPropertyGroup> group;
            V_DISPATCH(result.raw())->QueryInterface(IID__CPropertyGroup, group.put_void());
            if (group) Keep(group);
        }
        last = "Invoke " + narrow(member) + " flags " + std::to_string(flags) + " with " + std::to_string(count) +
               " arguments";
        if (SUCCEEDED(hr)) return true;
        // A member's error comes as an exception with its number and text; the dispatch layer's
        // own refusals (bad arguments, unknown members) are numbers that clients word themselves.
        if (hr == DISP_E_EXCEPTION && with_exception) {
            if (raised == 0) {
                fault = last + ": an exception without a number";
                return false;
            }
            if (description.empty()) {
                fault = last + ": exception 0x" + Hex(raised) + " without a text";
                return false;
            }
            return true;
        }
        // The facility is in the bits above the low 16: DISP_E_MEMBERNOTFOUND, 0x80020003, has
        // facility 2, which is FACILITY_DISPATCH.
        if (HRESULT_FACILITY(hr) == FACILITY_DISPATCH || hr == E_INVALIDARG || hr == E_POINTER ||
            hr == E_NOTIMPL) {
            return true;
        }
        // Without an EXCEPINFO the error object says why.
        com_ptr<IErrorInfo> info;
        Bstr text;
        if (GetErrorInfo(0, info.put()) == S_OK && info) info->GetDescription(text.put());
        if (!text.empty()) return true;
        fault = last + ": failed with 0x" + Hex(hr) + " and no text";
        return false;
    }

    bool NameLookup() {
        IDispatch* object = AnyObject();
        com_ptr<IDispatch> hold(object);
        std::wstring first = Name(), second = L"strName";
        // In this call the first name is the member and any further one is a parameter of it, so a
        // count of 2 also looks up a parameter name.
        LPOLESTR names[] = {first.data(), second.data()};
        DISPID ids[2] = {};
        const UINT count = 1 + Below(2);
        const HRESULT hr = object->GetIDsOfNames(IID_NULL, Chance(5) ? nullptr : names, count, LOCALE_USER_DEFAULT,
                                                 Chance(5) ? nullptr : ids);
        last = "GetIDsOfNames " + narrow(first);
        // Unlike in Checked, no text is asked for: a refusal is judged by its number alone, and
        // the deliberate null pointers should end in one of these.
        if (SUCCEEDED(hr) || HRESULT_FACILITY(hr) == FACILITY_DISPATCH || hr == E_INVALIDARG || hr == E_POINTER) {
            return true;
        }
        fault = last + ": failed with 0x" + Hex(hr);
        return false;
    }

    // Whatever the library accepted saves into a file that loads again.
    bool SaveAndReload() {
        const std::wstring path = m_sFolder + L"\\saved.xml";
        Bstr target(path);
        BSTR text = target.get();
        SetErrorInfo(0, nullptr);
        const HRESULT saved = m_oRegistry->Save(&text);
        // A refused save is acceptable as long as it gives a reason.
        if (FAILED(saved)) return Checked(saved, "Save");
        // A second registry object does the reading, so the document under test and the pools stay
        // as they are.
        com_ptr<_COrvane> reader;
        check(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, reader.put_void()));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        reader->Load(&text, &loaded);
        // The flag alone decides; the number that Load returns is not looked at.
        if (loaded) return true;
        const std::string bytes = file_bytes(path);
        // The limit sits a little below the parser's 256 levels. Reset discards the deep document,
        // which would otherwise fail to reload at each further save until the next regular reset.
        if (nesting_of(bytes) > 250) {
            Reset();
            return true;
        }
        // Cut to 2,000 bytes to keep the failure message readable.
        fault = "a saved document does not load again: " + bytes.substr(0, 2000);
        return false;
    }

    std::wstring m_sFolder;
    com_ptr<_COrvane> m_oRegistry;
    std::vector<com_ptr<_CPropertyGroup>> m_aGroups;
    std::vector<com_ptr<_CProperty>> m_aProperties;
    // Kept groups and properties and some collections, as targets and arguments of late-bound
    // calls. An object may occur more than once.
    std::vector<com_ptr<IDispatch>> m_aObjects;
    // Counted over the whole life of the fuzzer, in line with the step number that the test
    // reports.
    unsigned long m_nSteps = 0;
    int m_nCopies = 0;
};

TEST(Fuzz, RandomCallsAnswerWithANumberAndATextAndWhatIsSavedLoads) {
    const unsigned long seed = setting("ORVANE_FUZZ_SEED", 20261222);
    const unsigned long steps = setting("ORVANE_FUZZ_STEPS", 30000);
    Fuzzer fuzzer(seed);
    for (unsigned long step = 1; step <= steps; ++step) {
        // Stops at the first fault. To replay it, run with the printed seed and at least as many
        // steps as the printed step.
        if (!fuzzer.Step()) {
            FAIL() << "seed " << seed << ", step " << step << ": " << fuzzer.fault;
        }
    }
    std::printf("fuzzed %lu calls with seed %lu\n", steps, seed);
}

}  // namespace
}  // namespace orvane
