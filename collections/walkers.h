#pragma once
// The walkers behind For Each: a walker keeps a position into one collection and asks the
// collection, on every step, for the view at the position (none at the walk's end), so that it
// always reads the live DOM; the enumerator adapter it is connected to turns its steps into the
// platform's standard enumerator. The two walkers differ only in the collection they hold. A
// cursor that the collection keeps up for the walker lets the next step reach the next element
// without counting from the first, as long as no document has been edited in between.

#include "VariantEnum.h"
#include "collections/properties.h"
#include "collections/property_groups.h"
#include "runtime/apartment_factories.h"

namespace orvane {

template <typename D, typename Collection>
class Walker : public implements<D, IVariantWalker, IVariantWalkerCopy> {
public:
    // A new walker over `collection`, handed to a new adapter; answers the adapter's standard
    // enumerator. The client's enumerator holds the adapter and the adapter the walker, which
    // holds nothing back: both end with the client's last reference, or here on a failure.
    static com_ptr<IEnumVARIANT> walk(const com_ptr<Collection>& collection) {
        com_ptr<D> walker = make<D>(collection);
        const com_ptr<IVariantEnumerator> adapter = create_instance<IVariantEnumerator>(CLSID_VariantEnumerator);
        IVariantWalker* connected = walker.get();
        check(adapter->Connect(&connected));
        // An adapter that is no standard enumerator (another class registered in its place) is a
        // type mismatch.
        com_ptr<IEnumVARIANT> standard = adapter.try_as<IEnumVARIANT>();
        if (!standard) raise(ErrorNumber::TypeMismatch);
        return standard;
    }

    // A walker at the start of `collection`.
    explicit Walker(com_ptr<Collection> collection) : m_oCollection(std::move(collection)) {}

    // IVariantWalker
    HRESULT STDMETHODCALLTYPE More(VARIANT* v, VARIANT_BOOL* result) override {
        if (!v) return E_POINTER;
        return walker_calls::out(result, [&] { return step(*v); });
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_lPos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(LONG* c) override {
        if (!c) return E_POINTER;
        return walker_calls::call([&] { m_lPos = checked_add(m_lPos, *c); });
    }

    // IVariantWalkerCopy: a twin over the same collection at the same position, with a cursor of
    // its own.
    HRESULT STDMETHODCALLTYPE Copy(IVariantWalker** copy) override {
        return walker_calls::out(copy, [&] {
            com_ptr<D> twin = make<D>(m_oCollection);
            static_cast<Walker&>(*twin).m_lPos = m_lPos;
            return com_ptr<IVariantWalker>(twin);
        });
    }

private:
    using walker_calls = produce_base<D, IVariantWalker>;

    // Hands out the element at the position, if there is one, and moves on in any case (also
    // past the end); a failure leaves v and the position as they were.
    bool step(VARIANT& v) {
        const long next = checked_add(m_lPos, 1);
        com_ptr<IDispatch> view;
        if (m_lPos >= 0) view = m_oCollection->walked_at(m_lPos, m_oCursor);  // a negative position counts as the end
        const bool answer = static_cast<bool>(view);
        if (answer) {
            VariantClear(&v);
            V_VT(&v) = VT_DISPATCH;
            V_DISPATCH(&v) = view.detach();
        }
        m_lPos = next;
        return answer;
    }

    com_ptr<Collection> m_oCollection;
    long m_lPos = 0;
    // Only a hint that makes a step cheaper: what a step hands out is what stands at the position
    // then, whatever the cursor says.
    typename Collection::WalkCursor m_oCursor;
};

class CPropertyWalker final : public Walker<CPropertyWalker, CProperties> {
public:
    explicit CPropertyWalker(com_ptr<CProperties> collection);
    ~CPropertyWalker() override;
};

class CPropGrpWalker final : public Walker<CPropGrpWalker, CPropertyGroups> {
public:
    explicit CPropGrpWalker(com_ptr<CPropertyGroups> collection);
    ~CPropGrpWalker() override;
};

}  // namespace orvane
