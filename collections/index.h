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
    // The common cases, a plain integer or string, are read in place: classify_index answers
    // the same for them, after a copy.
    switch (V_VT(&index)) {
        case VT_I4: return on_position(V_I4(&index));
        case VT_I2: return on_position(V_I2(&index));
        case VT_BSTR:
            if (V_BSTR(&index)) return on_name(V_BSTR(&index));
            break;
    }
    const Index key = classify_index(index);
    if (const Position* position = std::get_if<Position>(&key)) return on_position(position->value);
    return on_name(std::get<Bstr>(key).get());
}

}  // namespace orvane
