/*
 * Walks a document's bytes as they are written and predicts whether the platform's parser will
 * read them back, without building a tree. pass() feeds step(), a state machine that tracks markup
 * and reports openings, closings, attribute names and long runs to small helpers. These leave
 * behind the deepest nesting, the first duplicate attribute and the longest far run, from which
 * verdict() and reason() answer. State carries over between calls, so a chunk may end anywhere,
 * even inside a tag; the answers count only after the last chunk, since an unfinished document is
 * unsure.
 */
#include "dom/read_back_check.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace orvane::dom {

namespace {

// The parser reads the top element and at most 256 levels below it.
constexpr size_t kDeepestReadableNesting = 257;

// Runs shorter than this never reach the parser's limit wherever they stand (measured: values of
// 450 bytes are read anywhere, values of 490 bytes past the first 10 MB are not), and no run
// that ends within the first 8 MB does.
constexpr size_t kLongRun = 200;
// Counted in decimal bytes from the start of the document. save() reads a file back above the same
// figure, so a smaller file can never record a far run.
constexpr size_t kFarOffset = 8000000;

// A start tag with this many attributes finds its duplicates through a set instead of a scan.
constexpr size_t kAttributesScanned = 16;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first call measures, the second converts. With no flags set, malformed UTF-8 becomes
// replacement characters instead of failing, and an empty string gives length 0 and an empty
// result.
std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

// True while text is a beginning of with, not the other way round: "[CD" fits "[CDATA[", but "[CX"
// does not. A text longer than with fails at its terminator.
bool starts(const std::string& text, const char* with) { return std::strncmp(with, text.c_str(), text.size()) == 0; }

}  // namespace

void ReadBackCheck::pass(const char* data, size_t size) {
    // A text in another encoding (one that begins with a byte order mark) is not followed here.
    if (m_nOffset == 0 && size > 0 && static_cast<unsigned char>(data[0]) >= 0xFE) m_bUnsure = true;
    const char* at = data;
    const char* const end = data + size;
    while (at < end) {
        // Text and attribute values make up most of a document: they are skipped to their end.
        const char stop = m_eState == State::Text ? '<' : m_eState == State::Value ? m_cQuote : 0;
        // Zero means that the current state has to see every byte.
        if (stop) {
            const char* next = static_cast<const char*>(std::memchr(at, stop, static_cast<size_t>(end - at)));
            if (!next) {
                m_nOffset += static_cast<size_t>(end - at);
                return;
            }
            m_nOffset += static_cast<size_t>(next - at);
            at = next;
        }
        step(*at++);
        // Counted after the step, so that start_run() and end_run() see the offset of the byte
        // being handled.
        ++m_nOffset;
    }
}

void ReadBackCheck::step(char c) {
    switch (m_eState) {
    case State::Text:
        if (c == '<') m_eState = State::TagOpen;
        break;
    case State::TagOpen:
        if (c == '/') {
            m_eState = State::EndTag;
        } else if (c == '!') {
            m_sBang.clear();
            m_eState = State::Bang;
        } else if (c == '?') {
            start_run();
            m_eState = State::ProcessingInstruction;
        } else {
            m_sElement.assign(1, c);
            // The level is counted at the first byte of the name; only "/>" or an end tag takes it
            // back.
            open_element();
            m_eState = State::StartTagName;
        }
        break;
    case State::StartTagName:
        if (is_space(c)) m_eState = State::InStartTag;
        else if (c == '>') m_eState = State::Text;
        else if (c == '/') m_eState = State::EmptyTagEnd;
        else m_sElement += c;
        break;
    case State::InStartTag:
        if (c == '>') m_eState = State::Text;
        else if (c == '/') m_eState = State::EmptyTagEnd;
        else if (!is_space(c)) {
            m_sAttribute.assign(1, c);
            m_eState = State::AttributeName;
        }
        break;
    case State::AttributeName:
        if (c == '=' || is_space(c)) {
            // Either "=" or a space ends the name. In a = "1" the space does, and BeforeValue then
            // skips the "=" and the second space.
            end_attribute_name();
            m_eState = State::BeforeValue;
        } else {
            m_sAttribute += c;
        }
        break;
    case State::BeforeValue:
        if (c == '"' || c == '\'') {
            m_cQuote = c;
            start_run();
            m_eState = State::Value;
        } else if (c != '=' && !is_space(c)) {
            // An attribute without a quoted value is not well-formed, so the scan goes on but its
            // findings are no longer certain.
            m_bUnsure = true;
            m_eState = State::InStartTag;
        }
        break;
    case State::Value:
        // The quote that closes it: pass() skips everything else.
        end_run();
        m_eState = State::InStartTag;
        break;
    case State::EmptyTagEnd:
        if (c != '>') m_bUnsure = true;
        close_element();
        m_eState = State::Text;
        break;
    case State::EndTag:
        if (c == '>') {
            close_element();
            m_eState = State::Text;
        }
        break;
    case State::Bang:
        m_sBang += c;
        if (m_sBang == "--") {
            start_run();
            m_eState = State::Comment;
        } else if (m_sBang == "[CDATA[") {
            start_run();
            // Unfinished openings such as "[CDA" match none of these branches and wait for the
            // next byte. A declaration that can no longer become a comment or CDATA section is
            // passed over like a document type.
            m_eState = State::CData;
        } else if (m_sBang == "DOCTYPE" || !(starts(m_sBang, "--") || starts(m_sBang, "[CDATA[") ||
                                             starts(m_sBang, "DOCTYPE"))) {
            m_bUnsure = true;
            // The quote is shared with attribute values and still holds the last one's; left set,
            // it would make the declaration seem to begin inside a quoted string.
            m_cQuote = 0;
            m_nBrackets = 0;
            m_eState = State::DocumentType;
        }
        break;
    case State::Comment:
    case State::CData:
    case State::ProcessingInstruction: {
        const char closer = m_eState == State::Comment ? '-' : m_eState == State::CData ? ']' : '?';
        // A comment needs "-->" and CDATA "]]>", so both preceding bytes must match; an
        // instruction needs only "?>".
        const bool closes = c == '>' && m_cLast == closer &&
                            (m_eState == State::ProcessingInstruction || m_cBeforeLast == closer);
        if (closes) {
            end_run();
            // Otherwise the dashes that closed one comment would let "<!-->" close the next at
            // once.
            m_cLast = m_cBeforeLast = 0;
            m_eState = State::Text;
        } else {
            m_cBeforeLast = m_cLast;
            m_cLast = c;
        }
        break;
    }
    case State::DocumentType:
        if (m_cQuote) {
            if (c == m_cQuote) m_cQuote = 0;
        } else if (c == '"' || c == '\'') {
            m_cQuote = c;
        } else if (c == '[') {
            ++m_nBrackets;
        } else if (c == ']') {
            // In <!DOCTYPE r [<!ELEMENT r ANY>]> the first ">" comes at one open bracket and is
            // passed over; the second, at none, ends the declaration.
            --m_nBrackets;
        } else if (c == '>' && m_nBrackets <= 0) {
            m_eState = State::Text;
        }
        break;
    }
}

