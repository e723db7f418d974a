#pragma once
// The index argument of both collections' Item: a variant classified by its automation type.
// 16- and 32-bit integers are zero-based positions, strings are names (or patterns); any other
// type, Empty and Null included, is "subscript out of range".

#include "runtime/bstr.h"

#include <oaidl.h>

#include <variant>

namespace orvane {

struct Position {
    long value;
};

using Index = std::variant<Position, Bstr>;

Index classify_index(const VARIANT& index);

}  // namespace orvane
