// orvane.hpp through the registered library, as a C++ program uses it: every member, the
// conversion rule for reading and writing, the text every kind of error carries, and the modules
// free to unload once the handles are gone. Built as C++17, the oldest standard the header takes.

#include "orvane.hpp"

#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using orvane::testing::narrow;

// A load that fails is recorded, but the test goes on with the registry as the load left it.
orvane::registry loaded(std::wstring_view xml) {
    orvane::registry registry;
    EXPECT_TRUE(registry.load_xml(xml));
    return registry;
}

// A path in the temporary folder of this process's own (tests run side by side).
std::wstring temp_path(std::wstring_view name) {
    // The folder that Windows answers ends in a backslash, so the name can follow directly:
    // process 42 and a.xml give 42-a.xml in that folder.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::wstring(name);
}

// The document as the library saves it.
std::string saved(const orvane::registry& registry) {
    // The name is the same for each call in a process, so two calls must not overlap on different
    // threads.
    std::wstring file = temp_path(L"orvane-header-test.xml");
    registry.save(file);
    std::ifstream in(file.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the delete, since a file that is still open can keep DeleteFileW from removing
    // it.
    in.close();
    DeleteFileW(file.c_str());
    return bytes;
}

// Serves properties and groups alike, as both hand out elements with a name. Each name is followed
// by a space, so three elements give "c a b " with a space at the end, and an empty collection
// gives the empty string.
template <class Collection>
std::wstring names_walked(const Collection& collection) {
    std::wstring names;
    for (auto element : collection) names += element.name() + L" ";
    return names;
}

// The error a call raises, or a failure of the test when it raises none.
template <class Call>
orvane::error raised(Call&& call) {
    try {
        call();
    } catch (const orvane::error& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return orvane::error(S_OK, L"");
}

TEST(HeaderObjectModel, EveryMemberOfRegistryGroupAndPropertyReachesTheLibrary) {
    orvane::registry settings;
    EXPECT_EQ(settings.root().name(), L"Root");
    ASSERT_TRUE(settings.load_xml(L"<App theme='dark' lang='en'><Window left='10'>main</Window><Fonts/>text</App>"));
    orvane::group root = settings.root();
    EXPECT_EQ(root.name(), L"App");
    EXPECT_EQ(root.value(), L"text");
    root.set_value("caf\xc3\xa9");  // UTF-8 in, wide out
    EXPECT_EQ(settings.root().value(), L"caf\u00e9");

    // Taken before the additions below and asked again after them: 2 properties at first, 4 once
    // size and empty are in.
    orvane::properties properties = root.properties();
    EXPECT_EQ(properties.count(), 2);
    EXPECT_EQ(properties.item(0)->name(), L"theme");
    EXPECT_EQ(properties.item(L"lang")->value(), L"en");
    EXPECT_EQ(properties.item("lang")->value(), L"en");
    EXPECT_FALSE(properties.item(2).has_value());
    EXPECT_FALSE(properties.item(L"size").has_value());
    EXPECT_FALSE(properties.item(L"0").has_value()) << "a string is a name, never a position";

    orvane::groups groups = root.groups();
    EXPECT_EQ(groups.count(), 2);
    EXPECT_EQ(groups.item(0)->name(), L"Window");
    EXPECT_EQ(groups.item(L"Window")->value(), L"main");
    // The children are Window at 0, Fonts at 1 and the text at 2. The count of 2 leaves the text
    // out, yet the text keeps its position: asking for 2 raises an error, while 3 is past the last
    // child and gives no value.
    EXPECT_FALSE(groups.item(3).has_value());
    EXPECT_FALSE(groups.item(L"Colors").has_value());
    EXPECT_EQ(raised([&] { groups.item(2); }).number(), 9) << "the position of the value's text is no group";

    orvane::property size = root.add_property(L"size", L"12");
    EXPECT_EQ(size.name(), L"size");
    EXPECT_EQ(root.add_property(L"empty").value(), L"");
    orvane::group colors = root.add_group(L"Colors", L"blue");
    EXPECT_EQ(colors.value(), L"blue");
    EXPECT_EQ(root.add_group(L"Plain").value(), L"");
    EXPECT_EQ(properties.count(), 4) << "a collection is a live view";
    EXPECT_EQ(groups.count(), 4);

    // Views stay live: a value written through one is read through every other.
    orvane::property lang = *properties.item(L"lang");
    properties.item(L"lang")->set_value(L"fr");
    EXPECT_EQ(lang.value(), L"fr");
    size.set_value(L"13");
    EXPECT_EQ(root.properties().item(L"size")->value(), L"13");

    root.remove_property(L"empty");
    // With empty gone the properties are theme, lang and size, so position 0 removes theme.
    root.remove_property(0);
    EXPECT_EQ(names_walked(root.properties()), L"lang size ");
    root.remove_group(L"Plain");
    // Position 0 is Window, which leaves Fonts and Colors.
    root.remove_group(0);
    EXPECT_EQ(names_walked(root.groups()), L"Fonts Colors ");
    root.add_copy_of(colors);
    root.add_copy_of(root);  // the group as it stood before the call
    EXPECT_EQ(names_walked(root.groups()), L"Fonts Colors Colors App ");
    // The copied App holds Fonts and the two Colors that were there at the time, which makes three
    // groups; it does not hold itself.
    EXPECT_EQ(root.groups().item(3)->groups().count(), 3);

    // Has to run before the path is made below, or it would find the group and prove nothing.
    EXPECT_FALSE(root.find_group(L"Editor/Fonts").has_value());
    EXPECT_EQ(names_walked(root.groups()), L"Fonts Colors Colors App ") << "a find creates nothing";
    orvane::group fonts = root.sub_group(L"Editor/Fonts");
    EXPECT_EQ(fonts.name(), L"Fonts");
    fonts.set_value(L"made");
    EXPECT_EQ(root.find_group("Editor/Fonts")->value(), L"made");
    EXPECT_EQ(root.sub_group(L"Editor/Fonts").value(), L"made") << "an existing path is found, not made again";
    EXPECT_EQ(root.groups().item(L"Editor")->groups().count(), 1);

    // The interface itself, for what the header does not wrap.
    BSTR name = nullptr;
    // The caller owns the string that get_Name hands out and frees it. The assertion stops the
    // test on a failure, so the name is not read while it is still null.
    ASSERT_EQ(fonts.raw()->get_Name(&name), S_OK);
    EXPECT_STREQ(name, L"Fonts");
    SysFreeString(name);
}

TEST(HeaderObjectModel, LoadAndSaveGoThroughFilesAndAFailedLoadIsFalse) {
    std::wstring file = temp_path(L"orvane-header-load.xml");
    {
        // This registry is gone before the file is loaded, so what the second one reads can only
        // come from the file.
        orvane::registry settings = loaded(L"<S a='1'><G b='2'>v</G></S>");
        settings.save(file);
    }
    orvane::registry settings;
    ASSERT_TRUE(settings.load(file));
    EXPECT_EQ(settings.root().name(), L"S");
    // The default 0 differs from the stored 2, so a value that got lost would show.
    EXPECT_EQ(settings.root().get<int>(L"G/b", 0), 2);
    DeleteFileW(file.c_str());

    // The file is deleted by now, and the registry still holds S from the load above. The name
    // Root therefore shows that a failed load drops the old content as well.
    EXPECT_FALSE(settings.load(file));
    EXPECT_EQ(settings.root().name(), L"Root") << "a failed load leaves a fresh document";
    ASSERT_TRUE(settings.load_xml(L"<S a='1'/>"));
    // The same text without its closing mark. The property a must be gone too, so nothing of the
    // load before it or of the broken text remains.
    EXPECT_FALSE(settings.load_xml(L"<S a='1'"));
    EXPECT_EQ(settings.root().name(), L"Root");
    EXPECT_EQ(settings.root().properties().count(), 0);
}

TEST(HeaderWalks, RangeForSeesWhatTheLibrarysEnumeratorHandsOut) {
    // Neither the attributes nor the elements are in alphabetical order, so a walk that sorted
    // them would fail: both have to come in the order of the document.
    orvane::registry settings = loaded(L"<S c='3' a='1' b='2'><Z/><X>x</X><Y/></S>");
    orvane::group root = settings.root();
    EXPECT_EQ(names_walked(root.properties()), L"c a b ");
    EXPECT_EQ(names_walked(root.groups()), L"Z X Y ");
    EXPECT_EQ(names_walked(root.groups().item(L"X")->groups()), L"");

    std::wstring values;
    for (const orvane::property& property : root.properties()) values += property.value();
    EXPECT_EQ(values, L"312");
    auto walk = root.groups().begin();
    EXPECT_EQ(walk->name(), L"Z");
    EXPECT_EQ((++walk)->name(), L"X");
    // The step before has reached X. Two more pass Y and arrive at the end, and they can be
    // chained because the prefix form hands back the iterator itself.
    EXPECT_TRUE(++ ++walk == root.groups().end());
}

TEST(HeaderWalks, AWalkThatTheLibraryStopsRaisesItsError) {
    // A comment among the children is no group: the library's walk fails on reaching it.
    orvane::registry settings = loaded(L"<S><A/><!--note--><B/></S>");
    std::wstring seen;
    orvane::error error = raised([&] {
        // What stands before the comment is still handed out: A is in the text by the time the
        // error comes, and B is never reached.
        for (auto group : settings.root().groups()) seen += group.name();
    });
    EXPECT_EQ(seen, L"A");
    EXPECT_TRUE(FAILED(error.code()));
    EXPECT_FALSE(error.description().empty());
}

// What a stored text reads as: the value, or the number of the error it raises.
template <class T>
struct Read {
    // An error of 0 marks a read that has to succeed and give the value. With another number the
    // value is not looked at, and the cases leave it at zero or false.
    const wchar_t* stored;
    T value;
    long error;
};

// Checks each case by two ways that have to agree, get on the group and as on the property. Each
// case starts from a fresh registry, because adding the property v a second time would raise an
// error of its own.
template <class T>
void expect_reads(const std::vector<Read<T>>& cases) {
    for (const Read<T>& read : cases) {
        SCOPED_TRACE(narrow(read.stored));
        orvane::registry settings;
        orvane::group root = settings.root();
        root.add_property(L"v", read.stored);
        if (read.error == 0) {
            EXPECT_EQ(root.get<T>(L"v", T{}), read.value);
            EXPECT_EQ(root.properties().item(L"v")->as<T>(), read.value);
            continue;
        }
        std::string before = saved(settings);
        // The property exists, so the default must not step in for a text that cannot be read: the
        // call has to raise instead of answering T{}.
        orvane::error error = raised([&] { root.get<T>(L"v", T{}); });
        EXPECT_EQ(error.number(), read.error);
        std::wstring named = L"\"v\" holds \"" + std::wstring(read.stored) + L"\", which is not ";
        // Only the start is compared, because the rest depends on the type, such as the range that
        // a whole number has to lie in.
        EXPECT_EQ(error.description().rfind(named, 0), 0u) << narrow(error.description());
        EXPECT_EQ(saved(settings), before) << "a value that does not convert stores nothing";
    }
}

TEST(HeaderConversion, WholeNumbersReadFromDecimalDigitsWithinTheirTypesRange) {
    // Two kinds of failure are kept apart. Decimal digits that go past the type's range give 6,
    // however many there are; a text of another form gives 13, and that includes 12.0, an empty
    // text and a digit from another script. Spaces around the number are skipped, but not spaces
    // inside it. The smallest int is spelled as a subtraction, because 2147483648 without its sign
    // does not fit an int.
    expect_reads<int>({{L"12", 12, 0}, {L" -7 ", -7, 0}, {L"+3", 3, 0}, {L"007", 7, 0},
                       {L"2147483647", 2147483647, 0}, {L"-2147483648", -2147483647 - 1, 0},
                       {L"2147483648", 0, 6}, {L"-2147483649", 0, 6}, {L"99999999999999999999999", 0, 6},
                       {L"12.0", 0, 13}, {L"0x10", 0, 13}, {L"1e3", 0, 13}, {L"", 0, 13}, {L"-", 0, 13},
                       {L"twelve", 0, 13}, {L"1 2", 0, 13}, {L"\x0661", 0, 13}});
    // A minus sign is no mistake of form for an unsigned type: -0 reads as 0, and -1 is a number
    // out of range, so it gives 6 and not 13.
    expect_reads<unsigned>({{L"4294967295", 4294967295u, 0}, {L"-0", 0, 0}, {L"-1", 0, 6}});
    expect_reads<long long>({{L"9223372036854775807", 9223372036854775807LL, 0},
                             {L"-9223372036854775808", -9223372036854775807LL - 1, 0},
                             {L"9223372036854775808", 0, 6}});
    // 32768 would fit an int, so the range checked has to be that of the type asked for.
    expect_reads<short>({{L"-32768", -32768, 0}, {L"32768", 0, 6}});
}

TEST(HeaderConversion, BooleansReadFromTrueOrFalseInAnyCaseOrFromAWholeNumber) {
    // Both 1 and -1 read as true and 0 as false. 1.0 is refused although its value is whole,
    // because the form of the text decides.
    expect_reads<bool>({{L"true", true, 0}, {L"True", true, 0}, {L"TRUE", true, 0}, {L" false ", false, 0},
                        {L"False", false, 0}, {L"-1", true, 0}, {L"1", true, 0}, {L"0", false, 0},
                        {L"yes", false, 13}, {L"", false, 13}, {L"truee", false, 13}, {L"1.0", false, 13}});
}

TEST(HeaderConversion, FloatingPointReadsADecimalNumberWithAPointAndAnOptionalExponent) {
    // The C library's strtod would take inf, NaN and 0x1p3; here they are refused as text of the
    // wrong form. 1e999 has the right form but lies past the largest double, about 1.8e308, so it
    // gives 6. A comma is no decimal point.
    expect_reads<double>({{L"1.5", 1.5, 0}, {L"-2", -2, 0}, {L"1E+20", 1e20, 0}, {L".5", 0.5, 0},
                          {L"5.", 5, 0}, {L" 1e-3 ", 0.001, 0}, {L"0.333333333333333", 0.333333333333333, 0},
                          {L"1,5", 0, 13}, {L"inf", 0, 13}, {L"NaN", 0, 13}, {L"0x1p3", 0, 13},
                          {L"1e", 0, 13}, {L".", 0, 13}, {L"", 0, 13}, {L"1e999", 0, 6}});
}

TEST(HeaderConversion, TextIsReadAsItStands) {
    // The spaces stay, while the reads of numbers and booleans above skip them. An empty text is a
    // value here and not an error.
    expect_reads<std::wstring>({{L" spaced ", L" spaced ", 0}, {L"", L"", 0}, {L"12", L"12", 0}});
}

// The text a typed write stores, as a script would read it back.
TEST(HeaderConversion, AWriteStoresTheTextThatReadsBackAsTheValue) {
    orvane::registry settings;
    orvane::group root = settings.root();
    // Takes the value as its own type, so that set picks the conversion for that type. String
    // literals arrive as pointers to their characters, wide or narrow. The first call makes v and
    // the later ones write over it, which is why one property is left at the end.
    auto stored = [&](auto value) {
        root.set(L"v", value);
        return root.properties().item(L"v")->value();
    };
    EXPECT_EQ(stored(12), L"12");
    EXPECT_EQ(stored(-7L), L"-7");
    EXPECT_EQ(stored(4294967295u), L"4294967295");
    EXPECT_EQ(stored(true), L"true");
    EXPECT_EQ(stored(false), L"false");
    EXPECT_EQ(stored(12.0), L"12");
    EXPECT_EQ(stored(1.5), L"1.5");
    EXPECT_EQ(stored(0.1), L"0.1");
    EXPECT_EQ(stored(-1e20), L"-1e+20");
    EXPECT_EQ(stored(1.0 / 3), L"0.3333333333333333");
    // A float has to be written with the digits a float needs. Widened to a double first, the same
    // value would come out as 0.10000000149011612.
    EXPECT_EQ(stored(0.1f), L"0.1");
    EXPECT_EQ(stored(L"wide"), L"wide");
    EXPECT_EQ(stored(std::wstring(L"string")), L"string");
    EXPECT_EQ(stored("caf\xc3\xa9"), L"caf\u00e9");
    EXPECT_EQ(root.properties().count(), 1) << "a write to an existing property changes it";

    // The values are compared for equality without a tolerance, so the text must carry enough
    // digits to give back the very same double. The last two are the smallest double above zero
    // and the largest finite one.
    for (double value : {0.1, 1.0 / 3, 2.0 / 3, 1e-300, 123456789.123456789, -0.5, 5e-324, 1.7976931348623157e308}) {
        root.set(L"d", value);
        EXPECT_EQ(root.get<double>(L"d", 0), value) << narrow(root.properties().item(L"d")->value());
    }
    // Both ends of the range have to survive. A way through double would round the largest value
    // up to 9223372036854775808, which no longer fits.
    for (long long value : {std::numeric_limits<long long>::min(), -1LL, std::numeric_limits<long long>::max()}) {
        root.set(L"n", value);
        EXPECT_EQ(root.get<long long>(L"n", 0), value);
    }
}

TEST(HeaderConversion, ANumberThatIsNotFiniteIsNeitherWrittenNorStoredAsADefault) {
    orvane::registry settings;
    orvane::group root = settings.root();
    for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        // The path names a group that does not exist yet, so the count of zero at the end shows
        // that the value is checked before the path is made.
        EXPECT_EQ(raised([&] { root.set(L"Deep/r", value); }).number(), 5);
        // Nothing is stored at the path, so this read would have to store its default; it fails
        // for the same reason as the write.
        orvane::error error = raised([&] { root.get<double>(L"Deep/r", value); });
        EXPECT_EQ(error.number(), 5);
        EXPECT_EQ(error.description(), L"\"Deep/r\": infinity and NaN cannot be stored");
    }
    EXPECT_EQ(root.groups().count(), 0) << "not even the path's groups were made";
}

TEST(HeaderReads, ADefaultIsStoredWhenMissingAndTheStoredValueWinsAfterwards) {
    orvane::registry settings;
    orvane::group root = settings.root();
    // The first read makes the groups Editor and Fonts and stores 12 there; the reads after it
    // find those groups and add to them.
    EXPECT_EQ(root.get<int>(L"Editor/Fonts/size", 12), 12);
    EXPECT_EQ(root.get<bool>(L"Editor/Fonts/bold", true), true);
    EXPECT_EQ(root.get<double>("Editor/Fonts/scale", 1.25), 1.25);
    EXPECT_EQ(root.get<std::wstring>(L"Editor/Fonts/face", L"Consolas"), L"Consolas");
    EXPECT_EQ(root.get<std::wstring>(L"Editor/title", L""), L"");
    // The properties stand in the order in which they were first asked for. Only the last part of
    // a path names the property, so title lands on Editor and not on Fonts.
    EXPECT_EQ(saved(settings),
              "<Root><Editor title=\"\"><Fonts size=\"12\" bold=\"true\" scale=\"1.25\" face=\"Consolas\">"
              "</Fonts></Editor></Root>\n");

    // These defaults differ from the stored values, so the answers 12 and true can only come from
    // the document.
    EXPECT_EQ(root.get<int>(L"Editor/Fonts/size", 99), 12);
    EXPECT_EQ(root.get<bool>(L"Editor/Fonts/bold", false), true);
    // This handle is fetched before the write below, and it has to read the 14 that is written
    // through the root.
    orvane::group fonts = *root.find_group(L"Editor/Fonts");
    EXPECT_EQ(fonts.get<int>(L"size", 99), 12) << "a name without a path is the group's own property";
    root.set(L"Editor/Fonts/size", 14);
    EXPECT_EQ(fonts.get<int>(L"size", 99), 14);
    root.set(L"Other/Deeper/x", 1);
    EXPECT_EQ(root.find_group(L"Other/Deeper")->get<int>(L"x", 0), 1) << "a write makes the path's groups";
}

struct Failure {
    const char* what;
    // Both handles come by reference, because one case moves the root away and then calls the
    // emptied handle.
    std::function<void(orvane::registry&, orvane::group&)> call;
    // A number of 0 is what the error itself has to carry, and not a sign of success as it is in
    // Read.
    long number;
    std::wstring description;  // empty: any text but none
};

TEST(HeaderErrors, EveryKindOfFailureCarriesItsNumberAndText) {
    std::wstring missing_folder = temp_path(L"orvane-no-such-folder\\a.xml");
    // The lambdas take their arguments as auto, which makes the type of root a dependent one; the
    // typed reads therefore need the word template before get. The two attribute cases differ:
    // Window/@x/y tries to go on below an attribute, while Window/@left stops at one that exists
    // and finds that it is no group.
    const std::vector<Failure> failures = {
        {"a property that exists", [](auto&, auto& root) { root.add_property(L"theme"); }, 457,
         L"This key is already associated with an element of this collection"},
        {"an empty property name", [](auto&, auto& root) { root.add_property(L""); }, 9, L"Subscript out of range"},
        {"an empty group name", [](auto&, auto& root) { root.add_group(L""); }, 5,
         L"Invalid procedure call or argument"},
        {"removing a property that is not there", [](auto&, auto& root) { root.remove_property(L"none"); }, 91,
         L"Object variable or With block variable not set"},
        {"a path through an attribute", [](auto&, auto& root) { root.sub_group(L"Window/@x/y"); }, 9,
         L"Subscript out of range"},
        {"a pattern that selects an attribute", [](auto&, auto& root) { root.sub_group(L"Window/@left"); }, 9,
         L"\"Window/@left\" selects no property group"},
        {"a name the XML parser refuses", [](auto&, auto& root) { root.add_group(L"a b"); }, 0, L""},
        {"a folder that does not exist", [&](auto& settings, auto&) { settings.save(missing_folder); }, 0,
         L"Cannot save \"" + missing_folder + L"\": Path not found."},
        {"text that is not UTF-8", [](auto&, auto& root) { root.set_value("\xff"); }, 5,
         L"The text is not valid UTF-8"},
        {"a path whose groups are empty", [](auto&, auto& root) { root.template get<int>(L"/size", 0); }, 5,
         L"Invalid procedure call or argument"},
        {"a value that does not convert", [](auto&, auto& root) { root.template get<int>(L"Window/left", 0); }, 13,
         L"\"Window/left\" holds \"ten\", which is not a whole number from -2147483648 to 2147483647"},
        {"a handle moved from", [](auto&, auto& root) { auto taken = std::move(root); root.name(); }, 91,
         L"Object variable or With block variable not set"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        // Made anew for each case, so that a change or an emptied handle does not reach the next
        // one. The document holds what the cases count on: a theme that is already there, and a
        // left whose text is no number.
        orvane::registry settings = loaded(L"<S theme='dark'><Window left='ten'/></S>");
        orvane::group root = settings.root();
        orvane::error error = raised([&] { failure.call(settings, root); });
        EXPECT_TRUE(FAILED(error.code()));
        EXPECT_EQ(error.number(), failure.number);
        if (failure.description.empty()) {
            EXPECT_FALSE(error.description().empty());
        } else {
            EXPECT_EQ(error.description(), failure.description);
        }
        // A handler that reads only what() has to get the same text, in narrow characters.
        EXPECT_EQ(error.what(), narrow(error.description()));
    }
}

// Objects of another make: one that answers IUnknown alone, and one that sets error objects for
// other interfaces only. They live on the stack; their counts are not kept.
struct WithoutErrorSupport : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
        // A pointer is handed out without counting it, which works only because the object
        // outlives its users on the stack.
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // Never answers 0, so a caller that looks at the count does not take the object for gone.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

struct ErrorSupportForOtherInterfaces : ISupportErrorInfo {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISupportErrorInfo) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // S_FALSE says that the interface asked about sets no error objects, so whatever lies on the
    // thread belongs to some other call.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
};

// A failure of an object that sets no error object for the interface called is described by the
// system's text for its status, never by the error object that an earlier call left on the thread.
TEST(HeaderErrors, AFailureOfAnObjectWithoutErrorSupportGetsNoStaleText) {
    WithoutErrorSupport plain;
    ErrorSupportForOtherInterfaces other;
    const std::pair<const char*, IUnknown*> objects[] = {{"no ISupportErrorInfo", &plain},
                                                         {"no error objects for the interface", &other}};
    for (const auto& [what, object] : objects) {
        SCOPED_TRACE(what);
        ICreateErrorInfo* create = nullptr;
        ASSERT_EQ(CreateErrorInfo(&create), S_OK);
        create->SetDescription(const_cast<LPOLESTR>(L"a stale text"));
        IErrorInfo* stale = nullptr;
        create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&stale));
        // The thread's slot keeps a reference of its own, so both local pointers can be released
        // at once and the stale text still waits there.
        SetErrorInfo(0, stale);
        stale->Release();
        create->Release();
        // Calls the check directly with a failed status, as if a call through IDispatch had just
        // returned it. Neither object has to offer that interface.
        orvane::error error = raised([&] { orvane::detail::check(E_ACCESSDENIED, object, IID_IDispatch); });
        EXPECT_EQ(error.code(), E_ACCESSDENIED);
        EXPECT_EQ(error.description(), orvane::detail::system_text(E_ACCESSDENIED));
        // Empties the slot, so that nothing is left for the next object or for a later test on
        // this thread.
        SetErrorInfo(0, nullptr);
    }
}

