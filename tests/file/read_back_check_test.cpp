// The check that decides from the bytes a save writes whether the file loads back: the same
// verdict and reason however the DOM cuts its output into writes, and no verdict taken from what
// only looks like markup (attribute values, comments, CDATA sections, processing instructions).
#include "file/read_back_check.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::file {
namespace {

using Verdict = ReadBackCheck::Verdict;

struct Judged {
    Verdict verdict;
    std::wstring reason;
};

Judged judge(const std::string& text, size_t piece) {
    ReadBackCheck check;
    for (size_t at = 0; at < text.size(); at += piece) check.pass(text.data() + at, std::min(piece, text.size() - at));
    return {check.verdict(), check.reason()};
}

std::string nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<g>";
    for (int i = 0; i < levels; ++i) text += "</g>";
    return text;
}

// Small groups up to `offset` bytes, then a group with a value of `length` bytes.
std::string far_value(size_t offset, size_t length) {
    std::string text = "<Root>";
    while (text.size() < offset) text += "<g a=\"an ordinary value\"/>";
    return text + "<g a=\"" + std::string(length, 'v') + "\"/></Root>";
}

std::string many_attributes(bool repeated) {
    std::string text = "<Root";
    for (int i = 0; i < 40; ++i) text += " p" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text + (repeated ? " p7=\"again\"/>" : "/>");
}

// What a reason must name: the pieces of its text that carry what it says (the element, the
// attribute, the limit), whatever the wording around them. None: no reason at all.
using Facts = std::vector<std::wstring>;

void expect_reason_naming(const std::wstring& reason, const Facts& facts) {
    if (facts.empty()) {
        EXPECT_EQ(reason, L"");
        return;
    }
    for (const std::wstring& fact : facts) {
        EXPECT_NE(reason.find(fact), std::wstring::npos)
            << "the reason [" << testing::narrow(reason) << "] does not name [" << testing::narrow(fact) << "]";
    }
}

Facts twice(const wchar_t* attribute) { return {L"\"Root\"", L"two attributes \"" + std::wstring(attribute) + L"\""}; }
// The declaration `name` of the element `element`, written unescaped.
Facts unescaped_declaration(const wchar_t* name, const wchar_t* element) {
    return {L"declaration \"" + std::wstring(name) + L"\"", L"element \"" + std::wstring(element) + L"\"",
            L"unescaped"};
}
const Facts kDeep = {L"256 levels"};
const Facts kUnreadable = {L"could not read"};

TEST(ReadBackCheck, JudgesTheTextAloneHoweverItIsCut) {
    const struct {
        const char* what;
        std::string text;
        Verdict verdict;
        Facts reason;
    } cases[] = {
        {"ordinary", "<Root a=\"1\" b='2'><g x=\"1\"/>text &amp; more<h></h></Root>\n", Verdict::Loads, {}},
        {"an attribute twice", "<Root b=\"1\" a=\"1\" a=\"2\">v</Root>", Verdict::MayNotLoad, twice(L"a")},
        {"markup characters in values", "<Root a=\"x>y/=z '\" b='\"'/>", Verdict::Loads, {}},
        {"an attribute twice after a value with markup characters", "<Root a=\"x>y\" a=\"2\"/>", Verdict::MayNotLoad,
         twice(L"a")},
        {"40 attributes", many_attributes(false), Verdict::Loads, {}},
        {"40 attributes and one again", many_attributes(true), Verdict::MayNotLoad, twice(L"p7")},
        {"names twice in other elements", "<Root a=\"1\"><a a=\"1\"/><b a=\"2\"></b></Root>", Verdict::Loads, {}},
        {"257 levels", nested(257), Verdict::Loads, {}},
        {"258 levels", nested(258), Verdict::WillNotLoad, kDeep},
        {"markup in a comment, a CDATA section and a processing instruction",
         "<?xml version=\"1.0\"?>\n<!-- <a a='1' a='2'> -- > --><Root><![CDATA[<x a=\"1\" a=\"1\"> ]] ]]><?pi a=\"1\" "
         "a=\"1\"?><g/></Root>",
         Verdict::Loads, {}},
        {"a default namespace declaration with \"<\"", "<Root xmlns=\"urn:<\"><g a=\"1\"/></Root>",
         Verdict::WillNotLoad, unescaped_declaration(L"xmlns", L"Root")},
        {"a prefix declaration with \"&\"", "<Root a=\"&amp;\"><g xmlns:p='a&amp;b' p:x=\"1\"/></Root>",
         Verdict::MayNotLoad, unescaped_declaration(L"xmlns:p", L"g")},
        {"a prefix declaration with a tab", "<Root xmlns:p=\"a\tb\" p:x=\"1\"/>", Verdict::WillNotLoad,
         unescaped_declaration(L"xmlns:p", L"Root")},
        {"a default namespace declaration with a line break", "<Root><g xmlns=\"urn:\r\nx\"/></Root>",
         Verdict::WillNotLoad, unescaped_declaration(L"xmlns", L"g")},
        {"tabs and line breaks elsewhere", "<Root\txmlns=\"urn:x\"\na=\"&#9;\">\t\r\n</Root>", Verdict::Loads, {}},
        {"references in other attributes", "<Root xmlns=\"urn:x\" xmlnsx=\"&lt;\" a=\"&amp;\"/>", Verdict::Loads, {}},
        {"a document type declaration", "<!DOCTYPE Root [<!ENTITY e \"x>\">]><Root/>", Verdict::MayNotLoad,
         kUnreadable},
        {"a byte order mark", std::string("\xFF\xFE<\0R\0/\0>\0", 10), Verdict::MayNotLoad, kUnreadable},
    };
    for (const auto& c : cases) {
        for (size_t piece = 1; piece <= c.text.size(); ++piece) {
            SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
            const Judged judged = judge(c.text, piece);
            EXPECT_EQ(judged.verdict, c.verdict);
            expect_reason_naming(judged.reason, c.reason);
        }
    }
}

// A run of 200 bytes or more that ends past the first 8,000,000 bytes makes the file be read back.
TEST(ReadBackCheck, LongValuesFarIntoTheFileAreReadBack) {
    const struct {
        const char* what;
        std::string text;
        Verdict verdict;
    } cases[] = {
        {"a long value far in", far_value(8000000, 300), Verdict::MayNotLoad},
        {"a shorter value far in", far_value(8000000, 199), Verdict::Loads},
        {"a long value at the start", far_value(0, 7999000), Verdict::Loads},
        {"a long value that ends far in", far_value(0, 8000000), Verdict::MayNotLoad},
        {"a long comment far in", far_value(8000000, 0) + "<!--" + std::string(300, 'c') + "-->", Verdict::MayNotLoad},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {size_t{7}, size_t{4096}, c.text.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
            EXPECT_EQ(judge(c.text, piece).verdict, c.verdict);
        }
    }
    expect_reason_naming(judge(far_value(8000000, 300), 4096).reason, {L"300 bytes", L"8 MB", L"10 MB"});
}

}  // namespace
}  // namespace orvane::file
