// A property-based round trip through the registered module: each seed makes a random sequence of
// 20 to 200 calls over every editing member (names and values beyond ASCII, prefixes, namespace
// declarations, control characters, long text, paths), then saves, loads the file into a fresh
// registry and compares the whole model: groups, names, values and properties in order. A save
// that fails is no fault; a saved file that does not load, or loads as another model, is.
// The comparison allows only the changes the reference lists: white space at either end of a
// group's value may be dropped, and
// a loaded document lists its namespace declarations after the other properties and a property
// whose name begins with "xmlns" first, and a group made with a prefixed name lists a declaration
// of its prefix for no namespace until the load.
//
// The suite runs a fixed number of seeds; ORVANE_ROUND_TRIP_SEEDS and ORVANE_ROUND_TRIP_FIRST_SEED
// choose others, and ORVANE_ROUND_TRIP_REPORT=1 counts every model change by kind instead of
// failing on the first.

#include "OrvaneLib.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/errors.h"
#include "runtime/variant.h"
#include "tests/support/seeded_choices.h"
#include "tests/support/settings.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace orvane::testing;

// A call the round trip needs: its failure ends the seed with the call's name and status.
void must(HRESULT hr, const char* what) {
    if (FAILED(hr)) {
        char status[16];
        std::snprintf(status, sizeof status, "%08lX", static_cast<unsigned long>(hr));
        throw std::runtime_error(std::string(what) + " failed with 0x" + status);
    }
}

com_ptr<_COrvane> new_registry() {
    com_ptr<_COrvane> registry;
    must(CoCreateInstance(CLSID_COrvane, nullptr, CLSCTX_INPROC_SERVER, IID__COrvane, registry.put_void()), "CoCreateInstance");
    return registry;
}

Variant index_of(long position) {
    Variant v;
    V_VT(v.raw()) = VT_I4;
    V_I4(v.raw()) = position;
    return v;
}

Variant index_of(const std::wstring& name) { return Variant::of_string(name); }

// Text as a message shows it: line breaks and tabs escaped, long runs cut short.
std::string shown(const std::wstring& text) {
    std::wstring escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && i + 1 < text.size() && text[i] == text[i - 1] && text[i] == text[i + 1]) {
            if (escaped.back() != L'~') escaped += L'~';
            continue;
        }
        escaped += text[i] == L'\r' ? L"\\r" : text[i] == L'\n' ? L"\\n" : text[i] == L'\t' ? L"\\t" : std::wstring(1, text[i]);
    }
    return narrow(escaped);
}

std::string shown(const std::vector<std::pair<std::wstring, std::wstring>>& properties) {
    std::string text;
    for (const auto& [name, value] : properties) {
        text += ' ';
        text += shown(name);
        text += "=[";
        text += shown(value);
        text += ']';
    }
    return text;
}

// The model a client reads: every group with its name, value, properties in order and sub-groups
// (the children that are no groups are left out).
struct Group {
    std::wstring name;
    std::wstring value;
    std::vector<std::pair<std::wstring, std::wstring>> properties;
    std::vector<Group> groups;
};

Group model_of(_CPropertyGroup* group) {
    Group model;
    Bstr text;
    must(group->get_Name(text.put()), "Name");
    model.name = text.view();
    must(group->get_Value(text.put()), "Value");
    model.value = text.view();
    com_ptr<_CProperties> properties;
    must(group->get_Properties(properties.put()), "Properties");
    long count = 0;
    must(properties->get_Count(&count), "Properties.Count");
    for (long i = 0; i < count; ++i) {
        com_ptr<_CProperty> property;
        must(properties->get_Item(index_of(i).get(), property.put()), "Properties.Item");
        if (!property) {
            throw std::runtime_error("Properties.Item(" + std::to_string(i) + ") of " + std::to_string(count) +
                                     " is Nothing, in " + narrow(model.name) + " after" + shown(model.properties));
        }
        Bstr name, value;
        must(property->get_Name(name.put()), "Property.Name");
        must(property->get_Value(value.put()), "Property.Value");
        model.properties.emplace_back(name.view(), value.view());
    }
    com_ptr<_CPropertyGroups> groups;
    must(group->get_PropertyGroups(groups.put()), "PropertyGroups");
    must(groups->get_Count(&count), "PropertyGroups.Count");
    for (long i = 0; i < count; ++i) {
        com_ptr<_CPropertyGroup> sub;
        // A child that is no element (text between sub-groups, a comment) is no group: type mismatch.
        const HRESULT hr = groups->get_Item(index_of(i).get(), sub.put());
        if (hr == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 13)) continue;
        must(hr, "PropertyGroups.Item");
        if (!sub) throw std::runtime_error("PropertyGroups.Item(" + std::to_string(i) + ") below Count is Nothing");
        model.groups.push_back(model_of(sub.get()));
    }
    return model;
}

