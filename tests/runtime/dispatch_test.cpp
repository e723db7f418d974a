// IDispatch of real objects, called as script clients call it: a method call reaching a property,
// omitted optional arguments, variables passed by reference, arguments of a property get going to
// its result's default member, and names that are not on the interface.
#include "tests/support/late_binding.h"
#include "tests/support/text.h"

#include "runtime/errors.h"
#include "runtime/module.h"
#include "store/registry.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {

using namespace orvane::testing;
namespace {

using client::invoke;

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kMethod = DISPATCH_METHOD;

// The call carries the property-get flag alone. The text is returned by value, so it outlives the
// outcome that it came from.
std::wstring text_of(IDispatch* object, const wchar_t* member) { return invoke(object, member, kGet).text(); }

// A registry reached through late binding only, as a script sees it.
class LateBound : public ::testing::Test {
protected:
    // Passes the text by reference, as a script passes a variable, and expects both a successful
    // status and the answer True. A fatal assertion leaves this helper but not the test that
    // called it, so the test body goes on after a failed load.
    void Load(const wchar_t* xml) {
        Variant source = string_variant(xml);
        // The argument points at source, which therefore has to live until the call returns.
        Outcome loaded = invoke(registry(), L"LoadXML", kMethod, {reference_to(source)});
        ASSERT_TRUE(loaded.ok());
        ASSERT_EQ(loaded.result.type(), VT_BOOL);
        ASSERT_EQ(V_BOOL(&loaded.result.get()), VARIANT_TRUE);
    }
    // The pointer is borrowed: m_oRegistry holds the reference, and callers neither release it nor
    // keep it past the fixture.
    IDispatch* registry() { return static_cast<_COrvane*>(m_oRegistry.get()); }
    // Each call makes a new view, kept here for as long as the test runs.
    IDispatch* Keep(Outcome outcome) {
        // This check does not end the test, so after a failed call the pointer returned may be
        // null.
        EXPECT_TRUE(outcome.ok()) << std::hex << outcome.error();
        // The outcome is this function's own and ends with it. The result stored here is what
        // keeps the raw pointer below usable after the return.
        m_aKept.push_back(outcome.result);
        return outcome.object();
    }
    IDispatch* Root() { return Keep(invoke(registry(), L"Root", kGet)); }
    IDispatch* PropertiesOf(IDispatch* group) { return Keep(invoke(group, L"Properties", kGet)); }
    IDispatch* GroupsOf(IDispatch* group) { return Keep(invoke(group, L"PropertyGroups", kGet)); }
    // Looks a path up without creating it: the False in second place is the create flag. A path
    // that does not exist gives null, so tests use this to see whether an earlier call made a
    // group.
    IDispatch* Group(const wchar_t* path) {
        return Keep(invoke(Root(), L"SubPropGroup", kGet, {string_variant(path), bool_variant(false)}));
    }

private:
    // Declared ahead of m_aKept, so the kept results are destroyed first and the registry last.
    com_ptr<COrvane> m_oRegistry = make<COrvane>();
    std::vector<Variant> m_aKept;
};

// Each row is called with the method flag alone, without the property-get flag, and has to answer
// S_OK and the result type in its last column.
TEST_F(LateBound, AMethodCallReachesAPropertyGet) {
    // The text on the two sides of g differs, so the check of Value below can tell which part is
    // answered: w, the text after the group, and not v or vw.
    Load(L"<r a='1'>v<g/>w</r>");
    IDispatch* root = Root();
    IDispatch* properties = PropertiesOf(root);
    IDispatch* groups = GroupsOf(root);
    const struct {
        IDispatch* object;
        const wchar_t* member;
        std::vector<Variant> args;
        VARTYPE type;
    } cases[] = {
        {registry(), L"Root", {}, VT_DISPATCH},
        {root, L"Name", {}, VT_BSTR},
        {root, L"Value", {}, VT_BSTR},
        {root, L"Properties", {}, VT_DISPATCH},
        {root, L"PropertyGroups", {}, VT_DISPATCH},
        {root, L"SubPropGroup", {string_variant(L"g")}, VT_DISPATCH},
        {properties, L"Count", {}, VT_I4},
        {properties, L"Item", {long_variant(0)}, VT_DISPATCH},
        {groups, L"Count", {}, VT_I4},
        {groups, L"Item", {string_variant(L"g")}, VT_DISPATCH},
    };
    for (const auto& c : cases) {
        Outcome outcome = invoke(c.object, c.member, kMethod, c.args);
        EXPECT_EQ(outcome.status, S_OK) << narrow(c.member);
        EXPECT_EQ(outcome.result.type(), c.type) << narrow(c.member);
    }
    EXPECT_EQ(invoke(root, L"Value", kMethod).text(), L"w");
    // The enumerator is asked for by its number, as For Each does, and comes back as VT_UNKNOWN
    // and not as VT_DISPATCH.
    EXPECT_EQ(invoke(properties, DISPID_NEWENUM, kMethod).result.type(), VT_UNKNOWN);
}

// An omitted string has to act as an empty one in the three methods called here, which take an
// optional second string. Both forms of leaving it out go through the same checks.
TEST_F(LateBound, OmittedOptionalStringsArriveEmpty) {
    Load(L"<r/>");
    IDispatch* root = Root();
    // Left out at the end (fewer arguments) or in the middle (a placeholder), as scripts do.
    const struct {
        const char* form;
        // A plain function pointer is enough because the lambdas capture nothing. The name comes
        // in as a parameter because each round uses another one.
        std::vector<Variant> (*args)(const wchar_t* name);
    } forms[] = {
        {"fewer arguments", [](const wchar_t* name) { return std::vector<Variant>{string_variant(name)}; }},
        {"a placeholder",
         [](const wchar_t* name) { return std::vector<Variant>{string_variant(name), missing_argument()}; }},
    };
    int n = 0;
    for (const auto& form : forms) {
        // The names are n0 and n1. AddProperty refuses a name that exists already, so a second
        // round with the same name would fail for the wrong reason.
        const std::wstring name = L"n" + std::to_wstring(n++);
        Outcome property = invoke(root, L"AddProperty", kMethod, form.args(name.c_str()));
        ASSERT_TRUE(property.ok()) << form.form;
        EXPECT_EQ(text_of(property.object(), L"Value"), L"") << form.form;
        EXPECT_EQ(text_of(property.object(), L"Name"), name) << form.form;

        Outcome group = invoke(root, L"AddPropertyGroup", kMethod, form.args(name.c_str()));
        ASSERT_TRUE(group.ok()) << form.form;
        EXPECT_EQ(text_of(group.object(), L"Value"), L"") << form.form;

        // The property n0 was added above, so a read of it would not need the default. mn0 is not
        // there yet, and its text has to come from the omitted default.
        const std::wstring fresh = L"m" + name;
        Outcome read = invoke(root, L"getNamedProp", kMethod, form.args(fresh.c_str()));
        ASSERT_TRUE(read.ok()) << form.form;
        // An omitted default still yields a string, VT_BSTR with no characters, and not VT_EMPTY.
        EXPECT_EQ(read.result.type(), VT_BSTR) << form.form;
        EXPECT_EQ(read.text(), L"") << form.form;
        // The default was stored.
        IDispatch* properties = Keep(invoke(root, L"Properties", kGet));
        Outcome stored = invoke(properties, L"Item", kGet, {string_variant(fresh.c_str())});
        // Item answers an unknown name with a null object and a successful status, so it is the
        // pointer that shows whether the property was stored.
        ASSERT_NE(stored.object(), nullptr) << form.form;
        EXPECT_EQ(text_of(stored.object(), L"Value"), L"") << form.form;
    }
}

// The flag is left out, marked missing, given as True and given as False; the first three have to
// create the path and the last must not. The paths differ so that a group made by one row cannot
// answer for another.
TEST_F(LateBound, OmittedCreateFlagDefaultsToTrue) {
    Load(L"<r/>");
    IDispatch* root = Root();
    const struct {
        const wchar_t* path;
        std::vector<Variant> rest;
        bool creates;
    } cases[] = {
        {L"a/b", {}, true},
        {L"c/d", {missing_argument()}, true},
        {L"e/f", {bool_variant(true)}, true},
        {L"g/h", {bool_variant(false)}, false},
    };
    for (const auto& c : cases) {
        std::vector<Variant> args{string_variant(c.path)};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        Outcome found = invoke(root, L"SubPropGroup", kGet, args);
        ASSERT_TRUE(found.ok());
        // The call succeeds without a group too: g/h gives a VT_DISPATCH result whose pointer is
        // null.
        EXPECT_EQ(found.result.type(), VT_DISPATCH);
        EXPECT_EQ(found.object() != nullptr, c.creates);
        // A second lookup, with the flag explicitly False, shows whether the first one really left
        // the group in the document.
        EXPECT_EQ(Group(c.path) != nullptr, c.creates);
    }
}

// The forms in which a client hands over the string of Load, LoadXML and Save: a literal, a
// reference to a string, or a reference to a variant (a script variable). `variable` is the
// caller's variable, which the call must leave as it was.
enum class Passing { Literal, StringReference, VariantReference };

// Builds the argument for one form from the caller's variable. Both reference forms point into
// that variable, so it has to outlive the argument and stay where it is during the call.
Variant argument_for(Passing passing, Variant& variable) {
    Variant argument;
    switch (passing) {
        case Passing::Literal: return variable;
        case Passing::StringReference:
            V_VT(argument.raw()) = VT_BYREF | VT_BSTR;
            // Points at the string slot inside the variable, not at the characters, so a callee
            // could replace the string; the test below checks that this does not happen.
            V_BSTRREF(argument.raw()) = &V_BSTR(variable.raw());
            return argument;
        case Passing::VariantReference: return reference_to(variable);
    }
    // Reached only with a value outside the three enumerators, since each case above returns.
    return argument;
}

// The same round is run for each form: load from text, save to a file, load something else, load
// the file again. At the end of the round the variables are compared with their first contents.
TEST_F(LateBound, ByReferenceStringsAcceptVariablesAndLeaveThemUnchanged) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"orvane-dispatch-test.xml";
    const std::wstring xml = L"<saved a='1'>v</saved>";

