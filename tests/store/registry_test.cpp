// The registry document and the binding of group views, checked on the DOM itself: what a fresh
// document holds, what binding adds (and never removes), the value text node that all views of
// an element share, and what a failed load leaves.
#include "store/property_group.h"
#include "store/registry.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::narrow;

long child_count(const dom::Node& node) { return dom::length(dom::child_nodes(node)); }

dom::Node child(const dom::Node& node, long position) { return dom::item(dom::child_nodes(node), position); }

// The children of a node as "type:name=value" (the DOM hands out a new wrapper for a node on
// every request, so nodes are told apart by what they hold, not by identity).
std::vector<std::wstring> children_of(const dom::Node& node) {
    std::vector<std::wstring> children;
    for (long i = 0; i < child_count(node); ++i) {
        dom::Node c = child(node, i);
        children.push_back(std::to_wstring(dom::node_type(c)) + L":" + std::wstring(dom::node_name(c).view()) +
                           L"=" + std::wstring(dom::node_value(c).view()));
    }
    return children;
}

std::wstring last_text(const dom::Node& node) { return std::wstring(dom::node_value(dom::last_child(node)).view()); }

// A document read from `xml`, straight from the DOM: the nodes before any view touched them.
dom::Document parsed(const wchar_t* xml) {
    dom::Document document = dom::new_document();
    EXPECT_TRUE(dom::load_xml(document, Bstr(xml).get())) << narrow(xml);
    return document;
}

TEST(Registry, FreshDocumentHoldsOnlyTheRootElement) {
    com_ptr<COrvane> registry = make<COrvane>();
    com_ptr<CPropertyGroup> root = registry->Root();
    EXPECT_EQ(root->Name(), L"Root");
    EXPECT_EQ(root->Value(), L"");
    dom::Node element = root->node();
    com_ptr<IXMLDOMDocument> document = dom::owner_document(element);
    EXPECT_EQ(child_count(document.try_as<IXMLDOMNode>()), 1);
    EXPECT_EQ(dom::length(dom::attributes(element)), 0);
    // Reaching the root gave it its value text node, its only child.
    ASSERT_EQ(child_count(element), 1);
    EXPECT_EQ(dom::node_type(child(element, 0)), NODE_TEXT);
    EXPECT_EQ(dom::node_value(child(element, 0)), L"");
}

TEST(Binding, SecuresOneValueTextNodeAndMovesNothing) {
    const struct {
        const wchar_t* xml;
        const wchar_t* value;
        bool adds;  // an empty text node after the last child
    } cases[] = {
        {L"<r/>", L"", true},
        {L"<r>x</r>", L"x", false},
        {L"<r><a/></r>", L"", true},
        {L"<r>x<a/></r>", L"", true},
        {L"<r><a/>y</r>", L"y", false},
        {L"<r><![CDATA[c]]></r>", L"", true},
        {L"<r><!--c--></r>", L"", true},
        {L"<r><?pi data?></r>", L"", true},
    };
    for (const auto& c : cases) {
        const std::string what = narrow(c.xml);
        dom::Document document = parsed(c.xml);
        dom::Node element = dom::first_child(document);
        std::vector<std::wstring> expected = children_of(element);
        if (c.adds) expected.push_back(std::to_wstring(NODE_TEXT) + L":#text=");

        com_ptr<CPropertyGroup> group = CPropertyGroup::bound_to(element);
        EXPECT_EQ(group->Value(), c.value) << what;
        EXPECT_EQ(children_of(element), expected) << what;

        // A second view finds that node and adds nothing; both write the element's last child.
        com_ptr<CPropertyGroup> again = CPropertyGroup::bound_to(element);
        EXPECT_EQ(children_of(element), expected) << what;
        again->Value(Bstr(L"both").get());
        EXPECT_EQ(group->Value(), L"both") << what;
        EXPECT_EQ(last_text(element), L"both") << what;
        EXPECT_EQ(child_count(element), static_cast<long>(expected.size())) << what;
    }
}

TEST(Binding, ValueOfAGroupWithSubGroupsStaysInItsTextNode) {
    dom::Document document = parsed(L"<r><a/><b/>old</r>");
    dom::Node element = dom::first_child(document);
    com_ptr<CPropertyGroup> group = CPropertyGroup::bound_to(element);
    for (const wchar_t* value : {L"new", L"", L"  spaced  ", L"<not markup>"}) {
        group->Value(Bstr(value).get());
        EXPECT_EQ(CPropertyGroup::bound_to(element)->Value(), value);
        EXPECT_EQ(child_count(element), 3);
        EXPECT_EQ(last_text(element), value);
    }
    // A null string is the empty string.
    group->Value(nullptr);
    EXPECT_EQ(group->Value(), L"");
}

