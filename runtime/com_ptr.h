#pragma once
// Owning smart pointer for COM references: every reference the library holds is one of these.

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace orvane {

template <typename T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}

    // Takes a new reference to p (the caller keeps its own).
    explicit com_ptr(T* p) noexcept : m_pObject(p) { add_ref(); }

    // Adopts a reference the caller already owns, e.g. one returned through an out parameter.
    static com_ptr adopt(T* p) noexcept {
        com_ptr r;
        r.m_pObject = p;
        return r;
    }

    com_ptr(const com_ptr& other) noexcept : m_pObject(other.m_pObject) { add_ref(); }
    com_ptr(com_ptr&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}

    // Implicit upcast: a derived class or interface converts to its base.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    com_ptr(const com_ptr<U>& other) noexcept : m_pObject(other.get()) { add_ref(); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    com_ptr(com_ptr<U>&& other) noexcept : m_pObject(other.detach()) {}

    // Assignment takes the new reference before it releases the old one.
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }

    ~com_ptr() { release(); }

    // Plain access, as with a raw pointer: code that may meet a null reference tests for it and
    // raises "object not set" itself, where the rule is.
    T* operator->() const noexcept { return m_pObject; }
    T& operator*() const noexcept { return *m_pObject; }

    T* get() const noexcept { return m_pObject; }
    explicit operator bool() const noexcept { return m_pObject != nullptr; }

    // For out parameters: releases what is held and hands out the slot.
    T** put() noexcept {
        release();
        return &m_pObject;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Hands the reference to the caller (an out parameter of an interface method).
    T* detach() noexcept { return std::exchange(m_pObject, nullptr); }

    // Asks for another interface: null when the object refuses it, or when there is no object.
    // What a refusal means is for the caller to say.
    template <typename U>
    com_ptr<U> try_as() const noexcept {
        com_ptr<U> result;
        if (m_pObject) m_pObject->QueryInterface(__uuidof(U), result.put_void());
        return result;
    }

    friend bool operator==(const com_ptr& a, const com_ptr& b) noexcept { return a.m_pObject == b.m_pObject; }
    friend bool operator!=(const com_ptr& a, const com_ptr& b) noexcept { return a.m_pObject != b.m_pObject; }

private:
    void add_ref() const noexcept {
        if (m_pObject) m_pObject->AddRef();
    }
    void release() noexcept {
        if (T* p = std::exchange(m_pObject, nullptr)) p->Release();
    }

    T* m_pObject = nullptr;
};

}  // namespace orvane