    for (Passing passing : {Passing::Literal, Passing::StringReference, Passing::VariantReference}) {
        const int form = static_cast<int>(passing);
        // Made anew in each round, so a change made under one form cannot reach the next.
        Variant xml_variable = string_variant(xml.c_str());
        Variant file_variable = string_variant(file.c_str());

        Outcome loaded = invoke(registry(), L"LoadXML", kMethod, {argument_for(passing, xml_variable)});
        ASSERT_TRUE(loaded.ok()) << form;
        EXPECT_EQ(V_BOOL(&loaded.result.get()), VARIANT_TRUE) << form;
        EXPECT_EQ(text_of(Root(), L"Name"), L"saved") << form;

        // Without this, the reload could read the file of the round before although this round's
        // Save wrote nothing.
        DeleteFileW(file.c_str());
        EXPECT_TRUE(invoke(registry(), L"Save", kMethod, {argument_for(passing, file_variable)}).ok()) << form;
        // Replaces the document, so that the name found after the reload has to come from the file
        // and not from what was in memory.
        invoke(registry(), L"LoadXML", kMethod, {string_variant(L"<other/>")});
        Outcome reloaded = invoke(registry(), L"Load", kMethod, {argument_for(passing, file_variable)});
        ASSERT_TRUE(reloaded.ok()) << form;
        EXPECT_EQ(V_BOOL(&reloaded.result.get()), VARIANT_TRUE) << form;
        EXPECT_EQ(text_of(Root(), L"Name"), L"saved") << form;
        EXPECT_EQ(text_of(Root(), L"Value"), L"v") << form;

        // The types are asserted first because V_BSTR below is meaningful for VT_BSTR alone.
        ASSERT_EQ(xml_variable.type(), VT_BSTR) << form;
        ASSERT_EQ(file_variable.type(), VT_BSTR) << form;
        EXPECT_EQ(Bstr::view_of(V_BSTR(&xml_variable.get())), xml) << form;
        EXPECT_EQ(Bstr::view_of(V_BSTR(&file_variable.get())), file) << form;
    }
    DeleteFileW(file.c_str());
}

// A variable of another type is converted for the call, as a parenthesised argument would be.
TEST_F(LateBound, ByReferenceStringFromAVariableOfAnotherType) {
    // The number becomes the text 5, which is not an XML document. LoadXML reports that as a
    // successful call answering False, while the variable stays VT_I4 because the converted text
    // is not written back.
    Variant number = long_variant(5);
    Outcome loaded = invoke(registry(), L"LoadXML", kMethod, {reference_to(number)});
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(V_BOOL(&loaded.result.get()), VARIANT_FALSE);
    EXPECT_EQ(number.type(), VT_I4);
    // After the failed load there is still a root group to read, and it is named Root.
    EXPECT_EQ(text_of(Root(), L"Name"), L"Root");
}

