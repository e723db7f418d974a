#pragma once
// orvane.hpp: OrvaneLib for C++ programs, header-only, C++17 and later.
//
// Every object of the library is held by a small handle that releases it; strings go in as wide
// or UTF-8 text and come out as std::wstring; a failed call throws orvane::error with the status,
// the automation error number and the library's own description. A failed load stays a bool, as
// in the library. Nothing is cached: every handle is a live view onto the document, as the
// library's objects are. orvane::edit changes a file under a lock that every such edit respects.
//
// What it adds to the library's calls, all on the caller's side: typed values (get<T>, set) with
// fixed conversion rules, written out below; paths that end in a property ("Window/left"); UTF-8
// arguments; the errors above, where the library answers a status; and orvane::edit's lock.
//
// Link with ole32 and oleaut32. The identifiers come from OrvaneLib.h (__uuidof), so a program
// needs no identifiers file.

#include "OrvaneLib.h"

#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace orvane {

namespace detail {

// The identifiers, as OrvaneLib.h declares them for the compiler.
template <class Interface> inline const IID& iid_of = __uuidof(Interface);
inline const CLSID& clsid_registry = __uuidof(COrvane);

// Keeps a template argument from being deduced from a call's argument: get<int>(name, 12).
template <class T> struct same { using type = T; };
template <class T> using same_t = typename same<T>::type;

}  // namespace detail

// One counted reference to an interface, released when the handle goes. Nothing else is hidden:
// `->` on an empty handle is a plain null access.
template <class Interface>
class ref {
public:
    ref() noexcept = default;
    // Takes a new reference to `object`: the caller keeps its own.
    explicit ref(Interface* object) noexcept : m_oObject(object) {
        if (m_oObject) m_oObject->AddRef();
    }
    // Takes over a reference the caller owns, such as one a call handed out.
    static ref adopt(Interface* owned) noexcept {
        ref adopted;
        adopted.m_oObject = owned;
        return adopted;
    }
    ref(const ref& other) noexcept : m_oObject(other.m_oObject) {
        if (m_oObject) m_oObject->AddRef();
    }
    ref(ref&& other) noexcept : m_oObject(std::exchange(other.m_oObject, nullptr)) {}
    ref& operator=(ref other) noexcept {
        std::swap(m_oObject, other.m_oObject);
        return *this;
    }
    ~ref() { reset(); }

    Interface* get() const noexcept { return m_oObject; }
    Interface* operator->() const noexcept { return m_oObject; }
    explicit operator bool() const noexcept { return m_oObject != nullptr; }
    void reset() noexcept {
        if (Interface* old = std::exchange(m_oObject, nullptr)) old->Release();
    }
    // The address for a call that hands out a reference; what was held before is released.
    Interface** put() noexcept {
        reset();
        return &m_oObject;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

private:
    Interface* m_oObject = nullptr;
};

// The automation error numbers that the library raises, as scripts see them in Err.Number.
namespace error_numbers {
inline constexpr long invalid_procedure_call = 5;
inline constexpr long overflow = 6;
inline constexpr long subscript_out_of_range = 9;
inline constexpr long type_mismatch = 13;
inline constexpr long object_not_set = 91;
inline constexpr long duplicate_key = 457;
}  // namespace error_numbers

// What a failed call raised: the status, the automation error number that scripts see as
// Err.Number (one of error_numbers for the library's numbered errors; 0 where the status carries
// none) and the description the library gave, or the system's text for the status.
class error : public std::runtime_error {
public:
    error(HRESULT code, std::wstring description)
        : std::runtime_error(narrow(description)), m_hr(code), m_sDescription(std::move(description)) {}

    HRESULT code() const noexcept { return m_hr; }
    long number() const noexcept { return HRESULT_FACILITY(m_hr) == FACILITY_CONTROL ? HRESULT_CODE(m_hr) : 0; }
    const std::wstring& description() const noexcept { return m_sDescription; }

private:
    static std::string narrow(const std::wstring& text) {
        int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
        std::string utf8(size > 0 ? size : 0, '\0');
        if (size > 0) {
            WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                                nullptr);
        }
        return utf8;
    }

