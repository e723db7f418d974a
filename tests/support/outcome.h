#pragma once
// What a call answered, as a client sees it, and what a test expects it to answer: the one
// outcome type of the tests, the one reader of the thread's error object, and the one way to
// expect an error of the DOM's own.

#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/errors.h"
#include "runtime/variant.h"

#include <gtest/gtest.h>
#include <oaidl.h>

#include <string>
#include <utility>

namespace orvane::testing {

// The thread's error object, taken (and so cleared) as a client takes it after a failed call.
struct ThreadError {
    bool present = false;
    std::wstring description;
    GUID guid = GUID_NULL;
};

inline ThreadError take_thread_error() {
    ThreadError error;
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return error;
    error.present = true;
    Bstr description;
    info->GetDescription(description.put());
    error.description = description.view();
    info->GetGUID(&error.guid);
    return error;
}

// A call's status and the description of the error it raised (empty when it raised none). A
// late-bound call (IDispatch::Invoke) also brings its result; when its member raised an error,
// the status is DISP_E_EXCEPTION and scode is that error.
struct Outcome {
    HRESULT status = E_FAIL;
    std::wstring description;
    HRESULT scode = S_OK;
    Variant result;
    UINT arg_error = ~0u;  // the position in rgvarg that Invoke blamed, if it named one

    static Outcome of(HRESULT status, std::wstring description = {}) {
        Outcome outcome;
        outcome.status = status;
        outcome.description = std::move(description);
        return outcome;
    }

    bool ok() const { return SUCCEEDED(status); }
    // The status a client sees: the member's error when a late-bound call raised one.
    HRESULT error() const { return status == DISP_E_EXCEPTION ? scode : status; }
    IDispatch* object() const { return result.type() == VT_DISPATCH ? V_DISPATCH(&result.get()) : nullptr; }
    std::wstring text() const {
        return result.type() == VT_BSTR ? std::wstring(Bstr::view_of(V_BSTR(&result.get()))) : std::wstring();
    }
};

// A call through an interface slot: its status, and the description of the thread's error object
// when it failed. The error object of an earlier call is cleared first.
template <typename Call>
Outcome through_interface(Call&& call) {
    SetErrorInfo(0, nullptr);
    Outcome outcome = Outcome::of(call());
    if (FAILED(outcome.status)) outcome.description = take_thread_error().description;
    return outcome;
}

// The outcome a numbered error gives: its status and the standard text.
inline Outcome numbered(ErrorNumber number) {
    return Outcome::of(hresult_of(number), std::wstring(description_of(number)));
}

// The outcome of a name that the DOM adapter refuses, with the reason it gives when it gives one.
inline Outcome bad_name(const std::wstring& kind, const std::wstring& name, const std::wstring& reason = {}) {
    return Outcome::of(E_FAIL, L"\"" + name + L"\" is not a valid " + kind + L" name" +
                                   (reason.empty() ? L"" : L": " + reason));
}

inline Outcome succeeded() { return Outcome::of(S_OK); }

// An error of the DOM's own, which the library passes on as it is: a failure that is none of the
// library's numbered errors (those are in the control facility). Its status and text are the
// DOM's to choose.
inline bool is_dom_error(HRESULT hr) { return FAILED(hr) && HRESULT_FACILITY(hr) != FACILITY_CONTROL; }

inline void expect_dom_error(const Outcome& actual) {
    EXPECT_TRUE(is_dom_error(actual.error())) << "expected the DOM's own error, passed on; got 0x" << std::hex
                                              << actual.error();
}

// What a case expects: exactly an outcome (numbered(...), bad_name(...), succeeded()), or
// dom_error(), any error of the DOM's own.
class Expected {
public:
    Expected(Outcome exact) : m_oExact(std::move(exact)) {}
    static Expected any_dom_error() {
        Expected expected{Outcome::of(E_FAIL)};
        expected.m_bAnyDomError = true;
        return expected;
    }

    void check(const Outcome& actual) const {
        if (m_bAnyDomError) return expect_dom_error(actual);
        EXPECT_EQ(actual.error(), m_oExact.error());
        EXPECT_EQ(actual.description, m_oExact.description);
    }

private:
    Outcome m_oExact;
    bool m_bAnyDomError = false;
};

inline Expected dom_error() { return Expected::any_dom_error(); }

inline void expect_outcome(const Outcome& actual, const Expected& expected) { expected.check(actual); }

}  // namespace orvane::testing