// The group may come in a variable or by value. A null object gives the library's own error
// number, and an object of another kind a type mismatch.
TEST_F(LateBound, ByReferenceGroupAcceptsAVariableHoldingAGroup) {
    Load(L"<r a='1'><src b='2'>x</src></r>");
    IDispatch* root = Root();
    Variant source = Variant::of_object(Group(L"src"));
    // An object variant with a null pointer, like a script variable set to Nothing; its type tells
    // it from an empty or missing argument.
    Variant nothing = Variant::of_object(nullptr);
    Variant property = Variant::of_object(invoke(Keep(invoke(root, L"Properties", kGet)), L"Item", kGet,
                                                 {string_variant(L"a")}).object());
    const struct {
        const char* form;
        Variant argument;
        HRESULT error;
    } cases[] = {
        {"a reference to a variant holding a group", reference_to(source), S_OK},
        {"a group", source, S_OK},
        {"a reference to a variant holding nothing", reference_to(nothing), hresult_of(ErrorNumber::ObjectNotSet)},
        {"an object that is not a group", property, DISP_E_TYPEMISMATCH},
    };
    // src is the one group at the start. The count goes from 1 to 2 and 3 with the two accepted
    // rows and stays at 3 for the two refused ones.
    long expected_count = 1;
    for (const auto& c : cases) {
        Outcome outcome = invoke(root, L"AddPropertyGroupObj", kMethod, {c.argument});
        EXPECT_EQ(outcome.error(), c.error) << c.form;
        if (c.error == S_OK) ++expected_count;
        // The collection is fetched anew for each row, so the count does not rest on a view made
        // before the call.
        Outcome count = invoke(Keep(invoke(root, L"PropertyGroups", kGet)), L"Count", kGet);
        EXPECT_EQ(V_I4(&count.result.get()), expected_count) << c.form;
    }
    // Passing the variable by reference must not have changed the type of what it holds.
    EXPECT_EQ(source.type(), VT_DISPATCH);
}

// The member called takes no argument itself, so the argument goes on to the default member of the
// object it answers. For the registry this takes several steps: Root, then the group's Properties,
// then Item with b, which finds the property b.
TEST_F(LateBound, ArgumentsOfAPropertyGetGoToTheResultsDefaultMember) {
    Load(L"<r a='1' b='2'><g>gv</g></r>");
    IDispatch* root = Root();
    const struct {
        const char* what;
        IDispatch* object;
        // Calls go by number here, since DISPID_VALUE, which is 0, is how a client reaches a
        // default member without a name. 0x6803000B is the number that name lookup gives for
        // PropertyGroups.
        DISPID member;
        Variant argument;
        const wchar_t* name;  // of the property or group found
    } cases[] = {
        {"a group's default member by name", root, DISPID_VALUE, string_variant(L"b"), L"b"},
        {"a group's default member by position", root, DISPID_VALUE, long_variant(0), L"a"},
        {"PropertyGroups with an argument", root, 0x6803000B, string_variant(L"g"), L"g"},
        {"a registry's default member, through Root's", registry(), DISPID_VALUE, string_variant(L"b"), L"b"},
    };
    for (const auto& c : cases) {
        Outcome found = invoke(c.object, c.member, kGet, {c.argument});
        ASSERT_TRUE(found.ok()) << c.what << std::hex << " " << found.error();
        // A lookup that finds nothing succeeds as well, so the status alone would not show a hit.
        ASSERT_NE(found.object(), nullptr) << c.what;
        EXPECT_EQ(text_of(found.object(), L"Name"), c.name) << c.what;
        // The same as a method call, as JScript makes it.
        Outcome called = invoke(c.object, c.member, kMethod | kGet, {c.argument});
        ASSERT_NE(called.object(), nullptr) << c.what;
        EXPECT_EQ(text_of(called.object(), L"Name"), c.name) << c.what;
    }
    // A name that matches nothing is nothing, not an error.
    Outcome none = invoke(root, DISPID_VALUE, kGet, {string_variant(L"zz")});
    EXPECT_TRUE(none.ok());
    // Nothing is still an object result: the type is VT_DISPATCH and the pointer null, which a
    // script can test with Is Nothing.
    EXPECT_EQ(none.result.type(), VT_DISPATCH);
    EXPECT_EQ(none.object(), nullptr);
}

// Checks the numbers as well as the names, because a client may keep a number and call by it
// later. 0 marks the default member: Root of the registry, Properties of a group, Value of a
// property, Item of a collection. The spellings load and LOADXML show that case does not matter.
TEST_F(LateBound, NameLookupFindsThePublicMembersOnly) {
    Load(L"<r a='1'><g/></r>");
    IDispatch* root = Root();
    IDispatch* property = Keep(invoke(Keep(invoke(root, L"Properties", kGet)), L"Item", kGet, {long_variant(0)}));
    const struct {
        const char* what;
        IDispatch* object;
        std::vector<std::pair<const wchar_t*, DISPID>> members;
    } objects[] = {
        {"registry", registry(),
         {{L"Root", 0}, {L"load", 0x60030002}, {L"LOADXML", 0x60030003}, {L"Save", 0x60030004}}},
        {"group", root,
         {{L"Name", 0x6803000E}, {L"Value", 0x6803000D}, {L"AddProperty", 0x6003000F},
          {L"RemoveProperty", 0x60030010}, {L"AddPropertyGroup", 0x60030011}, {L"RemovePropertyGroup", 0x60030012},
          {L"Properties", 0}, {L"PropertyGroups", 0x6803000B}, {L"SubPropGroup", 0x6803000A},
          {L"AddPropertyGroupObj", 0x60030014}, {L"getNamedProp", 0x60030015}}},
        {"property", property, {{L"Name", 0x68030001}, {L"Value", 0}}},
        {"properties", Keep(invoke(root, L"Properties", kGet)),
         {{L"Count", 0x68030001}, {L"Item", 0}, {L"NewEnum", DISPID_NEWENUM}}},
        {"groups", Keep(invoke(root, L"PropertyGroups", kGet)),
         {{L"Count", 0x68030001}, {L"Item", 0}, {L"NewEnum", DISPID_NEWENUM}}},
    };
    // These are looked up on all five objects, whichever of them might have such a member.
    const wchar_t* internal[] = {L"AttachNode", L"Node", L"Attach", L"AttachAttribute", L"Attribute",
                                 L"AttachAttributeMap", L"AttributeMap", L"AttachElement", L"Element",
                                 L"CreateSubPropGroup", L"m_oNode", L"Class_Initialize"};
    for (const auto& o : objects) {
        ASSERT_NE(o.object, nullptr) << o.what;
        for (const auto& [name, id] : o.members) {
            // Starts as a failure where success is expected, and as success in the loop below
            // where failure is expected, so a status that the lookup left untouched would fail the
            // check.
            HRESULT status = E_FAIL;
            EXPECT_EQ(client::dispid_of(o.object, name, &status), id) << o.what;
            EXPECT_EQ(status, S_OK) << o.what;
        }
        for (const wchar_t* name : internal) {
            HRESULT status = S_OK;
            client::dispid_of(o.object, name, &status);
            EXPECT_EQ(status, DISP_E_UNKNOWNNAME) << o.what << " finds " << narrow(name);
        }
    }
}

