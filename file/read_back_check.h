#pragma once
// Follows a document's text as the DOM writes it and judges whether the platform's parser will
// read it back. The parser reads no element nested deeper than 257 levels and no start tag with
// two attributes of one name, and it reads at most 10,000,000 bytes ahead: a long run of text
// without markup in it (an attribute value, a comment, a CDATA section) far into a large file can
// reach that, while the text of an element cannot. The DOM also writes the value of a namespace
// declaration that came with a loaded document as it stands, so a "<", "&", tab or line break in
// it is no longer the namespace read back. Nesting too deep and a declaration with "<", a tab or a
// line break fail the save at once; a file with an attribute named twice, a declaration with "&"
// or a long run far into it is read back (which costs as much as a load), and every other file is
// taken as it is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane::file {

class ReadBackCheck {
public:
    enum class Verdict {
        Loads,        // nothing in the text is beyond the parser
        MayNotLoad,   // only reading the file back can tell
        WillNotLoad,  // the parser refuses it
    };

    // The next bytes of the document, as the DOM writes them (UTF-8: the markup is ASCII).
    void pass(const char* data, size_t size);

    Verdict verdict() const;
    // Why the file will not load, or may not; empty when it loads.
    std::wstring reason() const;

    // A namespace declaration written with "&" in its value: the element's place among the
    // document's elements in document order (from 1) and the declaration's name. Only reading the
    // file back and comparing tells whether it reads back as the namespace the document holds.
    struct Declaration {
        size_t element;
        std::wstring name;
    };
    const std::vector<Declaration>& declarations_with_references() const noexcept { return m_aReferences; }

private:
    enum class State {
        Text, TagOpen, StartTagName, InStartTag, AttributeName, BeforeValue, Value, EmptyTagEnd,
        EndTag, Bang, Comment, CData, ProcessingInstruction, DocumentType,
    };

    const char* pass_tags(const char* at, const char* end, size_t base, const char* data);
    void step(char c);
    void open_element();
    void close_element();
    void end_attribute_name(std::string_view name);
    void pass_value(std::string_view value);
    void start_run();
    void end_run();
    void note_run(size_t length, size_t end);
    void end_start_tag();
    void note_prefix(std::string_view name, bool element);
    void note_prefix(std::string_view name, size_t colon, bool element);
    bool unsure() const;

    State m_eState = State::Text;
    size_t m_nOffset = 0;
    size_t m_nDepth = 0;
    size_t m_nDeepest = 0;

    // The run of text without markup that is being passed, and the riskiest one seen.
    size_t m_nRunStart = 0;
    size_t m_nLongestFarRun = 0;

    // The start tag being passed: its element's name and the names of its attributes so far.
    std::string m_sElement;
    std::string m_sAttribute;
    std::vector<std::uint32_t> m_aNameHashes;
    std::unordered_set<std::uint32_t> m_aNameHashSet;  // the same hashes, once there are many
    std::string m_sDuplicateElement;
    std::string m_sDuplicateAttribute;

    // Whether the value being passed is a namespace declaration's, and the first declaration
    // whose written value may not read back as itself (with "<": surely not).
    bool m_bDeclarationValue = false;
    bool m_bDeclarationUnreadable = false;
    std::string m_sRiskyElement;
    std::string m_sRiskyDeclaration;

    // What is being matched after "<!": "--", "[CDATA[" or "DOCTYPE", and the last bytes of a
    // comment, CDATA section or processing instruction, to find its end.
    std::string m_sBang;
    char m_cQuote = 0;
    char m_cLast = 0;
    char m_cBeforeLast = 0;
    int m_nBrackets = 0;

    // How many start tags have been passed, and the declarations with "&" among them.
    size_t m_nElements = 0;
    std::vector<Declaration> m_aReferences;

    // The prefixes declared in the start tags that are open (with the depth of their tag), and
    // the prefixes that the start tag being passed uses; the first name whose prefix nothing
    // declares where it is written, which the parser reads back without its prefix.
    std::vector<std::pair<size_t, std::string>> m_aDeclared;
    std::vector<std::string> m_aUsed;
    std::string m_sUndeclaredElement;
    std::string m_sUndeclaredName;

    // A document type declaration is followed only roughly (its internal subset may hold any
    // markup): after one, nothing the check finds is sure.
    bool m_bUnsure = false;
};

}  // namespace orvane::file
