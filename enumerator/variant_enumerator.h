#pragma once
// VariantEnumerator: the platform's standard enumerator (IEnumVARIANT) over a connected walker.
// Each element a client fetches is one More of the walker; Reset passes straight through, and Skip
// fetches the last element it passes over, to tell whether it went past the end.

#include "VariantEnum.h"
#include "runtime/automation.h"

namespace orvane {

template <typename D>
struct produce<D, IVariantEnumerator> : produce_base<D, IVariantEnumerator> {
    HRESULT STDMETHODCALLTYPE Connect(IVariantWalker** walker) override {
        return this->call([&] { this->self().Connect(walker ? *walker : nullptr); });
    }
};

class VariantEnumerator final : public implements<VariantEnumerator, IVariantEnumerator, IEnumVARIANT> {
public:
    VariantEnumerator();
    ~VariantEnumerator() override;

    // The adapter holds the walker from here on, until it is connected to another or ends: the
    // walker holds no reference back, so the adapter ends with the client's last reference.
    void Connect(IVariantWalker* walker);

    // IEnumVARIANT
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    // A twin at the same position, when the walker can copy itself (IVariantWalkerCopy).
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

private:
    // Fills items from the front and answers how many it filled; fewer than count at the end.
    ULONG fetch(ULONG count, VARIANT* items);

    com_ptr<IVariantWalker> m_oWalker;
};

}  // namespace orvane
