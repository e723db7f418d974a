// IDispatch of real objects, called as script clients call it: a method call reaching a property,
// omitted optional arguments, variables passed by reference, arguments of a property get going to
// its result's default member, and names that are not on the interface.
#include "tests/support/late_binding.h"

#include "runtime/errors.h"
#include "store/registry.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {

using namespace orvane::testing;
namespace {

using client::invoke;
using client::Outcome;

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kMethod = DISPATCH_METHOD;

std::wstring text_of(IDispatch* object, const wchar_t* member) { return invoke(object, member, kGet).text(); }

// A registry reached through late binding only, as a script sees it.
class LateBound : public ::testing::Test {
protected:
    void Load(const wchar_t* xml) {
        Variant source = string_variant(xml);
        Outcome loaded = invoke(registry(), L"LoadXML", kMethod, {reference_to(source)});
        ASSERT_TRUE(loaded.ok());
        ASSERT_EQ(loaded.result.type(), VT_BOOL);
        ASSERT_EQ(V_BOOL(&loaded.result.get()), VARIANT_TRUE);
    }
    IDispatch* registry() { return static_cast<_COrvane*>(registry_.get()); }
    // Each call makes a new view, kept here for as long as the test runs.
    IDispatch* Keep(Outcome outcome) {
        EXPECT_TRUE(outcome.ok()) << std::hex << outcome.error();
        kept_.push_back(outcome.result);
        return outcome.object();
    }
    IDispatch* Root() { return Keep(invoke(registry(), L"Root", kGet)); }
    IDispatch* Group(const wchar_t* path) {
        return Keep(invoke(Root(), L"SubPropGroup", kGet, {string_variant(path), bool_variant(false)}));
    }

private:
    com_ptr<COrvane> registry_ = make<COrvane>();
    std::vector<Variant> kept_;
};

TEST_F(LateBound, AMethodCallReachesAPropertyGet) {
    Load(L"<r a='1'>v<g/>w</r>");
    IDispatch* root = Root();
    IDispatch* properties = Keep(invoke(root, L"Properties", kGet));
    IDispatch* groups = Keep(invoke(root, L"PropertyGroups", kGet));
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
        EXPECT_EQ(outcome.hr, S_OK) << std::string(c.member, c.member + wcslen(c.member));
        EXPECT_EQ(outcome.result.type(), c.type) << std::string(c.member, c.member + wcslen(c.member));
    }
    EXPECT_EQ(invoke(root, L"Value", kMethod).text(), L"w");
    EXPECT_EQ(invoke(properties, DISPID_NEWENUM, kMethod).result.type(), VT_UNKNOWN);
}

TEST_F(LateBound, OmittedOptionalStringsArriveEmpty) {
    Load(L"<r/>");
    IDispatch* root = Root();
    // Left out at the end (fewer arguments) or in the middle (a placeholder), as scripts do.
    const struct {
        const char* form;
        std::vector<Variant> (*args)(const wchar_t* name);
    } forms[] = {
        {"fewer arguments", [](const wchar_t* name) { return std::vector<Variant>{string_variant(name)}; }},
        {"a placeholder", [](const wchar_t* name) { return std::vector<Variant>{string_variant(name), missing_argument()}; }},
    };
    int n = 0;
    for (const auto& form : forms) {
        const std::wstring name = L"n" + std::to_wstring(n++);
        Outcome property = invoke(root, L"AddProperty", kMethod, form.args(name.c_str()));
        ASSERT_TRUE(property.ok()) << form.form;
        EXPECT_EQ(text_of(property.object(), L"Value"), L"") << form.form;
        EXPECT_EQ(text_of(property.object(), L"Name"), name) << form.form;

        Outcome group = invoke(root, L"AddPropertyGroup", kMethod, form.args(name.c_str()));
        ASSERT_TRUE(group.ok()) << form.form;
        EXPECT_EQ(text_of(group.object(), L"Value"), L"") << form.form;

        const std::wstring fresh = L"m" + name;
        Outcome read = invoke(root, L"getNamedProp", kMethod, form.args(fresh.c_str()));
        ASSERT_TRUE(read.ok()) << form.form;
        EXPECT_EQ(read.result.type(), VT_BSTR) << form.form;
        EXPECT_EQ(read.text(), L"") << form.form;
        // The default was stored.
        Outcome stored = invoke(Keep(invoke(root, L"Properties", kGet)), L"Item", kGet, {string_variant(fresh.c_str())});
        ASSERT_NE(stored.object(), nullptr) << form.form;
        EXPECT_EQ(text_of(stored.object(), L"Value"), L"") << form.form;
    }
}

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
        EXPECT_EQ(found.result.type(), VT_DISPATCH);
        EXPECT_EQ(found.object() != nullptr, c.creates);
        EXPECT_EQ(Group(c.path) != nullptr, c.creates);
    }
}

