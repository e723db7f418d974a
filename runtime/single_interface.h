#pragma once
// IUnknown for a runtime object that is no automation object (a class factory, an initialize spy,
// the stream a save writes into): QueryInterface for IUnknown, I and the interfaces I derives
// from that are named in Bases, counting, and deletion at the last release.

#include "runtime/unknown.h"

#include <unknwn.h>

namespace orvane {

template <typename I, typename... Bases>
class single_interface : public I {
public:
    single_interface(const single_interface&) = delete;
    single_interface& operator=(const single_interface&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        const bool served = iid == IID_IUnknown || iid == __uuidof(I) || ((iid == __uuidof(Bases)) || ...);
        return hand_out(served ? static_cast<I*>(this) : nullptr, this, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_oReferences.add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = m_oReferences.drop();
        if (left == 0) delete this;
        return left;
    }

protected:
    single_interface() noexcept = default;
    virtual ~single_interface() = default;

private:
    reference_count m_oReferences;
};

}  // namespace orvane
