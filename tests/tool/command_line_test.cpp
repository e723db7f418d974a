// The tool's reading of its command line and of setting paths: what each form means, and that
// everything else is a usage failure (exit code 2) before any file is touched.
#include "tool/command_line.h"
#include "tool/outcome.h"
#include "tool/setting_path.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace orvane::tool {
namespace {

// The written form is also the expected output, since a path must print back exactly as it was
// read. Empty groups with a null property mean the top group itself.
struct PathCase {
    const wchar_t* written;
    std::vector<std::wstring> groups;
    const wchar_t* property;  // nullptr: the group's own value
};

TEST(SettingPath, ReadsGroupsAndProperty) {
    // The fifth case puts a dot, dash, colon and underscore inside names, which must not split
    // them. The last has a character that takes two wchar_t on Windows, so a reader that judged
    // each unit alone could refuse it.
    const PathCase cases[] = {
        {L"Editor/Fonts@size", {L"Editor", L"Fonts"}, L"size"},
        {L"Editor/Fonts", {L"Editor", L"Fonts"}, nullptr},
        {L"@product", {}, L"product"},
        {L"", {}, nullptr},
        {L"a.b-c_d:e/_x", {L"a.b-c_d:e", L"_x"}, nullptr},
        {L"Ключ/\U0001F600@名", {L"Ключ", L"\U0001F600"}, L"名"},
    };
    for (const PathCase& c : cases) {
        setting_path path = setting_path::parse(c.written);
        EXPECT_EQ(path.groups, c.groups) << c.written;
        EXPECT_EQ(path.property.has_value(), c.property != nullptr) << c.written;
        // EXPECT_EQ does not stop the test, so both sides are tested again before either is
        // dereferenced; a wrongly missing property is then a failed check and not a crash.
        if (c.property && path.property) {
            EXPECT_EQ(*path.property, c.property) << c.written;
        }
        EXPECT_EQ(path.text(), c.written);
    }
}

// Covers empty names, a property sign with no name, two properties, wrong first characters, and
// XPath forms such as a[1], * and text(), which must not pass for a path.
TEST(SettingPath, RefusesWhatIsNoPlainPath) {
    for (const wchar_t* written : {L"a/", L"/a", L"a//b", L"a@", L"@", L"a[1]", L"*", L"..", L".", L"a b", L"a@b@c",
                                   L"1a", L"a/@b", L"a|b", L"a/text()", L"-a", L"a@*", L"a\"b"}) {
        try {
            setting_path::parse(written);
            // Reached only when parse returned. It records the failure without leaving the loop,
            // so the remaining paths are still tried.
            ADD_FAILURE() << "accepted: " << written;
        } catch (const failure& refused) {
            EXPECT_EQ(refused.code(), exit_code::usage) << written;
            EXPECT_NE(refused.message().find(written), std::wstring::npos) << written;
        }
    }
}

// The vector of views ends with this call, so the request must hold its own copies of the strings
// that the tests read afterwards.
request parsed(std::initializer_list<const wchar_t*> arguments) {
    std::vector<std::wstring_view> views(arguments.begin(), arguments.end());
    return parse_command_line(views);
}

TEST(CommandLine, ReadsEachCommandsOperandsAndOptions) {
    request get = parsed({L"get", L"f.xml", L"A@b", L"--default", L"x y"});
    EXPECT_EQ(get.command, L"get");
    EXPECT_EQ(get.operands, (std::vector<std::wstring>{L"f.xml", L"A@b"}));
    EXPECT_EQ(get.fallback, L"x y");
    // The text after the equals sign is empty but given, so f.xml stays an operand and is not
    // taken as the default.
    EXPECT_EQ(parsed({L"get", L"--default=", L"f.xml", L"A@b"}).fallback, L"");

    // One positional change and two from options: the positional one comes first, and --set=D@e
    // has its path attached and takes its value, 2, from the next argument.
    request set = parsed({L"set", L"f.xml", L"A@b", L"1", L"--remove", L"C", L"--set=D@e", L"2", L"--utf16"});
    ASSERT_EQ(set.changes.size(), 3u);
    EXPECT_FALSE(set.changes[0].remove);
    EXPECT_EQ(set.changes[0].path + L"=" + set.changes[0].value, L"A@b=1");
    EXPECT_TRUE(set.changes[1].remove);
    EXPECT_EQ(set.changes[1].path, L"C");
    EXPECT_EQ(set.changes[2].path + L"=" + set.changes[2].value, L"D@e=2");
    EXPECT_TRUE(set.utf16);

    // A value may start with a dash, or with two after "--".
    EXPECT_EQ(parsed({L"set", L"f.xml", L"A@b", L"-5"}).changes[0].value, L"-5");
    EXPECT_EQ(parsed({L"set", L"f.xml", L"--", L"A@b", L"--x"}).changes[0].value, L"--x");
    EXPECT_EQ(parsed({L"set", L"f.xml", L"--set", L"A@b", L"--x"}).changes[0].value, L"--x");

    request remove = parsed({L"remove", L"f.xml", L"A"});
    ASSERT_EQ(remove.changes.size(), 1u);
    EXPECT_TRUE(remove.changes[0].remove);
    EXPECT_EQ(parsed({L"set", L"f.xml", L"--changes", L"list.txt"}).changes_files,
              (std::vector<std::wstring>{L"list.txt"}));
    EXPECT_TRUE(parsed({L"show", L"f.xml", L"A", L"--xml"}).xml);

    EXPECT_TRUE(parsed({L"--help"}).help);
    EXPECT_TRUE(parsed({L"/?"}).help);
    EXPECT_TRUE(parsed({L"--version"}).version);
    request help = parsed({L"check", L"--help"});
    EXPECT_TRUE(help.help);
    EXPECT_EQ(help.command, L"check");
    EXPECT_TRUE(parsed({L"set", L"-h"}).help);  // help needs no operands
}

TEST(CommandLine, RefusesWithTheCommandsUsageLine) {
    // get needs exactly two operands, so one and three both fail; set with a path alone lacks its
    // value; --xml takes no text; --version counts only when it stands alone.
    const std::initializer_list<const wchar_t*> cases[] = {
        {},
        {L"frob"},
        {L"--frob"},
        {L"get", L"f.xml"},
        {L"get", L"f.xml", L"A", L"B"},
        {L"get", L"f.xml", L"A", L"--default"},
        {L"get", L"f.xml", L"A", L"--xml"},
        {L"list", L"f.xml", L"--default", L"x"},
        {L"set", L"f.xml"},
        {L"set", L"f.xml", L"A@b"},
        {L"set", L"f.xml", L"--set", L"A@b"},
        {L"remove", L"f.xml"},
        {L"remove", L"f.xml", L"A", L"B"},
        {L"check"},
        {L"check", L"f.xml", L"--changes", L"c.txt"},
        {L"show", L"f.xml", L"--xml=yes"},
        {L"--version", L"get"},
    };
    for (const auto& arguments : cases) {
        // Names the case in each message, as the loop alone would not tell which one failed.
        std::wstring shown;
        for (const wchar_t* argument : arguments) shown += std::wstring(argument) + L" ";
        try {
            parsed(arguments);
            ADD_FAILURE() << "accepted: " << shown;
        } catch (const failure& refused) {
            EXPECT_EQ(refused.code(), exit_code::usage) << shown;
            EXPECT_NE(refused.message().find(L"usage: orvane "), std::wstring::npos) << shown;
        }
    }
}

}  // namespace
}  // namespace orvane::tool