// The forms in which a client hands over the string of Load, LoadXML and Save: a literal, a
// reference to a string, or a reference to a variant (a script variable). `variable` is the
// caller's variable, which the call must leave as it was.
enum class Passing { Literal, StringReference, VariantReference };

Variant argument_for(Passing passing, Variant& variable) {
    Variant argument;
    switch (passing) {
        case Passing::Literal: return variable;
        case Passing::StringReference:
            V_VT(argument.raw()) = VT_BYREF | VT_BSTR;
            V_BSTRREF(argument.raw()) = &V_BSTR(variable.raw());
            return argument;
        case Passing::VariantReference: return reference_to(variable);
    }
    return argument;
}

TEST_F(LateBound, ByReferenceStringsAcceptVariablesAndLeaveThemUnchanged) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"orvane-dispatch-test.xml";
    const std::wstring xml = L"<saved a='1'>v</saved>";

    for (Passing passing : {Passing::Literal, Passing::StringReference, Passing::VariantReference}) {
        const int form = static_cast<int>(passing);
        Variant xml_variable = string_variant(xml.c_str());
        Variant file_variable = string_variant(file.c_str());

        Outcome loaded = invoke(registry(), L"LoadXML", kMethod, {argument_for(passing, xml_variable)});
        ASSERT_TRUE(loaded.ok()) << form;
        EXPECT_EQ(V_BOOL(&loaded.result.get()), VARIANT_TRUE) << form;
        EXPECT_EQ(text_of(Root(), L"Name"), L"saved") << form;

        DeleteFileW(file.c_str());
        EXPECT_TRUE(invoke(registry(), L"Save", kMethod, {argument_for(passing, file_variable)}).ok()) << form;
        invoke(registry(), L"LoadXML", kMethod, {string_variant(L"<other/>")});
        Outcome reloaded = invoke(registry(), L"Load", kMethod, {argument_for(passing, file_variable)});
        ASSERT_TRUE(reloaded.ok()) << form;
        EXPECT_EQ(V_BOOL(&reloaded.result.get()), VARIANT_TRUE) << form;
        EXPECT_EQ(text_of(Root(), L"Name"), L"saved") << form;
        EXPECT_EQ(text_of(Root(), L"Value"), L"v") << form;

        ASSERT_EQ(xml_variable.type(), VT_BSTR) << form;
        ASSERT_EQ(file_variable.type(), VT_BSTR) << form;
        EXPECT_EQ(Bstr::view_of(V_BSTR(&xml_variable.get())), xml) << form;
        EXPECT_EQ(Bstr::view_of(V_BSTR(&file_variable.get())), file) << form;
    }
    DeleteFileW(file.c_str());
}

// A variable of another type is converted for the call, as a parenthesised argument would be.
TEST_F(LateBound, ByReferenceStringFromAVariableOfAnotherType) {
    Variant number = long_variant(5);
    Outcome loaded = invoke(registry(), L"LoadXML", kMethod, {reference_to(number)});
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(V_BOOL(&loaded.result.get()), VARIANT_FALSE);
    EXPECT_EQ(number.type(), VT_I4);
    EXPECT_EQ(text_of(Root(), L"Name"), L"Root");
}

