#pragma once
// IUnknown, written once for every object of the library: the count of references that ends an
// object at its last release, and the answer of QueryInterface. implements<> (the automation
// objects) and single_interface<> (everything else) are both built on it.

#include <unknwn.h>

#include <atomic>

namespace orvane {

// The references to one object; it starts with its creator's.
class reference_count {
public:
    ULONG add() noexcept { return ++m_nCount; }
    // Answers how many are left: at none, the caller ends the object.
    ULONG drop() noexcept { return --m_nCount; }

private:
    std::atomic<ULONG> m_nCount{1};
};

// QueryInterface's answer, given the object's pointer for the interface asked for (null when it
// serves none such): the pointer with a reference of `self` added, or E_NOINTERFACE.
inline HRESULT hand_out(void* found, IUnknown* self, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = found;
    if (!found) return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

}  // namespace orvane
