#include "enumerator/variant_enumerator.h"

#include "runtime/variant.h"

#include <climits>

namespace orvane {

VariantEnumerator::VariantEnumerator() = default;
VariantEnumerator::~VariantEnumerator() = default;

void VariantEnumerator::Connect(IVariantWalker* walker) {
    m_oWalker = com_ptr<IVariantWalker>(walker);
}

ULONG VariantEnumerator::fetch(ULONG count, VARIANT* items) {
    ULONG filled = 0;
    try {
        while (m_oWalker && filled < count) {
            Variant item;
            VARIANT_BOOL more = VARIANT_FALSE;
            check(m_oWalker->More(item.raw(), &more));
            if (!more) break;
            item.detach_to(&items[filled++]);
        }
    } catch (...) {
        // A walker's error reaches the client; nothing half-fetched is left in its array.
        for (ULONG i = 0; i < filled; ++i) VariantClear(&items[i]);
        throw;
    }
    return filled;
}

HRESULT VariantEnumerator::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (count == 0) return S_OK;
    if (!items || (!fetched && count != 1)) return E_POINTER;
    ULONG filled = 0;
    if (HRESULT hr = guarded(IID_IEnumVARIANT, [&] { filled = fetch(count, items); }); FAILED(hr)) return hr;
    if (fetched) *fetched = filled;
    return filled == count ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Skip(ULONG count) {
    return guarded(IID_IEnumVARIANT, [&] {
        if (count > static_cast<ULONG>(LONG_MAX)) raise(ErrorNumber::Overflow);
        LONG c = static_cast<LONG>(count);
        if (m_oWalker) check(m_oWalker->Skip(&c));
    });
}

HRESULT VariantEnumerator::Reset() {
    return guarded(IID_IEnumVARIANT, [&] {
        if (m_oWalker) check(m_oWalker->Reset());
    });
}

HRESULT VariantEnumerator::Clone(IEnumVARIANT** copy) {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

}  // namespace orvane