bool is_declaration(const std::wstring& name) { return name == L"xmlns" || name.rfind(L"xmlns:", 0) == 0; }

bool is_space(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// A value as far as a load keeps it, by the change the reference lists: white space at either end
// may go (the parser drops white space that it reads as a piece of its own).
std::wstring value_kept(const std::wstring& value) {
    const auto first = std::find_if_not(value.begin(), value.end(), is_space);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), is_space).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

// Properties as they are listed after a load: those whose names begin with "xmlns" but declare no
// namespace first, the declarations last, the others between in their order; declarations by
// name, since their order among themselves may change.
// A group made with a prefixed name lists a declaration of its prefix with an empty value (one named
// xml:... declarations of xml), which the file does not hold; they are left out on both sides.
std::vector<std::pair<std::wstring, std::wstring>> listed_after_load(
    std::vector<std::pair<std::wstring, std::wstring>> properties) {
    properties.erase(std::remove_if(properties.begin(), properties.end(),
                                    [](const auto& p) {
                                        return p.first == L"xmlns:xml" || (p.first.rfind(L"xmlns:", 0) == 0 && p.second.empty());
                                    }),
                     properties.end());
    const auto others = std::stable_partition(properties.begin(), properties.end(), [](const auto& p) {
        return !is_declaration(p.first) && p.first.rfind(L"xmlns", 0) == 0;
    });
    const auto declarations =
        std::stable_partition(others, properties.end(), [](const auto& p) { return !is_declaration(p.first); });
    std::sort(declarations, properties.end());
    return properties;
}

// The first difference between the model before the save and the one loaded, as its kind and a
// description; an empty kind when they agree.
struct Change {
    std::string kind;
    std::string what;
};

Change compare(const Group& before, const Group& after, const std::string& path = "") {
    const std::string here = path + "/" + shown(before.name);
    if (before.name != after.name) return {"group name", here + " reads back as " + shown(after.name)};
    if (value_kept(before.value) != value_kept(after.value)) {
        return {"group value", here + ": [" + shown(before.value) + "] reads back as [" + shown(after.value) + "]"};
    }
    const auto expected = listed_after_load(before.properties);
    const auto loaded = listed_after_load(after.properties);
    if (expected != loaded) {
        const bool same_names = expected.size() == loaded.size() &&
                                std::equal(expected.begin(), expected.end(), loaded.begin(),
                                           [](const auto& a, const auto& b) { return a.first == b.first; });
        return {same_names ? "property value" : "property names",
                here + ":" + shown(before.properties) + " reads back as" + shown(after.properties)};
    }
    if (before.groups.size() != after.groups.size()) {
        return {"group count", here + ": " + std::to_string(before.groups.size()) + " groups read back as " +
                                   std::to_string(after.groups.size())};
    }
    for (size_t i = 0; i < before.groups.size(); ++i) {
        Change change = compare(before.groups[i], after.groups[i], here);
        if (!change.kind.empty()) return change;
    }
    return {};
}

