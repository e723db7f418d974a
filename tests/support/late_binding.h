#pragma once
// Late binding as script clients do it: names through GetIDsOfNames, calls through
// IDispatch::Invoke with the arguments given left to right, and the error the call reports
// (status, and the EXCEPINFO's code and description) kept in its Outcome for the test to check.

#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/variant.h"
#include "tests/support/outcome.h"
#include "tests/support/variants.h"

#include <oaidl.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace orvane::client {

using namespace orvane::testing;

inline DISPID dispid_of(IDispatch* object, const wchar_t* name, HRESULT* status = nullptr) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (status) *status = hr;
    return id;
}

// One call with the parameter block exactly as given.
inline Outcome invoke_with(IDispatch* object, DISPID id, WORD flags, DISPPARAMS* params) {
    EXCEPINFO exception = {};
    Outcome outcome;
    outcome.status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, outcome.result.put(),
                                    &exception, &outcome.arg_error);
    if (outcome.status == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        outcome.scode = exception.scode ? exception.scode : static_cast<HRESULT>(exception.wCode);
        outcome.description = Bstr::view_of(exception.bstrDescription);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return outcome;
}

// Arguments are given left to right; Invoke takes them last-first.
inline std::vector<VARIANTARG> last_first(const std::vector<Variant>& args) {
    std::vector<VARIANTARG> reversed;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) reversed.push_back(arg->get());
    return reversed;
}

// A call made as a statement: no place for a result, no exception information.
inline HRESULT invoke_as_statement(IDispatch* object, const wchar_t* name, WORD flags,
                                   const std::vector<Variant>& args) {
    std::vector<VARIANTARG> reversed = last_first(args);
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(dispid_of(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params, nullptr, nullptr,
                          nullptr);
}

inline Outcome invoke(IDispatch* object, DISPID id, WORD flags, std::vector<Variant> args = {}) {
    std::vector<VARIANTARG> reversed = last_first(args);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    return invoke_with(object, id, flags, &params);
}

// A call as VB and VBA make it with named arguments: positional ones left to right, then the
// named ones by parameter position; Invoke takes the named ones first, last-first.
inline Outcome invoke_named(IDispatch* object, DISPID id, WORD flags, std::vector<Variant> positional,
                            std::vector<std::pair<DISPID, Variant>> named) {
    std::vector<VARIANTARG> args;
    std::vector<DISPID> positions;
    for (auto arg = named.rbegin(); arg != named.rend(); ++arg) {
        args.push_back(arg->second.get());
        positions.push_back(arg->first);
    }
    for (auto arg = positional.rbegin(); arg != positional.rend(); ++arg) args.push_back(arg->get());
    DISPPARAMS params = {args.data(), positions.data(), static_cast<UINT>(args.size()),
                         static_cast<UINT>(positions.size())};
    return invoke_with(object, id, flags, &params);
}

// The same with the member and its parameters named, resolved through GetIDsOfNames.
inline Outcome invoke_named(IDispatch* object, const wchar_t* member, WORD flags, std::vector<Variant> positional,
                            std::vector<std::pair<const wchar_t*, Variant>> named) {
    std::vector<LPOLESTR> names{const_cast<LPOLESTR>(member)};
    for (const auto& arg : named) names.push_back(const_cast<LPOLESTR>(arg.first));
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    HRESULT status = object->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()),
                                           LOCALE_USER_DEFAULT, ids.data());
    if (FAILED(status)) return Outcome::of(status);
    std::vector<std::pair<DISPID, Variant>> by_position;
    for (size_t i = 0; i < named.size(); ++i) by_position.emplace_back(ids[i + 1], named[i].second);
    return invoke_named(object, ids[0], flags, std::move(positional), std::move(by_position));
}

inline Outcome invoke(IDispatch* object, const std::wstring& name, WORD flags, std::vector<Variant> args = {}) {
    HRESULT status = S_OK;
    DISPID id = dispid_of(object, name.c_str(), &status);
    if (FAILED(status)) {
        Outcome outcome;
        outcome.status = status;
        return outcome;
    }
    return invoke(object, id, flags, std::move(args));
}

}  // namespace orvane::client
