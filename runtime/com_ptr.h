#pragma once
// Owning smart pointer for COM references: every reference the library holds is one of these.

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace orvane {

[[noreturn]] void raise_object_not_set();
[[noreturn]] void raise_type_mismatch();

template <typename T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}

    // Takes a new reference to p (the caller keeps its own).
    explicit com_ptr(T* p) noexcept : p_(p) { add_ref(); }

    // Adopts a reference the caller already owns, e.g. one returned through an out parameter.
    static com_ptr adopt(T* p) noexcept {
        com_ptr r;
        r.p_ = p;
        return r;
    }

    com_ptr(const com_ptr& other) noexcept : p_(other.p_) { add_ref(); }
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

    // Implicit upcast: a derived class or interface converts to its base.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    com_ptr(const com_ptr<U>& other) noexcept : p_(other.get()) { add_ref(); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    com_ptr(com_ptr<U>&& other) noexcept : p_(other.detach()) {}

    // Assignment takes the new reference before it releases the old one.
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    ~com_ptr() { release(); }

    // Plain access, as with a raw pointer: code that may meet a null reference tests for it and
    // raises "object not set" itself, where the rule is.
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }

    T* get() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For out parameters: releases what is held and hands out the slot.
    T** put() noexcept {
        release();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Hands the reference to the caller (an out parameter of an interface method).
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    // Asks for another interface; a refusal is a type mismatch.
    template <typename U>
    com_ptr<U> as() const {
        com_ptr<U> result = try_as<U>();
        if (!result) {
            if (!p_) raise_object_not_set();
            raise_type_mismatch();
        }
        return result;
    }

    template <typename U>
    com_ptr<U> try_as() const noexcept {
        com_ptr<U> result;
        if (p_) p_->QueryInterface(__uuidof(U), result.put_void());
        return result;
    }

    friend bool operator==(const com_ptr& a, const com_ptr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator!=(const com_ptr& a, const com_ptr& b) noexcept { return a.p_ != b.p_; }

private:
    void add_ref() const noexcept {
        if (p_) p_->AddRef();
    }
    void release() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    T* p_ = nullptr;
};

}  // namespace orvane