TEST(Binding, NameIncludesTheNamespacePrefix) {
    dom::Document document = parsed(L"<p:r xmlns:p='urn:orvane-test'>v</p:r>");
    EXPECT_EQ(CPropertyGroup::bound_to(dom::first_child(document))->Name(), L"p:r");
}

TEST(Binding, ADetachedElementStillAnswers) {
    com_ptr<COrvane> registry = make<COrvane>();
    Bstr xml(L"<r><g>gv</g></r>");
    ASSERT_TRUE(registry->LoadXML(xml.get()));
    dom::Node root = registry->Root()->node();
    com_ptr<CPropertyGroup> group = CPropertyGroup::bound_to(child(root, 0));
    dom::remove_child(root, group->node());
    EXPECT_EQ(group->Name(), L"g");
    EXPECT_EQ(group->Value(), L"gv");
    group->Value(Bstr(L"changed").get());
    EXPECT_EQ(group->Value(), L"changed");
    EXPECT_EQ(child_count(registry->Root()->node()), 1);  // only the root's value text node is left
}

TEST(Binding, NoNodeIsObjectNotSet) {
    HRESULT hr = guarded(IID_NULL, [] { CPropertyGroup::bound_to(nullptr); });
    EXPECT_EQ(hr, hresult_of(ErrorNumber::ObjectNotSet));
}

// Only elements are groups: binding any other node is a type mismatch and leaves the node as it
// was (the platform's DOM would let most of them take the value text node).
TEST(Binding, ANodeThatIsNoElementIsATypeMismatch) {
    const struct {
        const char* what;
        const wchar_t* xml;
    } cases[] = {
        {"a text node", L"<r>text</r>"},
        {"a comment", L"<r><!--c--></r>"},
        {"a processing instruction", L"<r><?pi data?></r>"},
        {"a CDATA section", L"<r><![CDATA[c]]></r>"},
    };
    for (const auto& c : cases) {
        dom::Document document = parsed(c.xml);
        dom::Node node = dom::first_child(dom::first_child(document));
        HRESULT hr = guarded(IID_NULL, [&] { CPropertyGroup::bound_to(node); });
        EXPECT_EQ(hr, hresult_of(ErrorNumber::TypeMismatch)) << c.what;
        EXPECT_FALSE(dom::first_child(node)) << c.what;
    }
}

// The root group is the top element: what stands before it (a declaration, a comment, a processing
// instruction, a document type declaration) is left where it is, and gains no child.
TEST(Registry, RootIsTheTopElementPastWhatStandsBeforeIt) {
    const struct {
        const char* what;
        const wchar_t* xml;
        long before;  // the document's children before the top element
    } cases[] = {
        {"an XML declaration", L"<?xml version='1.0' encoding='UTF-8'?><top a='1'>v</top>", 1},
        {"a comment", L"<!--do not edit--><top a='1'>v</top>", 1},
        {"a processing instruction", L"<?xml-stylesheet href='s.xsl'?><top a='1'>v</top>", 1},
        {"a document type declaration", L"<!DOCTYPE top><top a='1'>v</top>", 1},
        {"all of them", L"<?xml version='1.0'?><!--c--><?pi d?><!DOCTYPE top><top a='1'>v</top><!--after-->", 4},
    };
    for (const auto& c : cases) {
        com_ptr<COrvane> registry = make<COrvane>();
        ASSERT_TRUE(registry->LoadXML(Bstr(c.xml).get())) << c.what;
        com_ptr<CPropertyGroup> root = registry->Root();
        EXPECT_EQ(root->Name(), L"top") << c.what;
        EXPECT_EQ(root->Value(), L"v") << c.what;
        root->Value(Bstr(L"w").get());
        EXPECT_EQ(registry->Root()->Value(), L"w") << c.what;
        const dom::Node document = dom::owner_document(root->node()).try_as<IXMLDOMNode>();
        ASSERT_GT(child_count(document), c.before) << c.what;
        EXPECT_EQ(dom::node_name(child(document, c.before)), L"top") << c.what;
        for (long i = 0; i < c.before; ++i) {
            const dom::Node node = child(document, i);
            const DOMNodeType type = dom::node_type(node);
            EXPECT_NE(type, NODE_ELEMENT) << c.what << " " << i;
            // The platform's DOM answers no children of a document type declaration at all.
            if (type != NODE_DOCUMENT_TYPE) {
                EXPECT_FALSE(dom::first_child(node)) << c.what << " " << i;
            }
        }
    }
}