    HRESULT m_hr;
    std::wstring m_sDescription;
};

namespace detail {

// The status of a numbered error, as the library reports its own.
constexpr HRESULT numbered(long number) noexcept { return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number); }

inline std::wstring system_text(HRESULT hr) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    if (text.empty()) {
        text = L"Error 0x";
        for (int shift = 28; shift >= 0; shift -= 4) {
            text += L"0123456789ABCDEF"[(static_cast<DWORD>(hr) >> shift) & 15];
        }
    }
    return text;
}

// The description of a failure of a call on object through iid: the thread's error object when
// the object says it sets one for that interface, otherwise the system's text for the status.
inline std::wstring description_of(HRESULT hr, IUnknown* object, REFIID iid) {
    ref<ISupportErrorInfo> support;
    ref<IErrorInfo> info;
    if (object && SUCCEEDED(object->QueryInterface(iid_of<ISupportErrorInfo>, support.put_void())) &&
        support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, info.put()) == S_OK && info) {
        BSTR description = nullptr;
        info->GetDescription(&description);
        std::wstring text(description ? description : L"", SysStringLen(description));
        SysFreeString(description);
        if (!text.empty()) return text;
    }
    return system_text(hr);
}

inline void check(HRESULT hr, IUnknown* object, REFIID iid) {
    if (FAILED(hr)) throw error(hr, description_of(hr, object, iid));
}

// An automation string the handle owns.
class bstr {
public:
    bstr() noexcept = default;
    explicit bstr(std::wstring_view text) : m_sText(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (!m_sText && !text.empty()) throw error(E_OUTOFMEMORY, system_text(E_OUTOFMEMORY));
    }
    bstr(const bstr& other) : bstr(other.view()) {}
    bstr(bstr&& other) noexcept : m_sText(std::exchange(other.m_sText, nullptr)) {}
    bstr& operator=(bstr other) noexcept {
        std::swap(m_sText, other.m_sText);
        return *this;
    }
    ~bstr() { SysFreeString(m_sText); }

    BSTR get() const noexcept { return m_sText; }
    // The address for a call that hands out a string, or that takes one by reference.
    BSTR* address() noexcept { return &m_sText; }
    BSTR* put() noexcept {
        SysFreeString(std::exchange(m_sText, nullptr));
        return &m_sText;
    }
    std::wstring_view view() const noexcept { return {m_sText ? m_sText : L"", SysStringLen(m_sText)}; }
    std::wstring str() const { return std::wstring(view()); }

private:
    BSTR m_sText = nullptr;
};

inline std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    int length = static_cast<int>(utf8.size());
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (size <= 0) throw error(numbered(error_numbers::invalid_procedure_call), L"The text is not valid UTF-8");
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
    return wide;
}

}  // namespace detail

// A string argument: anything that views as wide text, or UTF-8 text (std::string, const char*,
// std::string_view), converted once for the call.
class text {
public:
    text() noexcept = default;
    template <class S, std::enable_if_t<std::is_convertible_v<const S&, std::wstring_view>, int> = 0>
    text(const S& wide) : m_sText(std::wstring_view(wide)) {}
    template <class S, std::enable_if_t<!std::is_convertible_v<const S&, std::wstring_view> &&
                                            std::is_convertible_v<const S&, std::string_view>, int> = 0>
    text(const S& utf8) : m_sText(detail::widen(std::string_view(utf8))) {}

    std::wstring_view view() const noexcept { return m_sText.view(); }
    BSTR get() const noexcept { return m_sText.get(); }
    // For the members that take their string by reference; they only read it.
    BSTR* address() noexcept { return m_sText.address(); }

private:
    detail::bstr m_sText;
};

