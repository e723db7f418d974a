#include "collections/index.h"

#include "runtime/errors.h"
#include "runtime/variant.h"

namespace orvane {

Index classify_index(const VARIANT& index) {
    // Works on a copy: the caller's variant is never changed.
    Variant value = resolved_value(index);
    switch (value.type()) {
        case VT_I2:
        case VT_I4: return Position{to_long(value.get())};
        case VT_BSTR: return to_bstr(value.get());
        default: raise(ErrorNumber::SubscriptOutOfRange);
    }
}

}  // namespace orvane
