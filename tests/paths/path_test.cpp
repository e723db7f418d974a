// SubPropGroup: the whole string tried as one selection, then a walk over the path's segments
// that creates what is missing. Each case starts from the same document and checks the result,
// the error and what the document holds afterwards.

#include "tests/editing/fixture.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// The root has a property, two groups and, last, its own text. The groups a and b are nested, so a
// path can go two levels deep.
constexpr const wchar_t* kDocument = L"<r x='1'><a><b>bv</b>av</a><c y='2'>cv</c>rv</r>";
// The same document as it is saved, with double quotes. A change to one constant has to be made in
// the other and in the expected texts of the tables below.
constexpr const wchar_t* kSaved = L"<r x=\"1\"><a><b>bv</b>av</a><c y=\"2\">cv</c>rv</r>";

// The outcome is kept beside the group because a call can succeed and still find nothing.
struct Found {
    Outcome outcome;
    com_ptr<_CPropertyGroup> group;
};

// Goes through the interface's own slot, so create arrives as the raw VARIANT_BOOL, whatever its
// value. The temporary Bstr lives until the call has returned.
Found sub_group(const com_ptr<CPropertyGroup>& group, const wchar_t* path, VARIANT_BOOL create) {
    Found found{};
    found.outcome =
        through_interface([&] { return slots(group)->get_SubPropGroup(Bstr(path).get(), create, found.group.put()); });
    return found;
}

std::wstring value_of(const com_ptr<_CPropertyGroup>& group) {
    Bstr value;
    EXPECT_EQ(group->get_Value(value.put()), S_OK);
    return std::wstring(value.view());
}

// A lookup of `path` from the root of `xml` that finds the group `name` with `value` and leaves the
// document as it was.
void expect_found(const wchar_t* xml, const wchar_t* path, const wchar_t* name, const wchar_t* value,
                  VARIANT_BOOL create) {
    SCOPED_TRACE(narrow(path) + (create ? " creating" : " not creating"));
    Loaded doc = load(xml);
    // Taken from the loaded document and not from a constant, so the helper works for any xml.
    const std::wstring before = saved(doc);
    Found found = sub_group(doc.root, path, create);
    expect_outcome(found.outcome, succeeded());
    // Ends only this helper, before the null group would be used below; the caller goes on with
    // its next case.
    ASSERT_TRUE(found.group);
    EXPECT_EQ(name_of(found.group.get()), name);
    EXPECT_EQ(value_of(found.group), value);
    EXPECT_EQ(saved(doc), before);
}

TEST(SubPropGroup, AnyPatternFindsAnExistingGroupAndCreatesNothing) {
    // Each string is a full selection from the root r: the dot is r itself, the star takes the
    // first of its groups, and a/b/.. goes down and back up to a.
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"a/b", L"b", L"bv"}, {L"a", L"a", L"av"},        {L".", L"r", L"rv"},
        {L"*", L"a", L"av"},   {L"//b", L"b", L"bv"},      {L"c[@y='2']", L"c", L"cv"},
        {L"/r", L"r", L"rv"},  {L"a/b/..", L"a", L"av"},
    };
    for (const auto& c : cases) {
        // The flag must make no difference when the group exists.
        for (VARIANT_BOOL create : {VARIANT_TRUE, VARIANT_FALSE}) {
            expect_found(kDocument, c.path, c.name, c.value, create);
        }
    }
    // expect_found compares a document only with itself, so this line is what ties kSaved to the
    // saved form of kDocument.
    EXPECT_EQ(saved(load(kDocument)), kSaved);
}