// Names after the first are the member's parameters, answered by position; lookup ignores case.
TEST_F(LateBound, NameLookupAnswersParametersByPosition) {
    // No document is loaded first: the answers depend on the member and not on what the registry
    // holds.
    IDispatch* root = Root();
    constexpr DISPID kUnknown = DISPID_UNKNOWN;
    // One unknown name makes the status DISP_E_UNKNOWNNAME, yet the known names beside it keep
    // their numbers: AddProperty, strName, strNam gives 0x6003000F, 0 and unknown. When the member
    // itself is unknown, its parameters are unknown too. Nam and Names show that neither a shorter
    // nor a longer name matches Name.
    const struct {
        std::vector<const wchar_t*> names;
        HRESULT status;
        std::vector<DISPID> ids;
    } cases[] = {
        {{L"AddProperty", L"strName", L"strValue"}, S_OK, {0x6003000F, 0, 1}},
        {{L"addproperty", L"STRVALUE"}, S_OK, {0x6003000F, 1}},
        {{L"SubPropGroup", L"bCreate", L"strSub"}, S_OK, {0x6803000A, 1, 0}},
        {{L"getNamedProp", L"default", L"Name"}, S_OK, {0x60030015, 1, 0}},
        {{L"RemoveProperty", L"index"}, S_OK, {0x60030010, 0}},
        {{L"AddProperty", L"strName", L"strNam"}, DISP_E_UNKNOWNNAME, {0x6003000F, 0, kUnknown}},
        {{L"AddProperty", L"strValue", L"strValues", L"strName"}, DISP_E_UNKNOWNNAME, {0x6003000F, 1, kUnknown, 0}},
        {{L"Value", L"strName"}, DISP_E_UNKNOWNNAME, {0x6803000D, kUnknown}},
        {{L"Nope", L"strName"}, DISP_E_UNKNOWNNAME, {kUnknown, kUnknown}},
        {{L"Nam"}, DISP_E_UNKNOWNNAME, {kUnknown}},
        {{L"Names"}, DISP_E_UNKNOWNNAME, {kUnknown}},
        {{L""}, DISP_E_UNKNOWNNAME, {kUnknown}},
        {{L"nAmE"}, S_OK, {0x6803000E}},
    };
    for (const auto& c : cases) {
        const std::string what = narrow(c.names[0]);
        std::vector<LPOLESTR> names;
        for (const wchar_t* name : c.names) names.push_back(const_cast<LPOLESTR>(name));
        // 12345 is a number that no row expects, so an entry that the lookup did not write would
        // stand out in the comparison.
        std::vector<DISPID> ids(names.size(), 12345);
        EXPECT_EQ(root->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), LOCALE_USER_DEFAULT,
                                      ids.data()),
                  c.status)
            << what;
        // Compared for the failing rows too, because a caller may read the numbers that were
        // found.
        EXPECT_EQ(ids, c.ids) << what;
    }
}

// The platform's name lookup also knows the inherited IUnknown and IDispatch members; calling
// them by name must not reach them (a script calling Release would free the object under it).
TEST_F(LateBound, InheritedMembersCannotBeCalledByName) {
    IDispatch* root = Root();
    for (const wchar_t* name : {L"QueryInterface", L"AddRef", L"Release", L"GetTypeInfoCount", L"Invoke"}) {
        root->AddRef();
        // AddRef followed by Release leaves the count as it was and returns it, which is how it
        // can be read from outside.
        const ULONG before = root->Release();
        Outcome outcome = invoke(root, name, kMethod);
        // The name is found but the call is refused, hence member not found and not unknown name.
        EXPECT_EQ(outcome.status, DISP_E_MEMBERNOTFOUND) << narrow(name);
        root->AddRef();
        // An AddRef or Release that got through would show as a difference of one.
        EXPECT_EQ(root->Release(), before) << narrow(name);
    }
}

// Puts to a group by number with a variable passed by reference, and to a property through its
// default member with a plain string.
TEST_F(LateBound, PropertyPutReachesTheValue) {
    Load(L"<r a='1'><g/></r>");
    IDispatch* root = Root();
    Variant value = string_variant(L"new");
    EXPECT_TRUE(invoke(root, 0x6803000D, DISPATCH_PROPERTYPUT, {reference_to(value)}).ok());
    // Root is fetched again, so the new text is read through another view than the one that was
    // written to.
    EXPECT_EQ(text_of(Root(), L"Value"), L"new");
    // The argument passes through the group's default member Properties to Item, which gives the
    // property a.
    IDispatch* property = Keep(invoke(root, DISPID_VALUE, kGet, {string_variant(L"a")}));
    EXPECT_TRUE(invoke(property, DISPID_VALUE, DISPATCH_PROPERTYPUT, {string_variant(L"2")}).ok());
    EXPECT_EQ(invoke(Root(), L"getNamedProp", kMethod, {string_variant(L"a")}).text(), L"2");
}