void ReadBackCheck::open_element() {
    m_aAttributes.clear();
    m_aAttributeSet.clear();
    m_nDeepest = std::max(m_nDeepest, ++m_nDepth);
}

void ReadBackCheck::close_element() {
    // An end tag with nothing open leaves the depth at zero rather than going below it.
    if (m_nDepth > 0) --m_nDepth;
}

void ReadBackCheck::end_attribute_name() {
    bool duplicate = false;
    if (m_aAttributes.size() < kAttributesScanned) {
        duplicate = std::find(m_aAttributes.begin(), m_aAttributes.end(), m_sAttribute) != m_aAttributes.end();
        m_aAttributes.push_back(m_sAttribute);
        // The sixteenth name is still found by scanning the fifteen before it, then all sixteen
        // fill the set. From the seventeenth on only the set is used, so it must hold the earlier
        // names too.
        if (m_aAttributes.size() == kAttributesScanned) {
            m_aAttributeSet.insert(m_aAttributes.begin(), m_aAttributes.end());
        }
    } else {
        duplicate = !m_aAttributeSet.insert(m_sAttribute).second;
    }
    // Only the first duplicate is kept, with its element, for reason() to name.
    if (duplicate && m_sDuplicateAttribute.empty()) {
        m_sDuplicateElement = m_sElement;
        m_sDuplicateAttribute = m_sAttribute;
    }
}

// A run starts after the byte being passed and ends before it.
void ReadBackCheck::start_run() { m_nRunStart = m_nOffset + 1; }

void ReadBackCheck::end_run() {
    const size_t length = m_nOffset - m_nRunStart;
    // Where the run ends decides, not where it starts. A value with its quotes at 8,000,000 and
    // 8,000,301 starts at 8,000,001 and records 300 bytes; the same value ending at 8,000,000 or
    // earlier records nothing.
    if (length >= kLongRun && m_nOffset > kFarOffset) m_nLongestFarRun = std::max(m_nLongestFarRun, length);
}

// Ending inside markup or with elements still open counts as unsure too.
bool ReadBackCheck::unsure() const { return m_bUnsure || m_eState != State::Text || m_nDepth != 0; }

ReadBackCheck::Verdict ReadBackCheck::verdict() const {
    const bool refused = m_nDeepest > kDeepestReadableNesting || !m_sDuplicateAttribute.empty();
    // A certain refusal needs a scan that was followed to the end; with doubt it weakens to
    // MayNotLoad. A far run alone never gives more than that, because its length does not prove
    // that the parser's limit is reached.
    if (refused) return unsure() ? Verdict::MayNotLoad : Verdict::WillNotLoad;
    return unsure() || m_nLongestFarRun ? Verdict::MayNotLoad : Verdict::Loads;
}

std::wstring ReadBackCheck::reason() const {
    // Doubt is tested first, as the details found in a document that was not fully followed may be
    // wrong. The text is empty exactly when verdict() is Loads, so a new cause has to be added to
    // both.
    if (unsure()) return L"the XML component could not read it";
    if (m_nDeepest > kDeepestReadableNesting) {
        return L"its groups are nested more than 256 levels below the top group, and the XML component reads no deeper";
    }
    if (!m_sDuplicateAttribute.empty()) {
        return L"the element \"" + wide(m_sDuplicateElement) + L"\" would have two attributes \"" +
               wide(m_sDuplicateAttribute) + L"\" (the prefixes that the document uses without declaring them are "
                                             L"dropped as it is written)";
    }
    if (m_nLongestFarRun) {
        return L"it holds a value of " + std::to_wstring(m_nLongestFarRun) +
               L" bytes beyond its first 8 MB, and the XML component reads at most 10 MB ahead";
    }
    return {};
}

}  // namespace orvane::dom
