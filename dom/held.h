#pragma once
// Attribute nodes that the library holds beyond a call. The platform's DOM frees a removed
// attribute at once only on the removal that hands the node back to no one, and it frees it then
// even while something still holds it, which corrupts the heap; the removal that hands the node
// back keeps it, removed, until its document goes (about 128 bytes a removal, 248 on 64-bit).
// Property views and the walks' snapshots of attributes hold theirs through Held, which counts
// them, and the adapter's removals free the removed node only while nothing is counted.

#include "runtime/com_ptr.h"

namespace orvane::dom {

// Whether anything holds an attribute node of any document through Held at this moment.
bool attributes_held();

namespace detail {
void take_attribute_hold();
void give_attribute_hold_back();
}  // namespace detail

// A counted reference to an attribute node, or to a list of them, that counts as a hold while it
// refers to one.
template <typename T>
class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (m_oHeld) detail::give_attribute_hold_back();
    }

    Held& operator=(com_ptr<T> node) {
        if (node && !m_oHeld) detail::take_attribute_hold();
        if (!node && m_oHeld) detail::give_attribute_hold_back();
        m_oHeld = std::move(node);
        return *this;
    }

    const com_ptr<T>& get() const { return m_oHeld; }
    operator const com_ptr<T>&() const { return m_oHeld; }
    explicit operator bool() const { return static_cast<bool>(m_oHeld); }

private:
    com_ptr<T> m_oHeld;
};

}  // namespace orvane::dom
