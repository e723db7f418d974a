#pragma once
// Type information for an interface, as IDispatch needs it: from the module's own type library,
// or for an interface that another module describes, from that module's registered library.

#include "runtime/com_ptr.h"

#include <oaidl.h>

namespace orvane {

struct InterfaceTypeInfo {
    com_ptr<ITypeInfo> dispatch;  // what GetTypeInfo hands out (the dispatch view of a dual interface)
    com_ptr<ITypeInfo> vtable;    // what Invoke calls through (TKIND_INTERFACE)
};

// Raises the platform's error when no type library describes the interface.
const InterfaceTypeInfo& interface_type_info(REFIID iid);

// The module's own type library, read from its TYPELIB resource.
com_ptr<ITypeLib> module_type_library();

}  // namespace orvane