namespace detail {

// How stored text converts to and from C++ values, for reading and writing alike:
// - std::wstring: the text as it stands.
// - whole numbers (int, long, unsigned, long long, ...): decimal digits with an optional sign, written
//   without a sign when positive; a number outside the type's range is error 6 (overflow).
// - floating point: a decimal number with a "." and an optional exponent ("1.5", "-2", "1E+20"),
//   never the user's locale; written with the fewest of 15 to 17 digits that read back exactly;
//   infinities and NaN are not stored.
// - bool: written "true" or "false"; read from "true" or "false" in any case (VBScript writes "True")
//   or from a whole number, 0 being false (VBScript's CStr(CInt(True)) is "-1").
// Numbers and Booleans are read with white space around them ignored. Text that does not convert
// is error 13 (type mismatch), and its description names the property and the text.
template <class T>
inline constexpr bool is_number_v = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char16_t> &&
                                    !std::is_same_v<T, char32_t>;

[[noreturn]] inline void not_convertible(long number, std::wstring_view name, std::wstring_view stored,
                                         std::wstring_view expected) {
    std::wstring description = L"\"";
    description.append(name).append(L"\" holds \"").append(stored).append(L"\", which is not ").append(expected);
    throw error(numbered(number), description);
}

inline std::wstring_view trimmed(std::wstring_view text) noexcept {
    constexpr std::wstring_view blanks = L" \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole number: an optional sign and decimal digits. Answers false for any other text, and sets
// overflow when the number lies outside T's range.
template <class T>
bool parse_whole(std::wstring_view text, T& value, bool& overflow) {
    text = trimmed(text);
    bool negative = !text.empty() && text.front() == L'-';
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) text.remove_prefix(1);
    while (text.size() > 1 && text.front() == L'0') text.remove_prefix(1);
    if (text.empty() || text.size() > 64) {
        overflow = text.size() > 64 && text.find_first_not_of(L"0123456789") == std::wstring_view::npos;
        return false;
    }
    char digits[64];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        digits[i] = static_cast<char>(text[i]);
    }
    unsigned long long magnitude = 0;
    if (std::from_chars(digits, digits + text.size(), magnitude).ec != std::errc()) {
        overflow = true;
        return false;
    }
    using limits = std::numeric_limits<T>;
    if (negative) {
        unsigned long long most = limits::is_signed ? static_cast<unsigned long long>(-(limits::min() + 1)) + 1 : 0;
        if (magnitude > most) return overflow = true, false;
        value = magnitude == 0 ? T(0) : static_cast<T>(-static_cast<T>(magnitude - 1) - 1);
    } else {
        if (magnitude > static_cast<unsigned long long>(limits::max())) return overflow = true, false;
        value = static_cast<T>(magnitude);
    }
    return true;
}

// A decimal number: [sign] digits [. digits] [e [sign] digits], at least one digit before the exponent.
inline bool is_decimal(std::wstring_view text) noexcept {
    std::size_t i = 0, n = text.size(), digits = 0;
    auto run = [&] {
        std::size_t start = i;
        while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i;
        return i - start;
    };
    if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
    digits = run();
    if (i < n && text[i] == L'.') {
        ++i;
        digits += run();
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
        if (run() == 0) return false;
    }
    return i == n;
}

template <class T>
bool parse_floating(std::wstring_view text, T& value, bool& overflow) {
    text = trimmed(text);
    if (!is_decimal(text)) return false;
    std::wistringstream in{std::wstring(text)};
    in.imbue(std::locale::classic());
    in >> value;
    if (in.fail()) {
        overflow = true;
        return false;
    }
    return true;
}

template <class T>
std::wstring floating_text(T value) {
    for (int precision = std::numeric_limits<T>::digits10;; ++precision) {
        std::wostringstream out;
        out.imbue(std::locale::classic());
        out.precision(precision);
        out << value;
        T back{};
        bool overflow = false;
        bool exact = parse_floating(out.str(), back, overflow) && back == value;
        if (exact || precision >= std::numeric_limits<T>::max_digits10) return out.str();
    }
}

template <class T>
std::wstring range_of() {
    return L"a whole number from " + std::to_wstring(std::numeric_limits<T>::min()) + L" to " +
           std::to_wstring(std::numeric_limits<T>::max());
}

