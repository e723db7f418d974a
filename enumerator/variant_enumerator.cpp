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
        // What was fetched before an element failed is handed out; the failing element stays
        // where it is, so the next request meets its error and nothing is passed over.
        if (filled > 0) {
            SetErrorInfo(0, nullptr);
            return filled;
        }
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
    bool passed_end = false;
    HRESULT hr = guarded(IID_IEnumVARIANT, [&] {
        if (count > static_cast<ULONG>(LONG_MAX)) raise(ErrorNumber::Overflow);
        if (count == 0) return;
        if (!m_oWalker) {
            passed_end = true;
            return;
        }
        // The walker moves without looking; the last element passed over is fetched instead, so
        // that its absence tells the end. A step that fails there still moves past the element,
        // which is how a client gets beyond one that cannot be handed out.
        if (count > 1) {
            LONG ahead = static_cast<LONG>(count - 1);
            check(m_oWalker->Skip(&ahead));
        }
        Variant passed;
        VARIANT_BOOL more = VARIANT_FALSE;
        if (FAILED(m_oWalker->More(passed.raw(), &more))) {
            SetErrorInfo(0, nullptr);
            LONG one = 1;
            check(m_oWalker->Skip(&one));
            more = VARIANT_TRUE;
        }
        passed_end = !more;
    });
    if (FAILED(hr)) return hr;
    return passed_end ? S_FALSE : S_OK;
}

HRESULT VariantEnumerator::Reset() {
    return guarded(IID_IEnumVARIANT, [&] {
        if (m_oWalker) check(m_oWalker->Reset());
    });
}

HRESULT VariantEnumerator::Clone(IEnumVARIANT** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    com_ptr<IVariantWalkerCopy> copier;
    if (m_oWalker) {
        copier = m_oWalker.try_as<IVariantWalkerCopy>();
        if (!copier) return E_NOTIMPL;
    }
    return guarded(IID_IEnumVARIANT, [&] {
        com_ptr<VariantEnumerator> twin = make<VariantEnumerator>();
        if (copier) {
            com_ptr<IVariantWalker> walker;
            check(copier->Copy(walker.put()));
            twin->Connect(walker.get());
        }
        *copy = twin.try_as<IEnumVARIANT>().detach();
    });
}

}  // namespace orvane