TEST(HeaderApartment, AScopeGivesAThreadItsApartmentAndAClashOfModelsIsAnError) {
    std::wstring name;
    std::thread([&] {
        orvane::apartment com;
        // The registry and its root are temporaries that go at the end of this statement, before
        // the scope ends the apartment. The join then makes the name safe to read outside without
        // a lock.
        name = orvane::registry().root().name();
    }).join();
    EXPECT_EQ(name, L"Root");

    HRESULT clash = S_OK;
    std::wstring text;
    std::thread([&] {
        // Joins the multithreaded model first, so that the scope's own request comes second and
        // meets a model it did not ask for.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        try {
            orvane::apartment com;
        } catch (const orvane::error& error) {
            clash = error.code();
            text = error.description();
        }
        // Pairs with the CoInitializeEx above and with nothing else: the scope threw while it was
        // being built, so its destructor does not run.
        CoUninitialize();
    }).join();
    EXPECT_EQ(clash, RPC_E_CHANGED_MODE);
    EXPECT_FALSE(text.empty());

    // A thread that never joined an apartment cannot create the registry.
    std::thread([&] {
        // The multithreaded thread above has been joined and has left COM by now. That order
        // matters: while a process has a multithreaded apartment, a thread that joined none is
        // treated as part of it, and the creation might not fail in this way.
        orvane::error error = raised([] { orvane::registry(); });
        clash = error.code();
        text = error.description();
    }).join();
    EXPECT_EQ(clash, CO_E_NOTINITIALIZED);
    EXPECT_EQ(text,
              L"OrvaneLib.COrvane cannot be created: COM is not initialised on this thread (see orvane::apartment)");
}

