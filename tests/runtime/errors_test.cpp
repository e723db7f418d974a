// Numbered errors reach callers as MAKE_HRESULT(1, FACILITY_CONTROL, n) with the runtime's
// standard description; errors of the DOM pass through with the DOM's own status and text.
#include "tests/support/late_binding.h"

#include "dom/dom.h"
#include "runtime/errors.h"
#include "store/property_group.h"
#include "store/registry.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <new>
#include <string>

namespace orvane {

using namespace orvane::testing;
namespace {

using client::invoke;

// Spells out the expected status from the SDK macros alone, so the tests do not lean on the
// library's own conversion: 13 gives 0x800A000D and 457 gives 0x800A01C9.
constexpr HRESULT control_error(unsigned number) { return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number); }

// The expected texts are compared exactly. Each number in the table of
// MembersRaiseThemToLateBoundClients needs a row here, because standard_description searches this
// list.
const struct {
    ErrorNumber number;
    const wchar_t* description;
} kStandardErrors[] = {
    {ErrorNumber::InvalidProcedureCall, L"Invalid procedure call or argument"},
    {ErrorNumber::Overflow, L"Overflow"},
    {ErrorNumber::SubscriptOutOfRange, L"Subscript out of range"},
    {ErrorNumber::TypeMismatch, L"Type mismatch"},
    {ErrorNumber::ObjectNotSet, L"Object variable or With block variable not set"},
    {ErrorNumber::DuplicateKey, L"This key is already associated with an element of this collection"},
};

// Falls back to "?", which matches no text in the table, so a number without a row fails the
// comparison instead of comparing with a null pointer.
const wchar_t* standard_description(unsigned number) {
    for (const auto& e : kStandardErrors) {
        if (static_cast<unsigned>(e.number) == number) return e.description;
    }
    return L"?";
}

TEST(NumberedErrors, ReachTheInterfaceEdgeAsControlStatusWithStandardText) {
    for (const auto& e : kStandardErrors) {
        const unsigned n = static_cast<unsigned>(e.number);
        // guarded turns the exception into the returned status and leaves the text on the thread.
        // The error object has to be read straight afterwards, before another COM call can replace
        // it.
        EXPECT_EQ(guarded(IID__CPropertyGroup, [&] { raise(e.number); }), control_error(n)) << n;
        ThreadError error = take_thread_error();
        EXPECT_TRUE(error.present) << n;
        EXPECT_EQ(error.description, e.description) << n;
        EXPECT_EQ(error.guid, IID__CPropertyGroup) << n;
    }
}

// Whatever a body throws, the edge answers a status, and an error object, naming the interface,
// wherever there is a text to give: a stale error object left on the thread is never reported.
TEST(InterfaceEdge, AnswersEveryKindOfExceptionTheSameWay) {
    // The status depends on the kind of exception, the error object on whether there is a text. An
    // empty what() therefore still gives E_UNEXPECTED but no object, and the bytes C3 A9 must
    // arrive as the single character U+00E9, which shows that what() is read as UTF-8.
    const struct {
        const char* what;
        std::function<void()> body;
        HRESULT status;
        const wchar_t* description;  // null: no error object
    } cases[] = {
        {"a numbered error", [] { raise(ErrorNumber::TypeMismatch); }, control_error(13), L"Type mismatch"},
        {"a described error", [] { throw Error::described(E_FAIL, L"said why"); }, E_FAIL, L"said why"},
        {"no memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, nullptr},
        {"a standard exception", [] { throw std::runtime_error("other"); }, E_UNEXPECTED, L"other"},
        {"a standard exception in UTF-8", [] { throw std::runtime_error("caf\xc3\xa9"); }, E_UNEXPECTED,
         L"caf\u00e9"},
        {"a standard exception without a text", [] { throw std::runtime_error(""); }, E_UNEXPECTED, nullptr},
        {"anything else", [] { throw 42; }, E_UNEXPECTED, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetErrorInfo(0, nullptr);
        // The stale object is published inside the body, after guarded has begun, so clearing the
        // thread's error on entry would not be enough to pass. Its IID_NULL and its text both
        // differ from what the rows expect.
        EXPECT_EQ(guarded(IID__CPropertyGroup, [&] {
                      // An error object of an earlier failure, which this one must not report.
                      Error::described(E_FAIL, L"stale").publish(IID_NULL);
                      c.body();
                  }),
                  c.status);
        ThreadError error = take_thread_error();
        EXPECT_EQ(error.present, c.description != nullptr);
        if (c.description) {
            EXPECT_EQ(error.description, c.description);
            EXPECT_EQ(error.guid, IID__CPropertyGroup) << "one rule: the error object names the interface";
        }
        // No row expects S_OK, so a body that returned without throwing would fail the comparison
        // below.
        HRESULT edge = S_OK;
        try {
            Error::described(E_FAIL, L"stale").publish(IID_NULL);
            c.body();
        } catch (...) {
            // to_hresult is given only the interface, so it has to work from the exception being
            // handled and must be called inside a catch block.
            edge = to_hresult(IID__CPropertyGroup);
        }
        EXPECT_EQ(edge, c.status) << "the edge for catch-alls outside guarded";
        EXPECT_EQ(take_thread_error().present, c.description != nullptr);
    }
}

// A long has 32 bits on Windows. LONG_MIN + LONG_MAX is -1 and must pass, while one step beyond
// either end must raise error 6.
TEST(NumberedErrors, CheckedAddRaisesOverflowOutsideThe32BitRange) {
    const struct {
        long a, b;
        bool overflows;
        long sum;
    } cases[] = {
        {1, 2, false, 3},
        {-5, 3, false, -2},
        {LONG_MAX, 0, false, LONG_MAX},
        {LONG_MIN, LONG_MAX, false, -1},
        {LONG_MAX, 1, true, 0},
        {LONG_MIN, -1, true, 0},
        {LONG_MAX, LONG_MAX, true, 0},
    };
    for (const auto& c : cases) {
        long sum = 0;
        HRESULT hr = guarded(IID_NULL, [&] { sum = checked_add(c.a, c.b); });
        EXPECT_EQ(hr, c.overflows ? control_error(6) : S_OK) << c.a << " + " << c.b;
        // On overflow checked_add throws before sum is assigned, so the 0 in those rows is only a
        // filler and is not compared.
        if (!c.overflows) {
            EXPECT_EQ(sum, c.sum) << c.a << " + " << c.b;
        }
    }
}

// A registry loaded with `xml`, reached only through late binding.
struct LoadedRegistry {
    // The registry member is created by its initializer before this body runs. A failed load is
    // recorded with EXPECT because the ASSERT macros return from the function, which a constructor
    // does not allow.
    explicit LoadedRegistry(const wchar_t* xml) {
        Bstr source(xml);
        EXPECT_TRUE(registry->LoadXML(source.get()));
        root = invoke(static_cast<_COrvane*>(registry.get()), L"Root", DISPATCH_PROPERTYGET).result;
    }
    // The pointer is borrowed: V_DISPATCH reads it from the variant without adding a reference, so
    // callers must not release it or use it after this struct is gone.
    IDispatch* Root() const { return V_DISPATCH(&root.get()); }

    // Declared before root, so it is destroyed after it: the variant lets go of the group while
    // the registry is still held.
    com_ptr<COrvane> registry = make<COrvane>();
    Variant root;
};

TEST(NumberedErrors, MembersRaiseThemToLateBoundClients) {
    // An empty name gives 5 for a group but 9 for a property, while a name already taken gives 457
    // for both.
    const struct {
        const char* what;
        const wchar_t* xml;
        std::function<Outcome(IDispatch* root)> call;
        unsigned number;
    } cases[] = {
        {"AddPropertyGroup with an empty name", L"<r/>",
         [](IDispatch* root) { return invoke(root, L"AddPropertyGroup", DISPATCH_METHOD, {string_variant(L"")}); }, 5},
        {"AddProperty with an empty name", L"<r/>",
         [](IDispatch* root) { return invoke(root, L"AddProperty", DISPATCH_METHOD, {string_variant(L"")}); }, 9},
        {"Properties.Item(Empty)", L"<r a='1'/>",
         [](IDispatch* root) {
             Outcome properties = invoke(root, L"Properties", DISPATCH_PROPERTYGET);
             return invoke(properties.object(), L"Item", DISPATCH_PROPERTYGET, {Variant()});
         },
         9},
        {"AddProperty of a name the group has", L"<r a=''/>",
         [](IDispatch* root) { return invoke(root, L"AddProperty", DISPATCH_METHOD, {string_variant(L"a")}); }, 457},
        {"AddPropertyGroup of a name the group has", L"<r><a/></r>",
         [](IDispatch* root) { return invoke(root, L"AddPropertyGroup", DISPATCH_METHOD, {string_variant(L"a")}); },
         457},
        {"PropertyGroups.Item of a comment", L"<r><!--c--><a/></r>",
         [](IDispatch* root) {
             // Index 0 reaches the comment, which stands before the element a. The item exists but
             // is no element, hence 13 and not the 9 of a bad subscript.
             Outcome groups = invoke(root, L"PropertyGroups", DISPATCH_PROPERTYGET);
             return invoke(groups.object(), L"Item", DISPATCH_PROPERTYGET, {long_variant(0)});
         },
         13},
        {"AddPropertyGroupObj of nothing", L"<r/>",
         [](IDispatch* root) {
             return invoke(root, L"AddPropertyGroupObj", DISPATCH_METHOD, {Variant::of_object(nullptr)});
         },
         91},
    };
    for (const auto& c : cases) {
        // Each row loads its own document, so nothing one call does can affect the next.
        LoadedRegistry document(c.xml);
        Outcome outcome = c.call(document.Root());
        // Through Invoke, the returned status says only that an exception was raised. The numbered
        // status travels in the exception information, as scode.
        EXPECT_EQ(outcome.status, DISP_E_EXCEPTION) << c.what;
        EXPECT_EQ(outcome.scode, control_error(c.number)) << c.what;
        EXPECT_EQ(outcome.description, standard_description(c.number)) << c.what;
    }
}

// A direct interface call has no exception information: the numbered status is the return value
// itself, and the text waits in the thread's error object.
TEST(NumberedErrors, EarlyBoundClientsGetTheStatusAndTheErrorObject) {
    LoadedRegistry document(L"<r a=''/>");
    com_ptr<_CPropertyGroup> root;
    ASSERT_EQ(document.Root()->QueryInterface(IID__CPropertyGroup, root.put_void()), S_OK);
    // By COM convention a client asks this interface whether the error object can be relied on for
    // a given IID before reading it.
    com_ptr<ISupportErrorInfo> support = root.try_as<ISupportErrorInfo>();
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID__CPropertyGroup), S_OK);

    com_ptr<_CProperty> property;
    Bstr name(L"a");
    // The existing property a has an empty value, so a duplicate is judged by the name being
    // present, not by its having a value.
    EXPECT_EQ(root->AddProperty(name.get(), nullptr, property.put()), control_error(457));
    EXPECT_FALSE(property);
    ThreadError error = take_thread_error();
    EXPECT_EQ(error.description, standard_description(457));
    EXPECT_EQ(error.guid, IID__CPropertyGroup);
}

// GetTempPathW ends its answer with a backslash, so the name is appended directly. Removing an
// empty directory of that name makes the later save meet a missing path.
std::wstring missing_directory_file() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring directory = std::wstring(temp) + L"orvane-no-such-directory";
    RemoveDirectoryW(directory.c_str());
    return directory + L"\\saved.xml";
}