// A call with more arguments than the member takes is refused and changes nothing.
TEST_F(LateBound, ExtraPositionalArgumentsAreABadParameterCount) {
    Load(L"<r a='1'><g/></r>");
    IDispatch* root = Root();
    IDispatch* properties = PropertiesOf(root);
    IDispatch* groups = GroupsOf(root);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"orvane-extra-arguments.xml";
    // The file must not exist beforehand, since its absence after the calls is the proof that the
    // refused Save wrote nothing.
    DeleteFileW(file.c_str());
    // One Save row passes 40 arguments where one is taken; the other rows pass one too many.
    const struct {
        IDispatch* object;
        const wchar_t* member;
        WORD flags;
        std::vector<Variant> args;
    } cases[] = {
        {registry(), L"Save", kMethod, {string_variant(file.c_str()), string_variant(L"x")}},
        {registry(), L"Save", kMethod, std::vector<Variant>(40, string_variant(file.c_str()))},
        {registry(), L"LoadXML", kMethod, {string_variant(L"<o/>"), long_variant(1)}},
        {registry(), L"Load", kMethod, {string_variant(file.c_str()), long_variant(1)}},
        {root, L"AddProperty", kMethod, {string_variant(L"n"), string_variant(L"v"), string_variant(L"w")}},
        {root, L"AddPropertyGroup", kMethod, {string_variant(L"n"), string_variant(L"v"), long_variant(0)}},
        {root, L"RemoveProperty", kMethod, {string_variant(L"a"), long_variant(0)}},
        {root, L"RemovePropertyGroup", kMethod, {string_variant(L"g"), long_variant(0)}},
        {root, L"getNamedProp", kMethod, {string_variant(L"n"), string_variant(L"d"), long_variant(0)}},
        {root, L"SubPropGroup", kGet, {string_variant(L"n"), bool_variant(true), long_variant(0)}},
        {root, L"AddPropertyGroupObj", kMethod, {Variant::of_object(Group(L"g")), long_variant(0)}},
        {properties, L"Item", kGet, {long_variant(0), long_variant(0)}},
        {groups, L"Item", kMethod, {long_variant(0), long_variant(0)}},
        {root, L"Value", DISPATCH_PROPERTYPUT, {string_variant(L"v"), string_variant(L"w")}},
    };
    for (const auto& c : cases) {
        const std::string what = narrow(c.member);
        Outcome outcome = invoke(c.object, c.member, c.flags, c.args);
        EXPECT_EQ(outcome.status, DISP_E_BADPARAMCOUNT) << what << " with " << c.args.size();
        // A refused call leaves the result empty, so the caller has nothing to release.
        EXPECT_EQ(outcome.result.type(), VT_EMPTY) << what;
    }
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    // The refused LoadXML would have made the root o, the refused put would have changed the empty
    // text, and the refused additions and removals would show in the counts of 1.
    EXPECT_EQ(text_of(Root(), L"Name"), L"r");
    EXPECT_EQ(text_of(Root(), L"Value"), L"");
    EXPECT_EQ(invoke(properties, L"Count", kGet).result.get().lVal, 1);
    EXPECT_EQ(invoke(groups, L"Count", kGet).result.get().lVal, 1);
}

// The same call answered by the platform's type-library dispatch over the object's own type
// information: what scripts are used to getting from an automation object.
HRESULT type_library_answer(IDispatch* object, DISPID id, WORD flags, DISPPARAMS& params) {
    // 0 is the index that IDispatch defines for the object's own type information.
    com_ptr<ITypeInfo> info;
    // E_UNEXPECTED is a status that no row of the test below expects, so type information that
    // cannot be had shows as a mismatch and not as an answer.
    if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()))) return E_UNEXPECTED;
    Variant result;
    EXCEPINFO exception = {};
    UINT arg_error = 0;
    // ITypeInfo::Invoke calls through the pointer as the interface it describes, so the pointer
    // passed has to be that interface of the object.
    HRESULT hr = info->Invoke(object, id, flags, &params, result.put(), &exception, &arg_error);
    // Whoever calls Invoke owns the strings of the exception record. SysFreeString accepts null,
    // which is what they are after a call that filled in none.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

// A call that leaves a required argument out, a property put with no value and arguments given to
// a property that takes none and answers no object get the numbers that type-library dispatch
// gives them (VBScript 450, 448 and 451), and change nothing.
TEST_F(LateBound, ArgumentsLeftOutOrTooManyAnswerAsTypeLibraryDispatchDoes) {
    Load(L"<r a='1'><g/></r>");
    IDispatch* root = Root();
    IDispatch* properties = PropertiesOf(root);
    IDispatch* groups = GroupsOf(root);
    IDispatch* property = Keep(invoke(properties, L"Item", kGet, {long_variant(0)}));
    const Variant put_value = string_variant(L"v");
    // Three kinds of fault are told apart: a required argument left out is DISP_E_BADPARAMCOUNT, a
    // put without a value is DISP_E_PARAMNOTFOUND, and an argument to a property that answers a
    // text or a number is DISP_E_NOTACOLLECTION, because there is no object whose default member
    // could take it.
    const struct {
        const char* what;
        IDispatch* object;
        const wchar_t* member;
        WORD flags;
        std::vector<Variant> args;
        HRESULT status;
    } cases[] = {
        {"AddProperty()", root, L"AddProperty", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"AddPropertyGroup()", root, L"AddPropertyGroup", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"RemoveProperty()", root, L"RemoveProperty", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"RemovePropertyGroup()", root, L"RemovePropertyGroup", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"AddPropertyGroupObj()", root, L"AddPropertyGroupObj", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"getNamedProp()", root, L"getNamedProp", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"SubPropGroup() read", root, L"SubPropGroup", kGet, {}, DISP_E_BADPARAMCOUNT},
        {"SubPropGroup() called", root, L"SubPropGroup", kMethod | kGet, {}, DISP_E_BADPARAMCOUNT},
        {"Properties.Item()", properties, L"Item", kMethod | kGet, {}, DISP_E_BADPARAMCOUNT},
        {"PropertyGroups.Item()", groups, L"Item", kGet, {}, DISP_E_BADPARAMCOUNT},
        {"LoadXML()", registry(), L"LoadXML", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"Load()", registry(), L"Load", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"Save()", registry(), L"Save", kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"a group's Value put with no value", root, L"Value", DISPATCH_PROPERTYPUT, {}, DISP_E_PARAMNOTFOUND},
        {"a property's Value put with no value", property, L"Value", DISPATCH_PROPERTYPUT, {}, DISP_E_PARAMNOTFOUND},
        {"Name(1)", root, L"Name", kMethod | kGet, {long_variant(1)}, DISP_E_NOTACOLLECTION},
        {"Value(1)", root, L"Value", kGet, {long_variant(1)}, DISP_E_NOTACOLLECTION},
        {"a property's Name(1)", property, L"Name", kMethod | kGet, {long_variant(1)}, DISP_E_NOTACOLLECTION},
        {"Count(1)", groups, L"Count", kMethod | kGet, {long_variant(1)}, DISP_E_NOTACOLLECTION},
    };
    for (const auto& c : cases) {
        // Automation stores arguments last first. The vector has to stay alive and unchanged in
        // size while params points into it.
        std::vector<VARIANTARG> reversed = client::last_first(c.args);
        // No named arguments are declared, not even DISPID_PROPERTYPUT for the puts, and with an
        // empty list that makes them puts with no value.
        DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        const DISPID id = client::dispid_of(c.object, c.member);
        // The platform's answer is held against the same expected status first, so a wrong number
        // in the table cannot pass just because the library gives it too.
        EXPECT_EQ(type_library_answer(c.object, id, c.flags, params), c.status) << c.what;
        Outcome outcome = client::invoke_with(c.object, id, c.flags, &params);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_EQ(outcome.result.type(), VT_EMPTY) << c.what;
    }
    // Both the platform's call and the library's ran on this document, and neither may have left a
    // trace.
    EXPECT_EQ(text_of(Root(), L"Name"), L"r");
    EXPECT_EQ(invoke(properties, L"Count", kGet).result.get().lVal, 1);
    EXPECT_EQ(invoke(groups, L"Count", kGet).result.get().lVal, 1);
    EXPECT_EQ(text_of(property, L"Value"), L"1");
}