TEST(HeaderIdentifiers, TheHeadersIdentifiersAreTheTypeLibrarys) {
    // A wrong identifier would still compile and would show only when a creation or a query fails
    // at run time, so each one is compared by its value.
    EXPECT_TRUE(IsEqualGUID(orvane::detail::clsid_registry, CLSID_COrvane));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<_COrvane>, IID__COrvane));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<_CProperty>, IID__CProperty));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<_CProperties>, IID__CProperties));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<_CPropertyGroup>, IID__CPropertyGroup));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<_CPropertyGroups>, IID__CPropertyGroups));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<IEnumVARIANT>, IID_IEnumVARIANT));
    EXPECT_TRUE(IsEqualGUID(orvane::detail::iid_of<ISupportErrorInfo>, IID_ISupportErrorInfo));
}

using CanUnloadNow = HRESULT(WINAPI*)();

// Asks a module that is already in the process whether it could go; GetModuleHandleW neither loads
// it nor adds to its count. A missing module or export gives E_UNEXPECTED, which is neither S_OK
// nor S_FALSE, so it fails whichever answer the test expects.
HRESULT can_unload(const wchar_t* module) {
    HMODULE loaded = GetModuleHandleW(module);
    if (!loaded) return E_UNEXPECTED;
    FARPROC export_ = GetProcAddress(loaded, "DllCanUnloadNow");
    // The step through a plain function pointer avoids the warning that compilers may give for a
    // direct cast between function types that do not match.
    auto entry = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void (*)()>(export_));
    return entry ? entry() : E_UNEXPECTED;
}