// A node that is no element is no group: reached through late binding, the type mismatch carries
// the runtime's own text and no result.
TEST(DomErrors, ACommentReachedAsAGroupIsATypeMismatch) {
    com_ptr<COrvane> registry = make<COrvane>();
    EXPECT_TRUE(registry->LoadXML(Bstr(L"<!--first--><r><!--inner--></r>").get()));
    com_ptr<CPropertyGroup> root = registry->Root();
    // The pattern selects the comment inside r. Looking it up reports no error; only the removal
    // below raises the type mismatch.
    Outcome outcome = invoke(static_cast<_CPropertyGroup*>(root.get()), L"SubPropGroup", DISPATCH_PROPERTYGET,
                             {Variant::of_string(L"comment()")});
    EXPECT_EQ(outcome.error(), S_OK);
    outcome = invoke(static_cast<_CPropertyGroup*>(root.get()), L"RemovePropertyGroup", DISPATCH_METHOD,
                     {Variant::of_string(L"comment()")});
    EXPECT_EQ(outcome.error(), hresult_of(ErrorNumber::TypeMismatch));
    EXPECT_EQ(outcome.description, L"Type mismatch");
    EXPECT_EQ(outcome.result.type(), VT_EMPTY);
}

// The description of an error is the failing call's own: never a text left on the thread by an
// earlier failure that the client did not ask about.
TEST(DomErrors, NoStaleTextFromAnEarlierError) {
    Bstr path(missing_directory_file());
    com_ptr<COrvane> registry = make<COrvane>();
    com_ptr<_CPropertyGroup> root;
    ASSERT_EQ(static_cast<_COrvane*>(registry.get())->get_Root(root.put()), S_OK);
    com_ptr<_CProperty> property;
    // A null name is refused with 9, like the empty name above, and leaves an error object that
    // Save must not pass on as its own.
    EXPECT_EQ(root->AddProperty(nullptr, nullptr, property.put()), control_error(9));  // left unread

    // Save takes the address of a BSTR, so it gets a copy of the pointer; path still owns the
    // string.
    BSTR raw = path.get();
    EXPECT_EQ(static_cast<_COrvane*>(registry.get())->Save(&raw), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    ThreadError error = take_thread_error();
    EXPECT_TRUE(error.present);
    // rfind from position 0 can match only at the start, so this checks a prefix. The earlier
    // "Subscript out of range" would give npos and fail.
    EXPECT_EQ(error.description.rfind(L"Cannot save \"", 0), 0u);
}

}  // namespace
}  // namespace orvane