// The reason a failed call gave, after the file's path, with quoted names and numbers left out, so
// that failures of one reason count as one.
std::string refusal_of_last_call() {
    com_ptr<IErrorInfo> info;
    Bstr description;
    if (GetErrorInfo(0, info.put()) != S_OK || !info || FAILED(info->GetDescription(description.put()))) return "";
    std::wstring text(description.view());
    const size_t reason = text.find(L"\": ");
    if (reason != std::wstring::npos) text.erase(0, reason + 3);
    std::wstring kind;
    bool quoted = false;
    for (const wchar_t c : text) {
        if (c == L'"') {
            quoted = !quoted;
            if (quoted) kind += L"\"…\"";
        } else if (!quoted && !(c >= L'0' && c <= L'9')) {
            kind += c;
        }
    }
    return narrow(kind.substr(0, 110));
}

class RoundTrip : SeededChoices {
public:
    RoundTrip(unsigned long seed, const std::wstring& file) : SeededChoices(seed), m_sFile(file) {}

    // Answers what the round trip found: nothing, a failed save, a file that does not load, or a
    // model change.
    struct Outcome {
        enum { Same, SaveFailed, Unloadable, Changed } kind = Same;
        Change change;
        std::string calls;
        std::string refusal;  // why the save failed, with the names in it left out
    };

    Outcome run() {
        m_oRegistry = new_registry();
        if (Chance(70)) Call("LoadXML", [&] { return LoadXML(); });
        Remember(Root());
        const int calls = 20 + Below(181);
        for (int i = 0; i < calls; ++i) Step();

        Outcome outcome;
        outcome.calls = m_sCalls;
        com_ptr<_CPropertyGroup> root = Root();
        if (!root) return outcome;
        Group before;
        try {
            before = model_of(root.get());
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + " (calls: " + m_sCalls + ")");
        }
        Bstr path(m_sFile);
        BSTR text = path.get();
        if (FAILED(m_oRegistry->Save(&text))) {
            outcome.kind = Outcome::SaveFailed;
            outcome.refusal = refusal_of_last_call();
            return outcome;
        }
        com_ptr<_COrvane> reader = new_registry();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        must(reader->Load(&text, &loaded), "Load");
        com_ptr<_CPropertyGroup> read_root;
        if (!loaded || FAILED(reader->get_Root(read_root.put())) || !read_root) {
            outcome.kind = Outcome::Unloadable;
            return outcome;
        }
        outcome.change = compare(before, model_of(read_root.get()));
        if (!outcome.change.kind.empty()) outcome.kind = Outcome::Changed;
        return outcome;
    }

