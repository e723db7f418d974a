/*
 * Allocates the text behind Bstr's two copying constructors, throwing std::bad_alloc when the
 * system returns null.
 */
#include "runtime/bstr.h"

#include <new>

namespace orvane {

namespace {
BSTR allocate(std::wstring_view text) {
    BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!s) throw std::bad_alloc();
    return s;
}
}  // namespace

Bstr::Bstr(std::wstring_view text) : m_sText(allocate(text)) {}

// A null source stays null, without an allocation.
Bstr::Bstr(const Bstr& other) : m_sText(other.m_sText ? allocate(other.view()) : nullptr) {}

}  // namespace orvane