// Parameter blocks and name arrays that point nowhere get a status, never a crash.
TEST_F(LateBound, MalformedCallsAreRefused) {
    IDispatch* root = Root();
    const DISPID add_property = client::dispid_of(root, L"AddProperty");
    VARIANTARG args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // One entry only: in the last block, which claims two named arguments, reading a second
    // identifier would run past this array.
    DISPID named[] = {0};
    // The fields are the arguments, the identifiers of the named ones, the number of arguments and
    // the number of named ones. Each block promises something that it does not hold.
    const struct {
        const char* what;
        DISPPARAMS params;
    } blocks[] = {
        {"arguments without their array", {nullptr, nullptr, 2, 0}},
        {"named arguments without their identifiers", {args, nullptr, 2, 1}},
        {"more named arguments than arguments", {args, named, 1, 2}},
    };
    // Taken by value because the call wants a pointer that is not const.
    for (auto block : blocks) {
        EXPECT_EQ(client::invoke_with(root, add_property, kMethod, &block.params).status, E_INVALIDARG) << block.what;
    }

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"AddProperty"), nullptr};
    DISPID ids[2] = {};
    // In turn: no name array, no place for the numbers, a null second name and a count of zero.
    EXPECT_EQ(root->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_USER_DEFAULT, ids), E_INVALIDARG);
    EXPECT_EQ(root->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, nullptr), E_INVALIDARG);
    EXPECT_EQ(root->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), E_INVALIDARG);
    EXPECT_EQ(root->GetIDsOfNames(IID_NULL, names, 0, LOCALE_USER_DEFAULT, ids), E_INVALIDARG);
}

// A reference argument whose pointer is null, of any type, in any parameter: a type mismatch
// that names the argument, before anything follows the pointer.
TEST_F(LateBound, NullReferencesAreTypeMismatches) {
    Load(L"<r a='1'><g/></r>");
    IDispatch* root = Root();
    IDispatch* properties = PropertiesOf(root);
    IDispatch* groups = GroupsOf(root);
    // The twelve members cover string, flag, index and group parameters, the property put and both
    // collections. With the 14 types and the two nested references below, each is called 16 times,
    // which makes 192 calls.
    const struct {
        IDispatch* object;
        const wchar_t* member;
        WORD flags;
        std::vector<Variant> before;  // arguments ahead of the null reference
    } members[] = {
        {registry(), L"Load", kMethod, {}},
        {registry(), L"LoadXML", kMethod, {}},
        {registry(), L"Save", kMethod, {}},
        {root, L"RemoveProperty", kMethod, {}},
        {root, L"RemovePropertyGroup", kMethod, {}},
        {root, L"AddPropertyGroupObj", kMethod, {}},
        {root, L"AddProperty", kMethod, {string_variant(L"n")}},
        {root, L"getNamedProp", kMethod, {}},
        {root, L"SubPropGroup", kGet, {string_variant(L"g")}},
        {root, L"Value", DISPATCH_PROPERTYPUT, {}},
        {properties, L"Item", kGet, {}},
        {groups, L"Item", kMethod, {}},
    };
    const VARTYPE types[] = {VT_BSTR, VT_VARIANT, VT_I4, VT_I2, VT_R8, VT_BOOL, VT_DISPATCH, VT_UNKNOWN,
                             VT_DATE, VT_CY, VT_DECIMAL, VT_ERROR, VT_UI1, VT_ARRAY | VT_VARIANT};
    // A script variable that itself holds a null reference, and one that holds a reference to
    // such a variable (a conversion of the argument reads through both).
    Variant dangling;
    V_VT(dangling.raw()) = VT_BYREF | VT_BSTR;
    V_BSTRREF(dangling.raw()) = nullptr;
    // Here the outer references are valid, and the null pointer is met only after following them.
    Variant to_dangling = reference_to(dangling);
    for (const auto& m : members) {
        const std::string what = narrow(m.member);
        std::vector<Variant> references;
        for (VARTYPE type : types) {
            Variant reference;
            V_VT(reference.raw()) = VT_BYREF | type;
            // V_BYREF is the untyped pointer of the union, so one assignment serves every type in
            // the list.
            V_BYREF(reference.raw()) = nullptr;
            references.push_back(reference);
        }
        references.push_back(reference_to(dangling));
        references.push_back(reference_to(to_dangling));
        for (const Variant& reference : references) {
            std::vector<Variant> args = m.before;
            // The null reference goes last in the call and so stands first in rgvarg, which is why
            // the argument at fault is number 0 in every row, also where a good argument comes
            // before it.
            args.push_back(reference);
            Outcome outcome = invoke(m.object, m.member, m.flags, args);
            EXPECT_EQ(outcome.status, DISP_E_TYPEMISMATCH) << what << " type " << reference.type();
            EXPECT_EQ(outcome.arg_error, 0u) << what;
            EXPECT_EQ(outcome.result.type(), VT_EMPTY) << what;
        }
    }
    // Load and LoadXML were among the refused calls, so the root has to be the one loaded at the
    // start.
    EXPECT_EQ(text_of(Root(), L"Name"), L"r");
}

