#include "runtime/errors.h"

#include "runtime/bstr.h"

#include <climits>
#include <exception>
#include <new>
#include <string>

namespace orvane {

namespace {

constexpr wchar_t kSource[] = L"OrvaneLib";

// Taking the error object also clears it from the thread, so the `Error` must carry it until
// `publish` puts it back. GetErrorInfo answers S_FALSE, a success code, when there is none, hence
// the comparison with S_OK.
com_ptr<IErrorInfo> take_thread_error_info() noexcept {
    com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK) return {};
    return info;
}

com_ptr<IErrorInfo> make_error_info(REFIID iid, std::wstring_view description) noexcept {
    com_ptr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) return {};
    create->SetGUID(iid);
    create->SetSource(const_cast<LPOLESTR>(kSource));
    // A string_view need not end in a null, so the text is copied into a string that lasts for
    // this call.
    create->SetDescription(const_cast<LPOLESTR>(std::wstring(description).c_str()));
    return create.try_as<IErrorInfo>();
}

// A standard exception's text, which the standard library writes in UTF-8 or the system's code page.
std::wstring text_of(const std::exception& failure) noexcept {
    try {
        const std::string_view what = failure.what();
        for (UINT code_page : {UINT(CP_UTF8), UINT(CP_ACP)}) {
            const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
            const int length = MultiByteToWideChar(code_page, flags, what.data(), int(what.size()), nullptr, 0);
            if (length <= 0) continue;
            std::wstring wide(length, L'\0');
            MultiByteToWideChar(code_page, flags, what.data(), int(what.size()), wide.data(), length);
            return wide;
        }
    } catch (...) {
    }
    return {};
}

}  // namespace

std::wstring_view description_of(ErrorNumber number) noexcept {
    switch (number) {
        case ErrorNumber::InvalidProcedureCall: return L"Invalid procedure call or argument";
        case ErrorNumber::Overflow: return L"Overflow";
        case ErrorNumber::SubscriptOutOfRange: return L"Subscript out of range";
        case ErrorNumber::TypeMismatch: return L"Type mismatch";
        case ErrorNumber::ObjectNotSet: return L"Object variable or With block variable not set";
        case ErrorNumber::DuplicateKey:
            return L"This key is already associated with an element of this collection";
    }
    // Reached for numbers outside the enumeration, because `publish` casts whatever low word a
    // status carries.
    return L"Application-defined or object-defined error";
}

Error Error::numbered(ErrorNumber number) noexcept { return Error(hresult_of(number), nullptr); }

Error Error::from_failure(HRESULT hr) noexcept { return Error(hr, take_thread_error_info()); }

Error Error::described(HRESULT hr, std::wstring_view description) {
    return Error(hr, nullptr, std::wstring(description));
}

HRESULT Error::publish(REFIID iid) const noexcept {
    com_ptr<IErrorInfo> info = m_oInfo;
    if (!info && !m_sDescription.empty()) {
        info = make_error_info(iid, m_sDescription);
    } else if (!info && HRESULT_FACILITY(m_hr) == FACILITY_CONTROL) {
        info = make_error_info(iid, description_of(static_cast<ErrorNumber>(HRESULT_CODE(m_hr))));
    }
    // With no error object of its own, clear the thread's so that no stale text is reported.
    SetErrorInfo(0, info.get());
    return m_hr;
}

[[noreturn]] void raise(ErrorNumber number) { throw Error::numbered(number); }

void raise_null_result() { throw Error::described(E_POINTER, L"The pointer for the result refers to nothing"); }

HRESULT to_hresult(REFIID iid) noexcept {
    try {
        throw;
    } catch (const Error& error) {
        return error.publish(iid);
    } catch (const std::bad_alloc&) {
        SetErrorInfo(0, nullptr);
        return E_OUTOFMEMORY;
    } catch (const std::exception& failure) {
        try {
            return Error::described(E_UNEXPECTED, text_of(failure)).publish(iid);
        } catch (...) {
            SetErrorInfo(0, nullptr);
            return E_UNEXPECTED;
        }
    } catch (...) {
        SetErrorInfo(0, nullptr);
        return E_UNEXPECTED;
    }
}

long checked_add(long a, long b) {
    // The sum is formed in 64 bits, where it cannot wrap: 2147483647 + 1 gives 2147483648, which
    // exceeds LONG_MAX and raises Overflow.
    long long sum = static_cast<long long>(a) + b;
    if (sum > LONG_MAX || sum < LONG_MIN) raise(ErrorNumber::Overflow);
    return static_cast<long>(sum);
}

}  // namespace orvane
