#pragma once
// What the benchmark's two sides share: the registered library (early bound through the generated
// header) and the platform's DOM, set up as the library sets up its own document, both holding the
// same fixture document.

#include "OrvaneLib.h"
#include "dom/dom.h"
#include "runtime/bstr.h"
#include "runtime/com_ptr.h"
#include "runtime/variant.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

using orvane::Bstr;
using orvane::com_ptr;
using orvane::Variant;

// A failed call ends the benchmark: its numbers would mean nothing.
inline void must(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return;
    std::printf("benchmark failed: %s answered 0x%08lx\n", what, static_cast<unsigned long>(hr));
    std::exit(1);
}

inline Variant int_variant(long value) {
    Variant v;
    V_VT(v.raw()) = VT_I4;
    V_I4(v.raw()) = value;
    return v;
}

inline Variant string_variant(const wchar_t* text) { return Variant::of_string(text); }

// The DOM document as the library makes its own: XPath, synchronous, no external entities.
com_ptr<IXMLDOMDocument2> new_raw_document();
com_ptr<_COrvane> new_registry();

// The fixture (fixture.xml in the working directory) loaded into a registry and into a raw document.
struct Fixture {
    com_ptr<_COrvane> registry;
    com_ptr<IXMLDOMDocument2> document;

    Fixture();
    // The text `xml` loaded into both.
    explicit Fixture(BSTR xml);
    com_ptr<_CPropertyGroup> group(const wchar_t* path) const;  // from the root; "" is the root
    com_ptr<IXMLDOMElement> element(const wchar_t* path) const;
};

std::wstring read_text(const wchar_t* file);

}  // namespace bench
