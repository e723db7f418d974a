/*
 * Ties one BSTR to an object's lifetime: adopt and put bring ownership in, moves transfer the
 * pointer, and detach gives it up.
 */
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
        r.m_sText = s;
        return r;
    }

    Bstr(const Bstr& other);
    Bstr(Bstr&& other) noexcept : m_sText(std::exchange(other.m_sText, nullptr)) {}
    // The by-value parameter is built first, so a failed copy leaves this string untouched; the
    // old text is freed with it.
    Bstr& operator=(Bstr other) noexcept {
        std::swap(m_sText, other.m_sText);
        return *this;
    }
    ~Bstr() { SysFreeString(m_sText); }

    BSTR get() const noexcept { return m_sText; }
    // Frees the held text first, because a callee overwrites the slot without freeing it.
    BSTR* put() noexcept {
        SysFreeString(std::exchange(m_sText, nullptr));
        return &m_sText;
    }
    BSTR detach() noexcept { return std::exchange(m_sText, nullptr); }

    std::wstring_view view() const noexcept { return view_of(m_sText); }
    bool empty() const noexcept { return view().empty(); }

    static std::wstring_view view_of(BSTR s) noexcept {
        // Uses the stored length, so embedded null characters count.
        return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
    }

    friend bool operator==(const Bstr& a, std::wstring_view b) noexcept { return a.view() == b; }

private:
    BSTR m_sText = nullptr;
};

}  // namespace orvane
