#pragma once
// Type information for an interface, as IDispatch needs it: from the module's own type library,
// or for an interface that another module describes, from that module's registered library.

#include "runtime/com_ptr.h"
#include "runtime/dispatch_table.h"

#include <oaidl.h>

namespace orvane {

struct InterfaceTypeInfo {
    com_ptr<ITypeInfo> dispatch;  // what GetTypeInfo hands out (the dispatch view of a dual interface)
    DispatchTable calls;          // what GetIDsOfNames and Invoke answer from (read from the vtable's description)
};

// An interface that neither the module's own library nor a registered one describes is a type
// mismatch; any other failure to read a description raises the platform's error.
const InterfaceTypeInfo& interface_type_info(REFIID iid);

// The module's own type library, read from its TYPELIB resource.
com_ptr<ITypeLib> module_type_library();

}  // namespace orvane