// Named arguments as VB and VBA pass them: in any order, after positional ones, leaving out
// optional ones.
TEST_F(LateBound, NamedArgumentsReachTheirParameters) {
    Load(L"<r a='1'><g>gv</g></r>");
    IDispatch* root = Root();
    using Named = std::vector<std::pair<const wchar_t*, Variant>>;
    // The rows share one document, so each AddProperty row uses a name of its own: x, y, z and o.
    // The read of a finds the stored 1 and ignores the default d; the read of m finds nothing and
    // answers d.
    const struct {
        const char* what;
        const wchar_t* member;
        WORD flags;
        std::vector<Variant> positional;
        Named named;
        const wchar_t* name;   // of the property or group answered, or null for a text
        const wchar_t* value;  // its value, or the text answered
    } cases[] = {
        {"in order", L"AddProperty", kMethod, {},
         {{L"strName", string_variant(L"x")}, {L"strValue", string_variant(L"v")}}, L"x", L"v"},
        {"reversed", L"AddProperty", kMethod, {},
         {{L"strValue", string_variant(L"w")}, {L"strName", string_variant(L"y")}}, L"y", L"w"},
        {"after a positional one", L"AddProperty", kMethod, {string_variant(L"z")},
         {{L"STRVALUE", string_variant(L"u")}}, L"z", L"u"},
        {"an optional one left out", L"AddProperty", kMethod, {}, {{L"strName", string_variant(L"o")}}, L"o", L""},
        {"a group", L"AddPropertyGroup", kMethod, {},
         {{L"strValue", string_variant(L"nv")}, {L"strName", string_variant(L"n")}}, L"n", L"nv"},
        {"a read", L"getNamedProp", kMethod, {}, {{L"Default", string_variant(L"d")}, {L"Name", string_variant(L"a")}},
         nullptr, L"1"},
        {"a read with a default", L"getNamedProp", kMethod, {},
         {{L"Default", string_variant(L"d")}, {L"Name", string_variant(L"m")}}, nullptr, L"d"},
        {"a property get", L"SubPropGroup", kGet, {},
         {{L"bCreate", bool_variant(false)}, {L"strSub", string_variant(L"g")}}, L"g", L"gv"},
        {"the create flag left out", L"SubPropGroup", kGet, {}, {{L"strSub", string_variant(L"c/d")}}, L"d", L""},
    };
    for (const auto& c : cases) {
        Outcome outcome = client::invoke_named(root, c.member, c.flags, c.positional, c.named);
        ASSERT_TRUE(outcome.ok()) << c.what << std::hex << " " << outcome.error();
        // A null name marks the rows of getNamedProp, which answer a text and no object.
        if (c.name) {
            ASSERT_NE(outcome.object(), nullptr) << c.what;
            EXPECT_EQ(text_of(outcome.object(), L"Name"), c.name) << c.what;
            EXPECT_EQ(text_of(outcome.object(), L"Value"), c.value) << c.what;
        } else {
            EXPECT_EQ(outcome.text(), c.value) << c.what;
        }
    }
    // Read again without a default, m still gives d: the named default was stored, not just
    // answered.
    EXPECT_EQ(invoke(root, L"getNamedProp", kMethod, {string_variant(L"m")}).text(), L"d");
    // c/d exists because a create flag that is left out counts as True, with named arguments as
    // with positional ones.
    EXPECT_NE(Group(L"c/d"), nullptr);

    // A by-reference string and a variant, named.
    Variant xml = string_variant(L"<named b='2'/>");
    Outcome loaded = client::invoke_named(registry(), L"LoadXML", kMethod, {}, {{L"bstrXML", reference_to(xml)}});
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(V_BOOL(&loaded.result.get()), VARIANT_TRUE);
    // Root is fetched again because LoadXML replaced the document. The index parameter takes a
    // name here, and the removal of b, the one property, leaves the count at 0.
    EXPECT_TRUE(client::invoke_named(Root(), L"RemoveProperty", kMethod, {}, {{L"index", string_variant(L"b")}}).ok());
    EXPECT_EQ(invoke(PropertiesOf(Root()), L"Count", kGet).result.get().lVal, 0);
}

// Named arguments that match no parameter, or one that another argument already fills, are not
// found, and the call names the argument at fault; a required one left out or marked missing is a
// wrong number of arguments.
TEST_F(LateBound, NamedArgumentsThatMatchNoParameterAreRefused) {
    Load(L"<r/>");
    IDispatch* root = Root();
    // The parameters are given by number in the table, so bad ones reach the call itself; a lookup
    // by name would have stopped them earlier.
    const DISPID add_property = client::dispid_of(root, L"AddProperty");
    using Named = std::vector<std::pair<DISPID, Variant>>;
    // The index counts within rgvarg. With 0 for x and 2 for v the array is v, x, so the fault at
    // 0 is v, whose position does not exist. With position 0 given twice the array is y, x, and
    // the fault at 1 is x.
    const struct {
        const char* what;
        std::vector<Variant> positional;
        Named named;
        HRESULT status;
        UINT arg_error;  // in rgvarg, where the named ones come first, last-first
    } cases[] = {
        {"a position past the parameters", {}, {{0, string_variant(L"x")}, {2, string_variant(L"v")}},
         DISP_E_PARAMNOTFOUND, 0},
        {"a negative position", {}, {{-7, string_variant(L"x")}}, DISP_E_PARAMNOTFOUND, 0},
        {"the value of a property put", {}, {{DISPID_PROPERTYPUT, string_variant(L"x")}}, DISP_E_PARAMNOTFOUND, 0},
        {"one position twice", {}, {{0, string_variant(L"x")}, {0, string_variant(L"y")}}, DISP_E_PARAMNOTFOUND, 1},
        {"a position a positional argument fills", {string_variant(L"x")}, {{0, string_variant(L"y")}},
         DISP_E_PARAMNOTFOUND, 0},
        {"the required one left out", {}, {{1, string_variant(L"v")}}, DISP_E_BADPARAMCOUNT, ~0u},
        {"the required one marked missing", {missing_argument()}, {{1, string_variant(L"v")}}, DISP_E_BADPARAMCOUNT, 1},
    };
    for (const auto& c : cases) {
        Outcome outcome = client::invoke_named(root, add_property, kMethod, c.positional, c.named);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // A required argument that is simply absent has no place in the array, so that row expects
        // ~0u. One marked missing does have a place, 1, behind the named v.
        EXPECT_EQ(outcome.arg_error, c.arg_error) << c.what;
        EXPECT_EQ(outcome.result.type(), VT_EMPTY) << c.what;
    }
    // A call that got through in any row would have added a property and raised this count.
    EXPECT_EQ(invoke(PropertiesOf(root), L"Count", kGet).result.get().lVal, 0);
    // A parameter name that the member does not have is unknown to name lookup.
    Outcome unknown = client::invoke_named(root, L"AddProperty", kMethod, {}, {{L"strKey", string_variant(L"x")}});
    // strKey already fails in the lookup of names, so the status differs from that of a bad number
    // above.
    EXPECT_EQ(unknown.status, DISP_E_UNKNOWNNAME);
}

