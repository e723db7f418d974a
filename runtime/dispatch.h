#pragma once
// IDispatch::Invoke from an interface's dispatch table: the arguments are arranged and converted
// here and the member is called through its vtable slot, with the corrections that script
// clients need beyond what the platform's type-library dispatch does on its own.

#include "runtime/dispatch_table.h"

#include <oaidl.h>

namespace orvane {

// Invokes member `member` of `instance`, an object whose vtable `calls` describes:
// - a malformed parameter block, or a reference argument that points nowhere, is refused before
//   anything reads it;
// - named arguments (a parameter's position, as GetIDsOfNames answers it) come in any order,
//   after the positional ones;
// - a call made as a method alone also reaches a property get (JScript makes such calls);
// - an omitted optional argument arrives as its recorded default, an optional string without
//   one as the empty string;
// - an argument for a by-reference parameter may be a reference to a variant, or a value of
//   another type (VBScript passes variables so); it is converted to a temporary of the declared
//   type, which the member only reads;
// - arguments given to a property get that takes none go to the default member of its result;
//   more arguments than any other member takes are a bad parameter count;
// - a failed call hands out no result.
HRESULT invoke(const DispatchTable& calls, IUnknown* instance, DISPID member, WORD flags, DISPPARAMS* params,
               VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept;

}  // namespace orvane