private:

    std::wstring Name() {
        static const std::vector<std::wstring> names = {
            L"a", L"b", L"g", L"x", L"Window", L"\xE9t\xE9", L"\x4E2D\x6587", L"p:x", L"p:g", L"q:y", L"r:x",
            L"xml:lang", L"xml:space", L"xmlns:p", L"xmlns:q", L"xmlns:r", L"xmlns", L"xmlnsb", L"_a.b-c",
            std::wstring(300, L'n') + L"300"};
        std::wstring name = Pick(names);
        if (Chance(20)) name += std::to_wstring(Below(4));
        return name;
    }

    std::wstring Text() {
        static const std::vector<std::wstring> pieces = {
            L"value", L"", L" ", L"<b>", L"&", L"&amp;", L"\"'", L"\t", L"\n", L"\r", L"\r\n", L"\xE9",
            L"\xD83D\xDE00", L"]]>", L"urn:p", L"1", L"  x  "};
        return Joined(pieces, 500, 5000);
    }

    std::wstring Path() {
        std::wstring path = Name();
        for (int depth = Below(4); depth > 0; --depth) path += L"/" + Name();
        return path;
    }

    HRESULT LoadXML() {
        static const std::vector<std::wstring> documents = {
            L"<Root/>",
            L"<r a='1' b=''><g x='2'>gv<h/></g><g/>rv</r>",
            L"<r xmlns:p='urn:p' xmlns:q='urn:q'><p:g p:x='1'>v</p:g>t</r>",
            L"<app xmlns='urn:app' theme='dark'><window w='640'>main</window>v</app>",
            L"<s>t<a/>val</s>",
            L"<r xmlns:p='a&amp;amp;b'><p:a/></r>",
            L"<Root a='1' xmlnsb='2'/>",
            L"<r>&#13;x&#13;<a b='&#13;&#10;'/></r>",
            L"<r xmlns:r='urn:r'><g r:x='1'/></r>",
            L"<r><a><b><c x='1'>deep</c></b></a> </r>",
        };
        Bstr document(Pick(documents));
        BSTR text = document.get();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        m_aGroups.clear();
        const HRESULT hr = m_oRegistry->LoadXML(&text, &loaded);
        Remember(Root());
        return hr;
    }

    com_ptr<_CPropertyGroup> Root() {
        com_ptr<_CPropertyGroup> root;
        if (FAILED(m_oRegistry->get_Root(root.put()))) return nullptr;
        return root;
    }

    void Remember(const com_ptr<_CPropertyGroup>& group) {
        if (!group) return;
        if (m_aGroups.size() >= 24) m_aGroups.erase(m_aGroups.begin() + Below(static_cast<int>(m_aGroups.size())));
        m_aGroups.push_back(group);
    }

    // A group held for the call: remembering another may let go of it.
    com_ptr<_CPropertyGroup> AnyGroup() { return m_aGroups.empty() ? nullptr : Pick(m_aGroups); }

    Variant AnyIndex(long count) {
        if (Chance(50)) return index_of(Name());
        return index_of(static_cast<long>(Below(static_cast<int>(count) + 1)));
    }

    long CountOf(_CPropertyGroup* group, bool properties) {
        long count = 0;
        if (properties) {
            com_ptr<_CProperties> list;
            if (SUCCEEDED(group->get_Properties(list.put()))) list->get_Count(&count);
        } else {
            com_ptr<_CPropertyGroups> list;
            if (SUCCEEDED(group->get_PropertyGroups(list.put()))) list->get_Count(&count);
        }
        return count;
    }

    template <typename CallBody>
    void Call(const char* member, CallBody body) {
        const HRESULT hr = body();
        m_sCalls += std::string(member) + (FAILED(hr) ? "!" : "") + "; ";
    }

    void Step() {
        const com_ptr<_CPropertyGroup> held = AnyGroup();
        _CPropertyGroup* const group = held.get();
        if (!group) {
            Call("LoadXML", [&] { return LoadXML(); });
            return;
        }
        Bstr name(Name()), text(Text());
        switch (Below(11)) {
        case 0:
        case 1: {
            com_ptr<_CProperty> property;
            Call("AddProperty", [&] { return group->AddProperty(name.get(), text.get(), property.put()); });
            break;
        }
        case 2: {
            Variant index = AnyIndex(CountOf(group, true));
            Call("RemoveProperty", [&] { return group->RemoveProperty(index.get()); });
            break;
        }
        case 3:
        case 4: {
            com_ptr<_CPropertyGroup> added;
            Call("AddPropertyGroup", [&] { return group->AddPropertyGroup(name.get(), text.get(), added.put()); });
            Remember(added);
            break;
        }
        case 5: {
            Variant index = AnyIndex(CountOf(group, false));
            Call("RemovePropertyGroup", [&] { return group->RemovePropertyGroup(index.get()); });
            break;
        }
        case 6: {
            Bstr path(Path());
            com_ptr<_CPropertyGroup> found;
            Call("SubPropGroup", [&] { return group->get_SubPropGroup(path.get(), VARIANT_TRUE, found.put()); });
            Remember(found);
            break;
        }
        case 7: {
            const com_ptr<_CPropertyGroup> copied = AnyGroup();
            _CPropertyGroup* source = copied.get();
            Call("AddPropertyGroupObj", [&] { return group->AddPropertyGroupObj(&source); });
            break;
        }
        case 8:
            Call("Value", [&] { return group->put_Value(text.get()); });
            break;
        case 9: {
            Bstr answer;
            Call("getNamedProp", [&] { return group->getNamedProp(name.get(), text.get(), answer.put()); });
            break;
        }
        default: {
            if (Chance(10)) {
                Call("LoadXML", [&] { return LoadXML(); });
                break;
            }
            com_ptr<_CPropertyGroups> groups;
            com_ptr<_CPropertyGroup> sub;
            Variant index = AnyIndex(CountOf(group, false));
            if (SUCCEEDED(group->get_PropertyGroups(groups.put())) &&
                SUCCEEDED(groups->get_Item(index.get(), sub.put()))) {
                Remember(sub);
            }
            com_ptr<_CProperties> properties;
            com_ptr<_CProperty> property;
            Variant at = AnyIndex(CountOf(group, true));
            if (SUCCEEDED(group->get_Properties(properties.put())) &&
                SUCCEEDED(properties->get_Item(at.get(), property.put())) && property) {
                Call("Property.Value", [&] { return property->put_Value(text.get()); });
            }
        }
        }
    }

    std::wstring m_sFile;
    com_ptr<_COrvane> m_oRegistry;
    std::vector<com_ptr<_CPropertyGroup>> m_aGroups;
    std::string m_sCalls;
};

