// VariantEnum.dll: the enumerator adapter's module, with its one creatable class (the exports are
// in runtime/module_exports.cpp).

#include "enumerator/variant_enumerator.h"
#include "runtime/server.h"

namespace orvane {
namespace {

com_ptr<IUnknown> create_enumerator() {
    return com_ptr<IUnknown>(static_cast<IVariantEnumerator*>(make<VariantEnumerator>().get()));
}

const ServerSettings kSettings = {L"VariantEnum", LIBID_VariantEnum, 1, 0};

const ServerClass kClasses[] = {
    {L"VariantEnumerator", CLSID_VariantEnumerator, IID_IVariantEnumerator, &create_enumerator},
};

}  // namespace

const ServerSettings& server_settings() noexcept { return kSettings; }
std::span<const ServerClass> server_classes() noexcept { return kClasses; }

}  // namespace orvane
