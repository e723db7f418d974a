#pragma once
// Numbered automation errors. Inside the library an error travels as a C++ exception (Error);
// at the interface edge it becomes an HRESULT plus the thread's IErrorInfo.

#include "runtime/com_ptr.h"

#include <oaidl.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace orvane {

// The numbers the library raises itself or that the runtime raises on its behalf.
enum class ErrorNumber : unsigned short {
    InvalidProcedureCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    ObjectNotSet = 91,
    DuplicateKey = 457,
};

// The standard description of a number, as the automation runtime words it.
std::wstring_view description_of(ErrorNumber number) noexcept;

// The status in which a numbered error reaches clients: a control-facility failure whose low
// word is the number, which script engines turn back into Err.Number.
constexpr HRESULT hresult_of(ErrorNumber number) noexcept {
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, static_cast<unsigned>(number));
}

class Error {
public:
    // An error raised by number alone: the runtime supplies the description.
    static Error numbered(ErrorNumber number) noexcept;

    // A failure reported by another component (the DOM): keeps its status and the error object
    // that the failing call left on the thread, so the caller sees that component's own text.
    static Error from_failure(HRESULT hr) noexcept;

    // A failure in the name of another component that gave no text of its own.
    static Error described(HRESULT hr, std::wstring_view description);

    // Sets the thread's error object for this error and answers the status to return from an
    // interface method of iid. The library's own errors, numbered or described, name iid in their
    // error object; another component's keeps the object it made.
    HRESULT publish(REFIID iid) const noexcept;

private:
    Error(HRESULT hr, com_ptr<IErrorInfo> info, std::wstring description = {}) noexcept
        : m_hr(hr), m_oInfo(std::move(info)), m_sDescription(std::move(description)) {}

    HRESULT m_hr;
    com_ptr<IErrorInfo> m_oInfo;
    std::wstring m_sDescription;  // of a described error
};

[[noreturn]] void raise(ErrorNumber number);

// An out parameter for a member's result that points nowhere: E_POINTER, with a text.
[[noreturn]] void raise_null_result();

// Turns a failed status of a platform call into an Error.
inline void check(HRESULT hr) {
    if (FAILED(hr)) throw Error::from_failure(hr);
}

// Runs one call and ignores every error it raises; the caller goes on with its next step.
template <typename Call>
void suppress(Call&& call) {
    try {
        call();
    } catch (const Error&) {
    }
}

// The one interface edge, for use inside a catch-all: the exception being handled as the status
// that a method of interface iid answers, with the thread's error object set for it. An Error
// answers its own status and text; running out of memory is E_OUTOFMEMORY without an error object
// (making one could fail the same way); another standard exception is E_UNEXPECTED with its
// what() as the text; anything else E_UNEXPECTED without an error object. No stale text is
// ever reported.
HRESULT to_hresult(REFIID iid) noexcept;

// Runs a member's body and turns what it throws into a status.
template <typename Body>
HRESULT guarded(REFIID iid, Body&& body) noexcept {
    // An error object left on the thread belongs to an earlier call: a failure of this call that
    // brings no error object of its own must not report that text.
    SetErrorInfo(0, nullptr);
    try {
        body();
        return S_OK;
    } catch (...) {
        return to_hresult(iid);
    }
}

// 32-bit signed addition that raises Overflow instead of wrapping.
long checked_add(long a, long b);

}  // namespace orvane