std::wstring saved_file() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"orvane-round-trip-" + std::to_wstring(GetCurrentProcessId()) + L".xml";
}

TEST(RoundTrip, WhatASaveReportsSavedLoadsBackAsTheSameModel) {
    const unsigned long first = setting("ORVANE_ROUND_TRIP_FIRST_SEED", 1);
    const unsigned long seeds = setting("ORVANE_ROUND_TRIP_SEEDS", 300);
    const bool report = setting("ORVANE_ROUND_TRIP_REPORT", 0) != 0;
    const std::wstring file = saved_file();
    unsigned long saved = 0, refused = 0, unloadable = 0;
    std::map<std::string, std::pair<unsigned long, std::string>> changes;
    std::map<std::string, unsigned long> refusals;
    // Seeds that once found a fault, run in the suite besides the range.
    std::vector<unsigned long> chosen;
    for (unsigned long seed = first; seed < first + seeds; ++seed) chosen.push_back(seed);
    if (!std::getenv("ORVANE_ROUND_TRIP_FIRST_SEED")) chosen.push_back(205581);  // two properties shown as x
    for (const unsigned long seed : chosen) {
        RoundTrip::Outcome outcome;
        try {
            outcome = RoundTrip(seed, file).run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "seed " << seed << ": " << e.what();
            continue;
        }
        const std::string where = "seed " + std::to_string(seed) + " (calls: " + outcome.calls + ")";
        switch (outcome.kind) {
        case RoundTrip::Outcome::Same:
            ++saved;
            break;
        case RoundTrip::Outcome::SaveFailed:
            ++refused;
            // A save that fails says why.
            if (outcome.refusal.empty()) ADD_FAILURE() << where << ": the save failed without a reason";
            ++refusals[outcome.refusal];
            break;
        case RoundTrip::Outcome::Unloadable:
            ++unloadable;
            if (!report) FAIL() << where << ": the saved file does not load";
            break;
        case RoundTrip::Outcome::Changed: {
            ++saved;
            auto& kind = changes[outcome.change.kind];
            if (kind.first++ < 4) kind.second += "\n    seed " + std::to_string(seed) + ": " + outcome.change.what;
            if (!report) FAIL() << where << ": " << outcome.change.what;
            break;
        }
        }
    }
    DeleteFileW(file.c_str());
    std::printf("%lu seeds from %lu: %lu saved, %lu saves refused, %lu unloadable files\n", seeds, first, saved,
                refused, unloadable);
    if (report) {
        for (const auto& [reason, count] : refusals) std::printf("%lu saves refused: %s\n", count, reason.c_str());
    }
    for (const auto& [kind, count] : changes) {
        std::printf("%lu model changes of kind \"%s\", the first:%s\n", count.first, kind.c_str(), count.second.c_str());
    }
}

}  // namespace
}  // namespace orvane