TEST(Registry, ADocumentWithoutAnElementHasNoRoot) {
    com_ptr<COrvane> registry = make<COrvane>();
    ASSERT_TRUE(registry->LoadXML(Bstr(L"<!--c--><top/>").get()));
    const dom::Node top = registry->Root()->node();
    dom::remove_child(dom::owner_document(top).try_as<IXMLDOMNode>(), top);
    Bstr description;
    HRESULT hr = guarded(IID_NULL, [&] { registry->Root(); });
    EXPECT_EQ(hr, hresult_of(ErrorNumber::ObjectNotSet));
    com_ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    info->GetDescription(description.put());
    EXPECT_EQ(description, L"The document holds no element, so it has no root group");
}

TEST(Registry, FailedLoadLeavesAFreshDocumentAndOldViewsTheirNodes) {
    com_ptr<COrvane> registry = make<COrvane>();
    Bstr good(L"<settings a='1'><child/>text</settings>");
    ASSERT_TRUE(registry->LoadXML(good.get()));
    com_ptr<CPropertyGroup> old = registry->Root();

    Bstr bad(L"<settings");
    EXPECT_FALSE(registry->LoadXML(bad.get()));
    dom::Node root = registry->Root()->node();
    EXPECT_EQ(dom::node_name(root), L"Root");
    EXPECT_EQ(dom::length(dom::attributes(root)), 0);
    EXPECT_EQ(child_count(root), 1);
    EXPECT_EQ(child_count(dom::owner_document(root).try_as<IXMLDOMNode>()), 1);
    // The old view holds the old document's element, which the new document does not reach.
    EXPECT_EQ(old->Name(), L"settings");
    EXPECT_EQ(old->Value(), L"text");
    old->Value(Bstr(L"written").get());
    EXPECT_EQ(old->Value(), L"written");
    EXPECT_EQ(registry->Root()->Value(), L"");

    Bstr missing(L"no-such-file-of-the-registry-test.xml");
    ASSERT_TRUE(registry->LoadXML(good.get()));
    EXPECT_FALSE(registry->Load(missing.get()));
    EXPECT_EQ(registry->Root()->Name(), L"Root");
}

// Leaves the stack below the caller full of a pattern with no zero in it, as a long run of calls
// may leave it.
__attribute__((noinline)) void fill_the_stack_below(size_t bytes) {
    volatile char* block = static_cast<volatile char*>(__builtin_alloca(bytes));
    for (size_t i = 0; i < bytes; ++i) block[i] = 'A';
}

// The platform's loader makes a file's full path in a buffer of MAX_PATH characters; a longer one
// it read from that buffer unfilled, which over a stack left full ran the process out of stack.
// A file of such a path that exists loads (the library opens it itself); a missing one answers
// False, whatever the stack holds.
TEST(Registry, ALoadOfAPathLongerThanTheLoadersBufferAnswersWithoutDying) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"orvane-long-path-" + std::to_wstring(GetCurrentProcessId());
    // (A folder that a killed run left is used again.)
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring inner = folder + L"\\" + std::wstring(200, L'd');
    ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring existing = inner + L"\\" + std::wstring(100, L'f') + L".xml";
    const HANDLE file = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "<Root a='1'/>", 13, &written, nullptr);
    CloseHandle(file);
    com_ptr<COrvane> registry = make<COrvane>();
    EXPECT_TRUE(registry->Load(Bstr(existing).get()));
    EXPECT_EQ(dom::length(dom::attributes(registry->Root()->node())), 1);
    const Bstr missing(std::wstring(300, L'a'));
    for (int i = 0; i < 3; ++i) {
        fill_the_stack_below(65536);
        EXPECT_FALSE(registry->Load(missing.get()));
    }
    EXPECT_EQ(registry->Root()->Name(), L"Root");
    DeleteFileW(existing.c_str());
    RemoveDirectoryW(inner.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace orvane