TEST_F(LateBound, ByReferenceGroupAcceptsAVariableHoldingAGroup) {
    Load(L"<r a='1'><src b='2'>x</src></r>");
    IDispatch* root = Root();
    Variant source = Variant::of_object(Group(L"src"));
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
    long expected_count = 1;
    for (const auto& c : cases) {
        Outcome outcome = invoke(root, L"AddPropertyGroupObj", kMethod, {c.argument});
        EXPECT_EQ(outcome.error(), c.error) << c.form;
        if (c.error == S_OK) ++expected_count;
        Outcome count = invoke(Keep(invoke(root, L"PropertyGroups", kGet)), L"Count", kGet);
        EXPECT_EQ(V_I4(&count.result.get()), expected_count) << c.form;
    }
    EXPECT_EQ(source.type(), VT_DISPATCH);
}

TEST_F(LateBound, ArgumentsOfAPropertyGetGoToTheResultsDefaultMember) {
    Load(L"<r a='1' b='2'><g>gv</g></r>");
    IDispatch* root = Root();
    const struct {
        const char* what;
        IDispatch* object;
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
    EXPECT_EQ(none.result.type(), VT_DISPATCH);
    EXPECT_EQ(none.object(), nullptr);
}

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
    const wchar_t* internal[] = {L"AttachNode", L"Node", L"Attach", L"AttachAttribute", L"Attribute",
                                 L"AttachAttributeMap", L"AttributeMap", L"AttachElement", L"Element",
                                 L"CreateSubPropGroup", L"m_oNode", L"Class_Initialize"};
    for (const auto& o : objects) {
        ASSERT_NE(o.object, nullptr) << o.what;
        for (const auto& [name, id] : o.members) {
            HRESULT status = E_FAIL;
            EXPECT_EQ(client::dispid_of(o.object, name, &status), id) << o.what;
            EXPECT_EQ(status, S_OK) << o.what;
        }
        for (const wchar_t* name : internal) {
            HRESULT status = S_OK;
            client::dispid_of(o.object, name, &status);
            EXPECT_EQ(status, DISP_E_UNKNOWNNAME) << o.what << " finds " << std::string(name, name + wcslen(name));
        }
    }
}

// The platform's name lookup also knows the inherited IUnknown and IDispatch members; calling
// them by name must not reach them (a script calling Release would free the object under it).
TEST_F(LateBound, InheritedMembersCannotBeCalledByName) {
    IDispatch* root = Root();
    for (const wchar_t* name : {L"QueryInterface", L"AddRef", L"Release", L"GetTypeInfoCount", L"Invoke"}) {
        root->AddRef();
        const ULONG before = root->Release();
        Outcome outcome = invoke(root, name, kMethod);
        EXPECT_EQ(outcome.hr, DISP_E_MEMBERNOTFOUND) << std::string(name, name + wcslen(name));
        root->AddRef();
        EXPECT_EQ(root->Release(), before) << std::string(name, name + wcslen(name));
    }
}

TEST_F(LateBound, PropertyPutReachesTheValue) {
    Load(L"<r a='1'><g/></r>");
    IDispatch* root = Root();
    Variant value = string_variant(L"new");
    EXPECT_TRUE(invoke(root, 0x6803000D, DISPATCH_PROPERTYPUT, {reference_to(value)}).ok());
    EXPECT_EQ(text_of(Root(), L"Value"), L"new");
    IDispatch* property = Keep(invoke(root, DISPID_VALUE, kGet, {string_variant(L"a")}));
    EXPECT_TRUE(invoke(property, DISPID_VALUE, DISPATCH_PROPERTYPUT, {string_variant(L"2")}).ok());
    EXPECT_EQ(invoke(Root(), L"getNamedProp", kMethod, {string_variant(L"a")}).text(), L"2");
}

}  // namespace
}  // namespace orvane