// By-value arguments are converted to the declared type as the automation runtime converts: a
// number to a string, a string to a flag, an object to its default value; one that does not
// convert is a type mismatch that names the argument.
TEST_F(LateBound, ByValueArgumentsAreConvertedToTheDeclaredType) {
    Load(L"<r a='av'><g/></r>");
    IDispatch* root = Root();
    // Serves twice: as an object that converts to its value av, and further down as an object that
    // is not a group.
    Variant property = Variant::of_object(Keep(invoke(PropertiesOf(root), L"Item", kGet, {string_variant(L"a")})));
    Variant number = long_variant(7);
    // In the two flag rows it matters that the call finds a group: the text True has to create s,
    // while 0 means False and works for g because that group exists already.
    const struct {
        const char* what;
        const wchar_t* member;
        WORD flags;
        std::vector<Variant> args;
        const wchar_t* value;  // of what the call answered
    } converted[] = {
        {"a number as a string", L"AddProperty", kMethod, {string_variant(L"n"), long_variant(5)}, L"5"},
        {"a variable holding a number", L"AddProperty", kMethod, {string_variant(L"m"), reference_to(number)}, L"7"},
        {"an object as its value", L"AddProperty", kMethod, {string_variant(L"o"), property}, L"av"},
        {"a string as a flag", L"SubPropGroup", kGet, {string_variant(L"s"), string_variant(L"True")}, L""},
        {"a number as a flag", L"SubPropGroup", kGet, {string_variant(L"g"), short_variant(0)}, L""},
    };
    for (const auto& c : converted) {
        Outcome outcome = invoke(root, c.member, c.flags, c.args);
        ASSERT_TRUE(outcome.ok()) << c.what << std::hex << " " << outcome.error();
        ASSERT_NE(outcome.object(), nullptr) << c.what;
        EXPECT_EQ(text_of(outcome.object(), L"Value"), c.value) << c.what;
    }
    EXPECT_NE(Group(L"s"), nullptr);

    // An object converts through its default member. That of a group is Properties, which answers
    // another object and no text, so a group does not convert to a string. It is the first of two
    // arguments and therefore number 1 in rgvarg; the rows with 0 have the fault in their last
    // argument.
    const struct {
        const char* what;
        const wchar_t* member;
        WORD flags;
        std::vector<Variant> args;
        UINT arg_error;
    } refused[] = {
        {"a text that is no flag", L"SubPropGroup", kGet, {string_variant(L"t"), string_variant(L"maybe")}, 0},
        {"an object without a value", L"AddProperty", kMethod, {Variant::of_object(root), string_variant(L"v")}, 1},
        {"a property where a group belongs", L"AddPropertyGroupObj", kMethod, {property}, 0},
    };
    for (const auto& c : refused) {
        Outcome outcome = invoke(root, c.member, c.flags, c.args);
        EXPECT_EQ(outcome.status, DISP_E_TYPEMISMATCH) << c.what;
        EXPECT_EQ(outcome.arg_error, c.arg_error) << c.what;
    }
    // The path t came with the bad flag, and the refused call must not have created it.
    EXPECT_EQ(Group(L"t"), nullptr);
}

// A caller that passes no place for the result (a statement call) still gets the call made, and
// what the member answered is released: once the client lets go, no object is left.
TEST(LateBoundWithoutResult, TheMemberRunsAndItsAnswerIsReleased) {
    {
        // Held in a local of this block and not in the LateBound fixture, which would keep its
        // registry and views until after the last check.
        com_ptr<COrvane> registry = make<COrvane>();
        IDispatch* object = static_cast<_COrvane*>(registry.get());
        ASSERT_EQ(client::invoke_as_statement(object, L"LoadXML", kMethod, {string_variant(L"<r a='1'/>")}), S_OK);
        Outcome root = invoke(object, L"Root", kGet);
        ASSERT_EQ(text_of(root.object(), L"Name"), L"r");
        // The rows answer both objects and strings, since either kind would be left over if a
        // result that nobody takes were not released.
        const struct {
            IDispatch* object;
            const wchar_t* member;
            WORD flags;
            std::vector<Variant> args;
        } calls[] = {
            {object, L"Root", kGet, {}},
            {root.object(), L"AddProperty", kMethod, {string_variant(L"n"), string_variant(L"v")}},
            {root.object(), L"AddPropertyGroup", kMethod, {string_variant(L"g")}},
            {root.object(), L"SubPropGroup", kGet, {string_variant(L"s/t")}},
            {root.object(), L"Properties", kGet, {}},
            {root.object(), L"getNamedProp", kMethod, {string_variant(L"d"), string_variant(L"dv")}},
            {root.object(), L"Name", kGet, {}},
        };
        for (const auto& c : calls) {
            EXPECT_EQ(client::invoke_as_statement(c.object, c.member, c.flags, c.args), S_OK) << narrow(c.member);
        }
        // The calls were made.
        Outcome fresh = invoke(object, L"Root", kGet);
        // n was added by a statement call, and d is a default that one stored. Without those calls
        // both reads would give an empty text.
        EXPECT_EQ(invoke(fresh.object(), L"getNamedProp", kMethod, {string_variant(L"n")}).text(), L"v");
        EXPECT_EQ(invoke(fresh.object(), L"getNamedProp", kMethod, {string_variant(L"d")}).text(), L"dv");
        // With the registry still held the module has to refuse to unload, which shows that the
        // check after the block is able to fail.
        EXPECT_EQ(module::can_unload_now(), S_FALSE);
    }
    // The block has released the registry and the outcomes, so an answer that a statement call
    // left unreleased would keep this at S_FALSE.
    EXPECT_EQ(module::can_unload_now(), S_OK);
}

}  // namespace
}  // namespace orvane