// The stored text of a value; name is what an error names.
template <class T>
std::wstring to_text(const T& value, std::wstring_view name) {
    if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
        return std::wstring(std::wstring_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return widen(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? L"true" : L"false";
    } else if constexpr (is_number_v<T>) {
        return std::to_wstring(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (value != value || value > std::numeric_limits<T>::max() || value < -std::numeric_limits<T>::max()) {
            throw error(numbered(error_numbers::invalid_procedure_call),
                        L"\"" + std::wstring(name) + L"\": infinity and NaN cannot be stored");
        }
        return floating_text(value);
    } else {
        static_assert(sizeof(T) == 0, "stored as text: strings, bool, whole and floating-point numbers");
    }
}

// The value a stored text reads as, or error 13 (6 for a number out of range) naming the property.
template <class T>
T from_text(std::wstring_view stored, std::wstring_view name) {
    if constexpr (std::is_same_v<T, std::wstring>) {
        return std::wstring(stored);
    } else if constexpr (std::is_same_v<T, bool>) {
        std::wstring_view word = trimmed(stored);
        auto is = [word](std::wstring_view expected) {
            if (word.size() != expected.size()) return false;
            for (std::size_t i = 0; i < word.size(); ++i) {
                wchar_t c = word[i] >= L'A' && word[i] <= L'Z' ? static_cast<wchar_t>(word[i] - L'A' + L'a') : word[i];
                if (c != expected[i]) return false;
            }
            return true;
        };
        if (is(L"true")) return true;
        if (is(L"false")) return false;
        long long number = 0;
        bool overflow = false;
        if (parse_whole(stored, number, overflow)) return number != 0;
        not_convertible(error_numbers::type_mismatch, name, stored, L"true, false or a whole number");
    } else if constexpr (is_number_v<T>) {
        T value{};
        bool overflow = false;
        if (!parse_whole(stored, value, overflow)) {
            not_convertible(overflow ? error_numbers::overflow : error_numbers::type_mismatch, name, stored,
                            range_of<T>());
        }
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        T value{};
        bool overflow = false;
        if (!parse_floating(stored, value, overflow)) {
            not_convertible(overflow ? error_numbers::overflow : error_numbers::type_mismatch, name, stored,
                            overflow ? L"a number in range" : L"a decimal number");
        }
        return value;
    } else {
        static_assert(sizeof(T) == 0, "read as: std::wstring, bool, whole and floating-point numbers");
    }
}

// The part every handle shares: the reference, and errors raised with the object's own text.
template <class Interface>
class view {
public:
    // The interface, for calls the header does not wrap.
    Interface* raw() const noexcept { return m_oObject.get(); }

protected:
    view() = default;
    explicit view(ref<Interface> object) noexcept : m_oObject(std::move(object)) {}

    // The object, or error 91 for a handle that was moved from.
    Interface* object() const {
        if (!m_oObject) {
            throw error(numbered(error_numbers::object_not_set), L"Object variable or With block variable not set");
        }
        return m_oObject.get();
    }
    void check(HRESULT hr) const { detail::check(hr, m_oObject.get(), iid_of<Interface>); }
    ref<Interface>& handle() noexcept { return m_oObject; }

private:
    ref<Interface> m_oObject;
};

// A variant that refers to a position or to a name, for an Item or a removal.
inline VARIANT position_index(long position) noexcept {
    VARIANT index;
    VariantInit(&index);
    V_VT(&index) = VT_I4;
    V_I4(&index) = position;
    return index;
}
inline VARIANT name_index(const text& name) noexcept {
    VARIANT index;
    VariantInit(&index);
    V_VT(&index) = VT_BSTR;
    V_BSTR(&index) = name.get();  // borrowed for the call, not freed
    return index;
}

// Walks a collection through the library's own enumerator, so a walk sees what For Each sees.
template <class Element>
class walk {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    using pointer = const Element*;
    using reference = const Element&;

    walk() = default;  // the end
    explicit walk(ref<IEnumVARIANT> enumerator) : m_oEnum(std::move(enumerator)) { next(); }

    reference operator*() const { return *m_oCurrent; }
    pointer operator->() const { return &*m_oCurrent; }
    walk& operator++() {
        next();
        return *this;
    }
    bool operator==(const walk& other) const noexcept { return !m_oCurrent && !other.m_oCurrent; }
    bool operator!=(const walk& other) const noexcept { return !(*this == other); }

private:
    void next() {
        m_oCurrent.reset();
        if (!m_oEnum) return;
        VARIANT item;
        VariantInit(&item);
        HRESULT hr = m_oEnum->Next(1, &item, nullptr);
        if (hr != S_OK) {
            ref<IEnumVARIANT> done = std::move(m_oEnum);
            check(FAILED(hr) ? hr : S_OK, done.get(), iid_of<IEnumVARIANT>);
            return;
        }
        using element_interface = typename Element::com_interface;
        ref<element_interface> element;
        HRESULT found = V_VT(&item) == VT_DISPATCH && V_DISPATCH(&item)
                            ? V_DISPATCH(&item)->QueryInterface(iid_of<element_interface>, element.put_void())
                            : DISP_E_TYPEMISMATCH;
        VariantClear(&item);
        if (FAILED(found)) throw error(numbered(error_numbers::type_mismatch), L"Type mismatch");
        m_oCurrent.emplace(std::move(element));
    }

    ref<IEnumVARIANT> m_oEnum;
    std::optional<Element> m_oCurrent;
};

// Both collections: a count, a look-up by position or by name that answers "not there" with an
// empty optional, and a walk.
template <class Interface, class Element>
class collection : public view<Interface> {
public:
    explicit collection(ref<Interface> object) noexcept : view<Interface>(std::move(object)) {}

    long count() const {
        long count = 0;
        this->check(this->object()->get_Count(&count));
        return count;
    }
    // A zero-based position.
    std::optional<Element> item(long position) const { return item_at(position_index(position)); }
    // A name (properties) or a selection pattern from the group (groups).
    std::optional<Element> item(const text& name) const { return item_at(name_index(name)); }

    walk<Element> begin() const {
        ref<IEnumVARIANT> enumerator;
        this->check(this->object()->get_NewEnum(enumerator.put()));
        return walk<Element>(std::move(enumerator));
    }
    walk<Element> end() const { return {}; }

private:
    std::optional<Element> item_at(VARIANT index) const {
        ref<typename Element::com_interface> found;
        this->check(this->object()->get_Item(index, found.put()));
        if (!found) return std::nullopt;
        return Element(std::move(found));
    }
};

// The name and the value that a property and a group both have.
template <class Interface>
class named : public view<Interface> {
public:
    using com_interface = Interface;

    std::wstring name() const {
        bstr name;
        this->check(this->object()->get_Name(name.put()));
        return name.str();
    }
    std::wstring value() const {
        bstr value;
        this->check(this->object()->get_Value(value.put()));
        return value.str();
    }
    void set_value(const text& value) const { this->check(this->object()->put_Value(value.get())); }

protected:
    explicit named(ref<Interface> object) noexcept : view<Interface>(std::move(object)) {}
};

}  // namespace detail

// A property: an attribute of its group's element.
class property : public detail::named<_CProperty> {
public:
    explicit property(ref<_CProperty> object) noexcept : named(std::move(object)) {}

    // The value under the conversion rule of get<T>.
    template <class T>
    T as() const {
        return detail::from_text<T>(value(), name());
    }
};

using properties = detail::collection<_CProperties, property>;

// A property group: an element; its value is the text at its end.
class group : public detail::named<_CPropertyGroup> {
public:
    explicit group(ref<_CPropertyGroup> object) noexcept : named(std::move(object)) {}

    orvane::properties properties() const {
        ref<_CProperties> found;
        check(object()->get_Properties(found.put()));
        return orvane::properties(std::move(found));
    }
    inline detail::collection<_CPropertyGroups, group> groups() const;

    property add_property(const text& name, const text& value = {}) const {
        ref<_CProperty> added;
        check(object()->AddProperty(name.get(), value.get(), added.put()));
        return property(std::move(added));
    }
    void remove_property(long position) const { check(object()->RemoveProperty(detail::position_index(position))); }
    void remove_property(const text& name) const { check(object()->RemoveProperty(detail::name_index(name))); }

    group add_group(const text& name, const text& value = {}) const {
        ref<_CPropertyGroup> added;
        check(object()->AddPropertyGroup(name.get(), value.get(), added.put()));
        return group(std::move(added));
    }
    void remove_group(long position) const { check(object()->RemovePropertyGroup(detail::position_index(position))); }
    void remove_group(const text& pattern) const { check(object()->RemovePropertyGroup(detail::name_index(pattern))); }
    // Adds a deep copy of source (this group or an ancestor included) as the last sub-group.
    void add_copy_of(const group& source) const {
        _CPropertyGroup* copied = source.object();
        check(object()->AddPropertyGroupObj(&copied));
    }

    // The group a path ("Editor/Fonts") or pattern selects; the path's missing groups are created.
    // A pattern that selects something other than a group ("a/@x") is error 9.
    group sub_group(const text& path) const {
        if (std::optional<group> found = select(path, VARIANT_TRUE)) return *std::move(found);
        throw error(detail::numbered(error_numbers::subscript_out_of_range),
                    L"\"" + std::wstring(path.view()) + L"\" selects no property group");
    }
    // The group a path or pattern selects, if there is one; nothing is created.
    std::optional<group> find_group(const text& path) const { return select(path, VARIANT_FALSE); }

    // The property at path ("size", or "Editor/Fonts/size" from this group) read as T; when it is
    // missing, fallback is stored there (groups of the path included) and returned.
    template <class T>
    T get(const text& path, const detail::same_t<T>& fallback) const {
        auto [owner, name] = split(path);
        std::wstring stored_fallback = detail::to_text(fallback, path.view());
        group target = owner ? sub_group(*owner) : *this;
        detail::bstr stored;
        target.check(target.object()->getNamedProp(text(name).get(), text(stored_fallback).get(), stored.put()));
        return detail::from_text<T>(stored.view(), path.view());
    }
    // Stores value at path, the property and the groups of the path created when missing.
    template <class T>
    void set(const text& path, const T& value) const {
        auto [owner, name] = split(path);
        text stored(detail::to_text(value, path.view()));
        group target = owner ? sub_group(*owner) : *this;
        if (std::optional<property> existing = target.properties().item(name)) {
            existing->set_value(stored);
        } else {
            target.add_property(name, stored);
        }
    }

private:
    std::optional<group> select(const text& path, VARIANT_BOOL create) const {
        ref<_CPropertyGroup> found;
        check(object()->get_SubPropGroup(path.get(), create, found.put()));
        if (!found) return std::nullopt;
        return group(std::move(found));
    }
    // A path's groups and property name, split at its last "/"; a name alone has no groups. An empty
    // group part ("/size") goes to the library, which refuses it.
    static std::pair<std::optional<std::wstring>, std::wstring> split(const text& path) {
        std::wstring_view whole = path.view();
        std::size_t slash = whole.rfind(L'/');
        if (slash == std::wstring_view::npos) return {std::nullopt, std::wstring(whole)};
        return {std::wstring(whole.substr(0, slash)), std::wstring(whole.substr(slash + 1))};
    }
};

using groups = detail::collection<_CPropertyGroups, group>;

inline groups group::groups() const {
    ref<_CPropertyGroups> found;
    check(object()->get_PropertyGroups(found.put()));
    return orvane::groups(std::move(found));
}

// A registry: one XML document of settings. Creating one creates the library's object.
class registry : public detail::view<_COrvane> {
public:
    registry() {
        HRESULT hr = CoCreateInstance(detail::clsid_registry, nullptr, CLSCTX_INPROC_SERVER, detail::iid_of<_COrvane>,
                                      handle().put_void());
        if (FAILED(hr)) throw error(hr, L"OrvaneLib.COrvane cannot be created: " + reason(hr));
    }
    explicit registry(ref<_COrvane> object) noexcept : view(std::move(object)) {}

    // Reads a file (or another location the XML parser reads). False, and a fresh document
    // holding one group "Root", when it does not load.
    bool load(text source) const {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        check(object()->Load(source.address(), &loaded));
        return loaded != VARIANT_FALSE;
    }
    // Reads XML text; false, and a fresh document, when it does not parse.
    bool load_xml(text xml) const {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        check(object()->LoadXML(xml.address(), &loaded));
        return loaded != VARIANT_FALSE;
    }
    // Writes the document to a file; a failure names the file and the reason.
    void save(text file) const { check(object()->Save(file.address())); }

    // The document's top group.
    group root() const {
        ref<_CPropertyGroup> found;
        check(object()->get_Root(found.put()));
        return group(std::move(found));
    }

private:
    // The two causes a program meets most, worded here: the platform has no text for the first.
    static std::wstring reason(HRESULT hr) {
        if (hr == REGDB_E_CLASSNOTREG) return L"the class is not registered, and no manifest of the program names it";
        if (hr == CO_E_NOTINITIALIZED) return L"COM is not initialised on this thread (see orvane::apartment)";
        return detail::system_text(hr);
    }
};

// The thread's COM apartment for the life of the scope; a program may use it or call
// CoInitializeEx itself. Single-threaded by default, as script hosts and Office run.
class apartment {
public:
    explicit apartment(DWORD model = COINIT_APARTMENTTHREADED) {
        HRESULT hr = CoInitializeEx(nullptr, model);
        if (FAILED(hr)) throw error(hr, detail::system_text(hr));
    }
    apartment(const apartment&) = delete;
    apartment& operator=(const apartment&) = delete;
    ~apartment() { CoUninitialize(); }
};

namespace detail {

// The lock of one file's edits: the file "<target>.lock" beside it, held open for exclusive use.
// The lock is the open handle, not the file: the system lets go of it when the handle closes, also
// when the process dies, so a dead editor never blocks another and a lock file nobody holds is
// simply taken. The file is deleted as the lock is let go (a killed editor leaves it, empty, for
// the next to take). Editors of one logon session first queue for a turn (a named mutex, which the
// system hands to its waiters in turn and frees when its holder dies): without it, an editor that
// edits again at once would take the lock file again before another's next try.
class edit_lock {
public:
    edit_lock(const std::wstring& target, std::chrono::milliseconds wait)
        : m_sTarget(target), m_sLock(target + L".lock") {
        using clock = std::chrono::steady_clock;
        const clock::time_point deadline = clock::now() + wait;
        take_turn(wait);
        std::chrono::milliseconds pause{1};
        bool refused_before = false;
        for (;;) {
            m_hLock = CreateFileW(m_sLock.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
            if (m_hLock != INVALID_HANDLE_VALUE) break;
            const DWORD failure = GetLastError();
            // Held by another editor (or being deleted as it lets go): wait. Access denied where no
            // lock file is there at all, twice in a row, is the folder refusing a new file.
            bool held = failure == ERROR_SHARING_VIOLATION || failure == ERROR_LOCK_VIOLATION;
            if (failure == ERROR_ACCESS_DENIED) {
                const bool there = GetFileAttributesW(m_sLock.c_str()) != INVALID_FILE_ATTRIBUTES;
                held = there || !refused_before;
                refused_before = !there;
            }
            if (!held) {
                fail(HRESULT_FROM_WIN32(failure),
                     L"the lock \"" + m_sLock + L"\" cannot be made: " + system_text(HRESULT_FROM_WIN32(failure)));
            }
            if (clock::now() >= deadline) timed_out(wait);
            std::this_thread::sleep_for(std::min<clock::duration>(pause, deadline - clock::now()));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
        // A lock file holds nothing: a file of that name with content is someone's own, and stays.
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(m_hLock, &size) || size.QuadPart != 0) {
            CloseHandle(std::exchange(m_hLock, INVALID_HANDLE_VALUE));
            fail(HRESULT_FROM_WIN32(ERROR_FILE_EXISTS), L"\"" + m_sLock + L"\" is in the way, a file that is no lock");
        }
    }
    edit_lock(const edit_lock&) = delete;
    edit_lock& operator=(const edit_lock&) = delete;
    // Marked for deletion only now: a lock file pending deletion would refuse the next editor with
    // "access denied" instead of a sharing violation, which it waits out.
    ~edit_lock() {
        if (m_hLock != INVALID_HANDLE_VALUE) {
            FILE_DISPOSITION_INFO disposition = {TRUE};
            SetFileInformationByHandle(m_hLock, FileDispositionInfo, &disposition, sizeof disposition);
            CloseHandle(m_hLock);
        }
        release_turn();
    }

    [[noreturn]] void fail(HRESULT code, const std::wstring& reason) {
        release_turn();
        throw error(code, L"Cannot edit \"" + m_sTarget + L"\": " + reason);
    }

private:
    // The turn's name: the full path in lower case (names of files are compared so), with "/" for
    // "\", which a name may not hold. The turn is the logon session's own: one open to every
    // session would let any user of the machine hold it and keep others from their edits. Where
    // no turn can be had, the lock file alone decides.
    void take_turn(std::chrono::milliseconds wait) {
        std::wstring name = m_sTarget;
        CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
        for (wchar_t& c : name) {
            if (c == L'\\') c = L'/';
        }
        m_hTurn = CreateMutexW(nullptr, FALSE, (L"Local\\orvane-edit:" + name).c_str());
        if (!m_hTurn) return;
        const DWORD waited =
            WaitForSingleObject(m_hTurn, static_cast<DWORD>(std::min<long long>(wait.count(), INFINITE - 1)));
        // An abandoned turn is this one's: its holder died.
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return;
        CloseHandle(std::exchange(m_hTurn, nullptr));
        timed_out(wait);
    }
    void release_turn() noexcept {
        if (!m_hTurn) return;
        ReleaseMutex(m_hTurn);
        CloseHandle(std::exchange(m_hTurn, nullptr));
    }
    [[noreturn]] void timed_out(std::chrono::milliseconds wait) {
        fail(HRESULT_FROM_WIN32(ERROR_TIMEOUT), L"another program is editing it (its lock \"" + m_sLock +
                                                    L"\" was not free within " + std::to_wstring(wait.count()) +
                                                    L" ms)");
    }

    std::wstring m_sTarget;
    std::wstring m_sLock;
    HANDLE m_hTurn = nullptr;
    HANDLE m_hLock = INVALID_HANDLE_VALUE;
};

inline std::wstring full_path(std::wstring_view path) {
    std::wstring given(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return given;
        if (length < full.size()) return full.substr(0, length);
        full.resize(length + 1);
    }
}

}  // namespace detail

// How long orvane::edit waits by default for another program's edit of the same file.
inline constexpr std::chrono::milliseconds default_edit_wait{10000};

// Changes the file at path so that no other edit's update is lost: takes the file's lock (waiting
// up to `wait` for another edit to end), loads the file (or starts from a fresh document when there
// is no file yet), calls change with the root group (or with the registry, if it takes that), saves,
// and lets go of the lock. A change that returns false saves nothing. Answers whether it saved. A
// change that throws leaves the file as it was. Only edits take the lock: a plain load and save
// neither wait for it nor hold it.
template <class Change>
bool edit(const text& path, Change&& change, std::chrono::milliseconds wait = default_edit_wait) {
    std::wstring_view given = path.view();
    if (given.empty() || given.find(L"://") != std::wstring_view::npos) {
        throw error(detail::numbered(5),
                    L"Cannot edit \"" + std::wstring(given) + L"\": edit takes the path of a file");
    }
    const std::wstring target = detail::full_path(given);
    detail::edit_lock lock(target, wait);
    registry settings;
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES && !settings.load(target)) {
        lock.fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), L"the file does not load");
    }
    bool changed = true;
    if constexpr (std::is_invocable_v<Change&, group>) {
        using answer = std::invoke_result_t<Change&, group>;
        if constexpr (std::is_same_v<answer, bool>) {
            changed = change(settings.root());
        } else {
            change(settings.root());
        }
    } else {
        using answer = std::invoke_result_t<Change&, const registry&>;
        if constexpr (std::is_same_v<answer, bool>) {
            changed = change(static_cast<const registry&>(settings));
        } else {
            change(static_cast<const registry&>(settings));
        }
    }
    if (changed) settings.save(target);
    return changed;
}

}  // namespace orvane