TEST(HeaderLeaks, BothModulesMayUnloadOnceTheHandlesAreGone) {
    {
        // The block goes through reads, writes, a copy, full walks and raised errors, because a
        // reference lost on one of these ways would keep a module from unloading.
        orvane::registry settings = loaded(L"<S a='1' b='2'><G c='3'/><H/></S>");
        orvane::group root = settings.root();
        std::wstring walked = names_walked(root.properties()) + names_walked(root.groups());
        root.get<int>(L"G/c", 0);
        root.set(L"New/d", 4.5);
        root.add_copy_of(*root.groups().item(0));
        // The property a exists already, so this raises an error of the library; the unreadable
        // number further down raises one after a successful read of the text.
        raised([&] { root.add_property(L"a"); });
        root.set(L"New/bad", L"x");
        raised([&] { root.get<int>(L"New/bad", 0); });
        auto walk = root.groups().begin();  // a walk left half-way
        EXPECT_EQ(walk->name(), L"G");
        // These two answers give the ones after the block their meaning: the modules do count what
        // is held, so S_OK later on shows that the count went back down.
        EXPECT_EQ(can_unload(L"OrvaneLib.dll"), S_FALSE) << "the handles still hold the library's objects";
        EXPECT_EQ(can_unload(L"VariantEnum.dll"), S_FALSE) << "the walk still holds the adapter";
    }
    // The walk, the root and the registry went out of scope with the block, in that order, and
    // nothing else may still hold an object.
    EXPECT_EQ(can_unload(L"OrvaneLib.dll"), S_OK);
    EXPECT_EQ(can_unload(L"VariantEnum.dll"), S_OK);
}

}  // namespace
