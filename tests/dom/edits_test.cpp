// The count of edits: every adapter call that changes which nodes a node holds advances it, and a
// change of a value alone does not. A walk trusts what it remembers exactly while the count
// stands still, so a change that goes uncounted would let it hand out a node from where it was.

#include "dom/dom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane::dom {
namespace {

// A small document with a root, two groups and two properties.
struct Sample {
    Document document = new_document();
    Element root;
    Element group;

    Sample() {
        EXPECT_TRUE(load_xml(document, Bstr(L"<R a=\"1\" b=\"2\"><g>x</g><h>y</h>r</R>").get()));
        root = as_element(first_child(document));
        group = as_element(first_child(root));
    }
};

com_ptr<IStream> stream_of(const std::string& bytes) {
    com_ptr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    const LARGE_INTEGER start = {};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

struct Case {
    const char* name;
    std::function<void(Sample&)> call;
};

TEST(EditCount, AdvancesOnEveryCallThatChangesWhichNodesANodeHolds) {
    const Case cases[] = {
        {"load", [](Sample& d) { load(d.document, Bstr(L"no such file.xml").get()); }},
        {"load_xml", [](Sample& d) { load_xml(d.document, Bstr(L"<S/>").get()); }},
        {"read_from", [](Sample& d) { read_from(d.document, stream_of("<S/>").get()); }},
        {"append_child", [](Sample& d) { append_child(d.root, create_element(d.root, Bstr(L"n").get())); }},
        {"insert_before",
         [](Sample& d) { insert_before(d.root, create_element(d.root, Bstr(L"n").get()), d.group); }},
        {"remove_child", [](Sample& d) { remove_child(d.root, d.group); }},
        {"set_attribute", [](Sample& d) { set_attribute(d.root, Bstr(L"c").get(), Bstr(L"3").get()); }},
        {"remove_attribute",
         [](Sample& d) { remove_attribute(attributes(d.root), d.root, Bstr(L"a").get()); }},
        {"remove_attribute_at", [](Sample& d) { remove_attribute_at(attributes(d.root), d.root, 1); }},
    };
    for (const Case& c : cases) {
        Sample d;
        const std::uint64_t before = edit_count();
        c.call(d);
        EXPECT_GT(edit_count(), before) << c.name;
    }
}

TEST(EditCount, StandsStillWhileOnlyValuesChange) {
    const Case cases[] = {
        {"set_node_value", [](Sample& d) { set_node_value(last_child(d.group), Bstr(L"z").get()); }},
        {"set_value",
         [](Sample& d) { set_value(get_attribute_node(d.root, Bstr(L"a").get()), Bstr(L"9").get()); }},
        {"lookups", [](Sample& d) { select_single_node(d.root, Bstr(L"h").get()); }},
    };
    for (const Case& c : cases) {
        Sample d;
        const std::uint64_t before = edit_count();
        c.call(d);
        EXPECT_EQ(edit_count(), before) << c.name;
    }
}

}  // namespace
}  // namespace orvane::dom
