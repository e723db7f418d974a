#pragma once
// IUnknown for a runtime object that serves one interface and is no automation object (a class
// factory, an initialize spy): QueryInterface for IUnknown and I, counting, and deletion at the
// last release.

#include <unknwn.h>

#include <atomic>

namespace orvane {

template <typename I>
class single_interface : public I {
public:
    single_interface(const single_interface&) = delete;
    single_interface& operator=(const single_interface&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid != IID_IUnknown && iid != __uuidof(I)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_nReferences;
        if (left == 0) delete this;
        return left;
    }

protected:
    single_interface() noexcept = default;
    virtual ~single_interface() = default;

private:
    std::atomic<ULONG> m_nReferences{1};
};

}  // namespace orvane
