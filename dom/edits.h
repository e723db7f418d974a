#pragma once
// How many times the library has changed which nodes a node of a document holds, or in which
// order: children or attributes added or removed, a document loaded anew. Each such change is one
// call of the adapter's, and every one of them is made through one place in it (`changing`, in
// dom/dom.cpp), which counts it here, in every document alike. What a walk remembers of where a
// node stood stays true exactly while this count is unchanged. A text's or an attribute's value
// changing moves no node and is not counted.

#include <msxml2.h>

#include <cstdint>

namespace orvane::dom {

std::uint64_t edit_count();

// One change as the adapter is about to make it. The nodes are the call's own arguments.
struct Change {
    enum class Kind {
        Insertion,   // `child` goes into `parent`, before `reference` (appended where that is null)
        Removal,     // `child` is taken out of `parent`
        Attributes,  // an attribute of `parent` is set or taken out
        Load,        // `parent`, a document, is loaded anew
    };
    Kind kind;
    IXMLDOMNode* parent;
    IXMLDOMNode* child = nullptr;
    IXMLDOMNode* reference = nullptr;
};

namespace detail {
void count_edit();  // the adapter's one place of change, before each change
}  // namespace detail

}  // namespace orvane::dom
