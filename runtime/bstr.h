#pragma once
// Owning automation string. A null BSTR is the empty string wherever it is read or compared.

#include <windows.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

namespace orvane {

class Bstr {
public:
    Bstr() noexcept = default;
    explicit Bstr(std::wstring_view text);

    static Bstr adopt(BSTR s) noexcept {
        Bstr r;
        r.s_ = s;
        return r;
    }

    Bstr(const Bstr& other);
    Bstr(Bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    Bstr& operator=(Bstr other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    ~Bstr() { SysFreeString(s_); }

    BSTR get() const noexcept { return s_; }
    BSTR* put() noexcept {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    BSTR detach() noexcept { return std::exchange(s_, nullptr); }

    std::wstring_view view() const noexcept { return view_of(s_); }
    bool empty() const noexcept { return view().empty(); }

    static std::wstring_view view_of(BSTR s) noexcept {
        return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
    }

    friend bool operator==(const Bstr& a, std::wstring_view b) noexcept { return a.view() == b; }

private:
    BSTR s_ = nullptr;
};

}  // namespace orvane