TEST(SubPropGroup, NothingOrANodeThatIsNoElementGivesNoGroup) {
    // The creating rows select a node that exists but is no element, and nothing is made in its
    // place. The others find nothing with creation off, where even an empty or invalid path is no
    // error; with creation on, the next test expects errors for such paths.
    const struct {
        const char* what;
        const wchar_t* path;
        VARIANT_BOOL create;
    } cases[] = {
        {"existing attribute", L"c/@y", VARIANT_TRUE},
        {"existing attribute of the group", L"@x", VARIANT_TRUE},
        {"text", L"a/b/text()", VARIANT_TRUE},
        {"the document", L"..", VARIANT_TRUE},
        {"missing group, not creating", L"n", VARIANT_FALSE},
        {"missing path, not creating", L"a/n/m", VARIANT_FALSE},
        {"empty path, not creating", L"", VARIANT_FALSE},
        {"doubled separator, not creating", L"a//n", VARIANT_FALSE},
        {"invalid pattern, not creating", L"a[", VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(kDocument);
        Found found = sub_group(doc.root, c.path, c.create);
        // Success with a null group is the answer here, not an error.
        expect_outcome(found.outcome, succeeded());
        EXPECT_FALSE(found.group);
        EXPECT_EQ(saved(doc), kSaved);
    }
}

TEST(SubPropGroup, CreatesTheMissingSegmentsAndKeepsThemOnFailure) {
    // For a/n/m the whole string selects nothing, so the walk finds a, then creates n and m. A new
    // group goes after its sibling groups but before the text. Segments made before a failure
    // stay: n/ creates n and then fails on the empty segment. A step up works during the walk too:
    // n/../m makes n, returns to r and makes m.
    const struct {
        const char* what;
        const wchar_t* path;
        Outcome expected;
        const wchar_t* result;  // the group's name, when it succeeds
        // The whole document afterwards, for failed calls as well, which shows how far the walk
        // came.
        const wchar_t* after;
    } cases[] = {
        {"missing tail", L"a/n/m", succeeded(), L"m",
         L"<r x=\"1\"><a><b>bv</b><n><m></m></n>av</a><c y=\"2\">cv</c>rv</r>"},
        {"one new group", L"n", succeeded(), L"n", L"<r x=\"1\"><a><b>bv</b>av</a><c y=\"2\">cv</c><n></n>rv</r>"},
        {"group of digits is a name, not a position", L"a/0", bad_name(L"element", L"0"), nullptr, kSaved},
        {"attribute step after an existing group", L"a/@z", numbered(ErrorNumber::SubscriptOutOfRange), nullptr,
         kSaved},
        {"attribute step after a new group", L"n/@z", numbered(ErrorNumber::SubscriptOutOfRange), nullptr,
         L"<r x=\"1\"><a><b>bv</b>av</a><c y=\"2\">cv</c><n></n>rv</r>"},
        {"attribute step first", L"@z/n", numbered(ErrorNumber::SubscriptOutOfRange), nullptr, kSaved},
        {"leading separator", L"/n", numbered(ErrorNumber::InvalidProcedureCall), nullptr, kSaved},
        {"trailing separator", L"n/", numbered(ErrorNumber::InvalidProcedureCall), nullptr,
         L"<r x=\"1\"><a><b>bv</b>av</a><c y=\"2\">cv</c><n></n>rv</r>"},
        {"doubled separator", L"n//m", numbered(ErrorNumber::InvalidProcedureCall), nullptr,
         L"<r x=\"1\"><a><b>bv</b>av</a><c y=\"2\">cv</c><n></n>rv</r>"},
        {"empty path", L"", numbered(ErrorNumber::InvalidProcedureCall), nullptr, kSaved},
        {"segment that is no name", L"a/n/x y", bad_name(L"element", L"x y"), nullptr,
         L"<r x=\"1\"><a><b>bv</b><n></n>av</a><c y=\"2\">cv</c>rv</r>"},
        {"segment that is an invalid pattern", L"n[", bad_name(L"element", L"n["), nullptr, kSaved},
        {"segment that selects text", L"c/text()/n", numbered(ErrorNumber::DuplicateKey), nullptr, kSaved},
        {"step up from a new group to a new one", L"n/../m", succeeded(), L"m",
         L"<r x=\"1\"><a><b>bv</b>av</a><c y=\"2\">cv</c><n></n><m></m>rv</r>"},
        {"step up from a new group to an existing one", L"n/../a/m", succeeded(), L"m",
         L"<r x=\"1\"><a><b>bv</b><m></m>av</a><c y=\"2\">cv</c><n></n>rv</r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded doc = load(kDocument);
        Found found = sub_group(doc.root, c.path, VARIANT_TRUE);
        expect_outcome(found.outcome, c.expected);
        // A null result marks the rows that fail, and those must hand out no group.
        if (c.result) {
            ASSERT_TRUE(found.group);
            EXPECT_EQ(name_of(found.group.get()), c.result);
            // The successful rows all end in a group that was just created, so its value is empty.
            EXPECT_EQ(value_of(found.group), L"");
        } else {
            EXPECT_FALSE(found.group);
        }
        EXPECT_EQ(saved(doc), c.after);
    }
}

TEST(SubPropGroup, ASecondCallFindsWhatTheFirstCreated) {
    Loaded doc = load(kDocument);
    Found first = sub_group(doc.root, L"a/n/m", VARIANT_TRUE);
    ASSERT_TRUE(first.group);
    // Marks the created group. If the second call made another m instead of finding this one, its
    // value would be empty.
    ASSERT_EQ(first.group->put_Value(Bstr(L"mv").get()), S_OK);
    const std::wstring after = saved(doc);
    for (VARIANT_BOOL create : {VARIANT_TRUE, VARIANT_FALSE}) {
        Found again = sub_group(doc.root, L"a/n/m", create);
        ASSERT_TRUE(again.group);
        EXPECT_EQ(value_of(again.group), L"mv");
        EXPECT_EQ(saved(doc), after);
    }
    EXPECT_EQ(reloaded(doc.registry), after);
}

TEST(SubPropGroup, AnyNonZeroCreateCountsAsTrue) {
    // VARIANT_TRUE is -1, so a comparison with it would take both values for false. 0x100 has a
    // zero low byte and would also be lost if the flag were cut to eight bits.
    for (VARIANT_BOOL create : {VARIANT_BOOL(1), VARIANT_BOOL(0x100)}) {
        Loaded doc = load(kDocument);
        Found found = sub_group(doc.root, L"n", create);
        ASSERT_TRUE(found.group) << "bCreate " << create;
        EXPECT_EQ(name_of(found.group.get()), L"n");
    }
}

TEST(SubPropGroup, WorksFromASubGroup) {
    Loaded doc = load(kDocument);
    com_ptr<CPropertyGroup> a = doc.root->SubPropGroup(Bstr(L"a").get(), false);
    // The path starts at a, not at the root, so b is found at once and only n is made, ahead of
    // the text bv.
    Found found = sub_group(a, L"b/n", VARIANT_TRUE);
    ASSERT_TRUE(found.group);
    EXPECT_EQ(saved(doc), L"<r x=\"1\"><a><b><n></n>bv</b>av</a><c y=\"2\">cv</c>rv</r>");
}

// Prefixed names are found as they are bound where the lookup starts (the prefix declared on
// the group or an ancestor); a second prefix of the same namespace finds the same groups.
TEST(SubPropGroup, FindsGroupsWithAPrefixedName) {
    // p is declared on the root, but q only on p:b, so a lookup that starts at the root does not
    // know q.
    constexpr const wchar_t* kPrefixed =
        L"<r xmlns:p='urn:p'><p:a><p:b xmlns:q='urn:q'><q:c>cv</q:c>bv</p:b>av</p:a>rv</r>";
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"p:a", L"p:a", L"av"},
        {L"p:a/p:b", L"p:b", L"bv"},
        {L"//p:b", L"p:b", L"bv"},
        {L"p:a/p:b/q:c", L"q:c", L"cv"},  // q is bound on p:b: the walk over the segments finds c
    };
    for (const auto& c : cases) {
        for (VARIANT_BOOL create : {VARIANT_TRUE, VARIANT_FALSE}) {
            // Only the walk reaches the group where q is bound, so a path with q from the root is
            // checked with creation on and skipped with it off.
            if (!create && std::wstring_view(c.path).find(L"q:") != std::wstring_view::npos) continue;
            expect_found(kPrefixed, c.path, c.name, c.value, create);
        }
    }
    // The sub-group collection finds one by name, and adding a second of that name is refused.
    Loaded doc = load(kPrefixed);
    const std::wstring before = saved(doc);
    com_ptr<CPropertyGroup> b = doc.root->SubPropGroup(Bstr(L"p:a/p:b").get(), false);
    ASSERT_TRUE(b);
    // Starting from p:b, where q is bound, the same group is found with creation off.
    com_ptr<CPropertyGroup> c = b->SubPropGroup(Bstr(L"q:c").get(), false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Value(), L"cv");
    com_ptr<CPropertyGroup> a = doc.root->PropertyGroups()->Item(Variant::of_string(L"p:a").get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Value(), L"av");
    // The name is compared with its prefix, so a second p:a counts as a duplicate, and the check
    // below shows that the refused call left nothing behind.
    expect_outcome(through_interface([&] {
                       com_ptr<_CPropertyGroup> added;
                       return slots(doc.root)->AddPropertyGroup(Bstr(L"p:a").get(), nullptr, added.put());
                   }),
                   numbered(ErrorNumber::DuplicateKey));
    EXPECT_EQ(saved(doc), before);
}

}  // namespace
}  // namespace orvane
