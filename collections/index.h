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

// Classifies the index and answers on_position(long) for a position, on_name(BSTR) for a name.
template <typename OnPosition, typename OnName>
auto visit_index(const VARIANT& index, OnPosition&& on_position, OnName&& on_name) {
    const Index key = classify_index(index);
    if (const Position* position = std::get_if<Position>(&key)) return on_position(position->value);
    return on_name(std::get<Bstr>(key).get());
}

}  // namespace orvane
