// OrvaneLib.dll: the settings and the class table that the module hands to the runtime with every
// request (the exports are in runtime/module_exports.cpp).

#include "runtime/server.h"
#include "store/registry.h"

#include "OrvaneLib.h"

namespace orvane {
namespace {

com_ptr<IUnknown> create_registry() { return com_ptr<IUnknown>(static_cast<_COrvane*>(make<COrvane>().get())); }

const ServerSettings kSettings = {L"OrvaneLib", LIBID_OrvaneLib, 1, 0};

const ServerClass kClasses[] = {
    {L"CPropertyGroups", CLSID_CPropertyGroups, IID__CPropertyGroups, nullptr},
    {L"CPropertyGroup", CLSID_CPropertyGroup, IID__CPropertyGroup, nullptr},
    {L"CProperties", CLSID_CProperties, IID__CProperties, nullptr},
    {L"CProperty", CLSID_CProperty, IID__CProperty, nullptr},
    {L"COrvane", CLSID_COrvane, IID__COrvane, &create_registry},
};

}  // namespace

const ServerSettings& server_settings() noexcept { return kSettings; }
std::span<const ServerClass> server_classes() noexcept { return kClasses; }

}  // namespace orvane
