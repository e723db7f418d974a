#include "file/read_back_check.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvane::file {

namespace {

// The parser reads the top element and at most 256 levels below it.
constexpr size_t kDeepestReadableNesting = 257;

// Runs shorter than this never reach the parser's limit wherever they stand (measured: values of
// 450 bytes are read anywhere, values of 490 bytes past the first 10 MB are not), and no run
// that ends within the first 8 MB does.
constexpr size_t kLongRun = 200;
constexpr size_t kFarOffset = 8000000;

// A start tag with this many attributes finds its duplicates through a set instead of a scan.
constexpr size_t kAttributesScanned = 16;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes that end a name, looked up in a table: names make up most of the markup.
constexpr auto kEndsName = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'=', '>', '/', ' ', '\t', '\n', '\r'}) table[c] = true;
    return table;
}();

bool ends_name(char c) { return kEndsName[static_cast<unsigned char>(c)]; }

// The first `stop` in [at, end), or end. Most runs are a few bytes long and are scanned here;
// memchr is left the rest of a long one.
const char* find(const char* at, const char* end, char stop) {
    const char* const quick = end - at > 32 ? at + 32 : end;
    for (; at < quick; ++at) {
        if (*at == stop) return at;
    }
    if (at == end) return end;
    const void* found = std::memchr(at, stop, static_cast<size_t>(end - at));
    return found ? static_cast<const char*>(found) : end;
}

std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

bool is_declaration_name(std::string_view name) {
    if (name.size() < 5 || name[0] != 'x' || name[1] != 'm') return false;  // most names, at once
    return name == "xmlns" || (name.size() > 6 && name.substr(0, 6) == "xmlns:");
}

bool starts(const std::string& text, const char* with) { return std::strncmp(with, text.c_str(), text.size()) == 0; }

}  // namespace

void ReadBackCheck::pass(const char* data, size_t size) {
    // A text in another encoding (one that begins with a byte order mark) is not followed here.
    if (m_nOffset == 0 && size > 0 && static_cast<unsigned char>(data[0]) >= 0xFE) m_bUnsure = true;
    const size_t base = m_nOffset;
    const char* at = data;
    const char* const end = data + size;
    while (at < end) {
        if (m_eState == State::Text || m_eState == State::InStartTag) at = pass_tags(at, end, base, data);
        if (at == end) break;
        // What the quick pass leaves (a tag cut by the end of the write, comments, CDATA sections,
        // processing instructions, long runs) is stepped through byte by byte.
        const char* next = at;
        switch (m_eState) {
        case State::Value:
            next = find(at, end, m_cQuote);
            pass_value(std::string_view(at, static_cast<size_t>(next - at)));
            break;
        case State::EndTag:
            next = find(at, end, '>');
            break;
        case State::StartTagName:
        case State::AttributeName:
            while (next < end && !ends_name(*next)) ++next;
            (m_eState == State::StartTagName ? m_sElement : m_sAttribute).append(at, static_cast<size_t>(next - at));
            break;
        default:
            break;
        }
        if (next == end) break;
        m_nOffset = base + static_cast<size_t>(next - data);
        step(*next);
        at = next + 1;
    }
    m_nOffset = base + size;
}

// Text and the tags the DOM writes make up most of a document: whole tags and attributes are
// passed here at once, as long as each lies within this write. Answers where the byte-by-byte
// steps take over, in the state they start from (Text or InStartTag).
const char* ReadBackCheck::pass_tags(const char* at, const char* end, size_t base, const char* data) {
    while (at < end) {
        if (m_eState == State::Text) {
            const char* const open = find(at, end, '<');
            if (open == end || end - open < 2) return open;
            if (open[1] == '/') {
                const char* const close = find(open + 2, end, '>');
                if (close == end) return open;
                close_element();
                at = close + 1;
                continue;
            }
            if (open[1] == '!' || open[1] == '?') return open;
            const char* name_end = open + 1;
            while (name_end < end && !ends_name(*name_end)) ++name_end;
            if (name_end == end) return open;
            m_sElement.assign(open + 1, static_cast<size_t>(name_end - open - 1));
            open_element();
            m_eState = State::InStartTag;
            at = name_end;
        }
        // Within a start tag, at an attribute or at the tag's end.
        while (at < end && is_space(*at)) ++at;
        if (at == end) return at;
        if (*at == '>') {
            end_start_tag();
            m_eState = State::Text;
            ++at;
            continue;
        }
        if (*at == '/') {
            if (end - at < 2 || at[1] != '>') return at;
            end_start_tag();
            close_element();
            m_eState = State::Text;
            at += 2;
            continue;
        }
        const char* equals = at;
        while (equals < end && !ends_name(*equals)) ++equals;
        if (end - equals < 2 || *equals != '=' || (equals[1] != '"' && equals[1] != '\'')) return at;
        const char* const value = equals + 2;
        const char* const close = find(value, end, equals[1]);
        if (close == end) return at;
        end_attribute_name(std::string_view(at, static_cast<size_t>(equals - at)));
        pass_value(std::string_view(value, static_cast<size_t>(close - value)));
        note_run(static_cast<size_t>(close - value), base + static_cast<size_t>(close - data));
        at = close + 1;
    }
    return at;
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
            open_element();
            m_eState = State::StartTagName;
        }
        break;
    case State::StartTagName:
        if (is_space(c)) m_eState = State::InStartTag;
        else if (c == '>') end_start_tag(), m_eState = State::Text;
        else if (c == '/') end_start_tag(), m_eState = State::EmptyTagEnd;
        else m_sElement += c;
        break;
    case State::InStartTag:
        if (c == '>') end_start_tag(), m_eState = State::Text;
        else if (c == '/') end_start_tag(), m_eState = State::EmptyTagEnd;
        else if (!is_space(c)) {
            m_sAttribute.assign(1, c);
            m_eState = State::AttributeName;
        }
        break;
    case State::AttributeName:
        if (c == '=' || is_space(c)) {
            end_attribute_name(m_sAttribute);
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
            m_eState = State::CData;
        } else if (m_sBang == "DOCTYPE" || !(starts(m_sBang, "--") || starts(m_sBang, "[CDATA[") ||
                                             starts(m_sBang, "DOCTYPE"))) {
            m_bUnsure = true;
            m_cQuote = 0;
            m_nBrackets = 0;
            m_eState = State::DocumentType;
        }
        break;
    case State::Comment:
    case State::CData:
    case State::ProcessingInstruction: {
        const char closer = m_eState == State::Comment ? '-' : m_eState == State::CData ? ']' : '?';
        const bool closes = c == '>' && m_cLast == closer &&
                            (m_eState == State::ProcessingInstruction || m_cBeforeLast == closer);
        if (closes) {
            end_run();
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
            --m_nBrackets;
        } else if (c == '>' && m_nBrackets <= 0) {
            m_eState = State::Text;
        }
        break;
    }
}

void ReadBackCheck::open_element() {
    m_aNameHashes.clear();
    // (Clearing a set clears its buckets, however few names it holds: most tags never fill one.)
    if (!m_aNameHashSet.empty()) m_aNameHashSet.clear();
    m_aUsed.clear();
    ++m_nElements;
    m_nDeepest = std::max(m_nDeepest, ++m_nDepth);
}

void ReadBackCheck::close_element() {
    while (!m_aDeclared.empty() && m_aDeclared.back().first >= m_nDepth) m_aDeclared.pop_back();
    if (m_nDepth > 0) --m_nDepth;
}

// A prefix is in scope from the start tag that declares it, wherever in the tag the declaration
// stands: the names of a tag are judged at its end. "xml" is always declared.
void ReadBackCheck::note_prefix(std::string_view name, bool element) {
    // (Names are short: a loop finds the colon sooner than a call to the library's search.)
    size_t colon = 0;
    while (colon < name.size() && name[colon] != ':') ++colon;
    note_prefix(name, colon, element);
}

// The same, for a name whose first colon is known to be at `colon` (its size where it has none).
void ReadBackCheck::note_prefix(std::string_view name, size_t colon, bool element) {
    if (colon == name.size() || colon == 0) return;
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "xml") return;
    if (!element && prefix == "xmlns") {
        m_aDeclared.emplace_back(m_nDepth, std::string(name.substr(colon + 1)));
        return;
    }
    m_aUsed.emplace_back(name);
}

void ReadBackCheck::end_start_tag() {
    note_prefix(m_sElement, true);
    if (m_aUsed.empty() || !m_sUndeclaredName.empty()) return;
    for (const std::string& name : m_aUsed) {
        const std::string_view prefix = std::string_view(name).substr(0, name.find(':'));
        const bool declared = std::any_of(m_aDeclared.begin(), m_aDeclared.end(),
                                          [&](const auto& declaration) { return declaration.second == prefix; });
        if (!declared) {
            m_sUndeclaredElement = m_sElement;
            m_sUndeclaredName = name;
            return;
        }
    }
}

// Names are told apart by a hash: two names of one hash are taken as one name, which makes the file
// be read back, so that two names that only share a hash cost time and never a save.
void ReadBackCheck::end_attribute_name(std::string_view name) {
    // One pass over the name gives its hash and its first colon.
    std::uint32_t hash = 0x811c9dc5u ^ static_cast<std::uint32_t>(name.size());
    size_t colon = name.size();
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && colon == name.size()) colon = i;
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 0x01000193u;
    }
    note_prefix(name, colon, false);
    m_bDeclarationValue = is_declaration_name(name);
    if (m_bDeclarationValue && name.data() != m_sAttribute.data()) m_sAttribute.assign(name);
    bool duplicate = false;
    if (m_aNameHashes.size() < kAttributesScanned) {
        duplicate = std::find(m_aNameHashes.begin(), m_aNameHashes.end(), hash) != m_aNameHashes.end();
        m_aNameHashes.push_back(hash);
        if (m_aNameHashes.size() == kAttributesScanned) {
            m_aNameHashSet.insert(m_aNameHashes.begin(), m_aNameHashes.end());
        }
    } else {
        duplicate = !m_aNameHashSet.insert(hash).second;
    }
    if (duplicate && m_sDuplicateAttribute.empty()) {
        m_sDuplicateElement = m_sElement;
        m_sDuplicateAttribute = name;
    }
}

// The DOM writes a loaded declaration's value as it stands, and one added since the load escaped:
// a "<" is never read, a tab or line break is read as a space (a reader normalises attribute
// values), and an "&" may be a reference the DOM wrote or a bare one, which only reading the file
// back tells.
void ReadBackCheck::pass_value(std::string_view value) {
    if (!m_bDeclarationValue) return;
    if (value.find('&') != std::string_view::npos &&
        (m_aReferences.empty() || m_aReferences.back().element != m_nElements ||
         m_aReferences.back().name != wide(m_sAttribute))) {
        m_aReferences.push_back({m_nElements, wide(m_sAttribute)});
    }
    if (m_bDeclarationUnreadable) return;
    const bool unreadable = value.find_first_of("<\t\n\r") != std::string_view::npos;
    if (!unreadable && (!m_sRiskyDeclaration.empty() || value.find('&') == std::string_view::npos)) return;
    m_bDeclarationUnreadable = unreadable;
    m_sRiskyElement = m_sElement;
    m_sRiskyDeclaration = m_sAttribute;
}

// A run starts after the byte being passed and ends before it.
void ReadBackCheck::start_run() { m_nRunStart = m_nOffset + 1; }

void ReadBackCheck::end_run() { note_run(m_nOffset - m_nRunStart, m_nOffset); }

void ReadBackCheck::note_run(size_t length, size_t end) {
    if (length >= kLongRun && end > kFarOffset) m_nLongestFarRun = std::max(m_nLongestFarRun, length);
}

bool ReadBackCheck::unsure() const { return m_bUnsure || m_eState != State::Text || m_nDepth != 0; }

ReadBackCheck::Verdict ReadBackCheck::verdict() const {
    if (m_nDeepest > kDeepestReadableNesting || m_bDeclarationUnreadable || !m_sUndeclaredName.empty()) {
        return unsure() ? Verdict::MayNotLoad : Verdict::WillNotLoad;
    }
    return unsure() || m_nLongestFarRun || !m_sDuplicateAttribute.empty() || !m_sRiskyDeclaration.empty()
               ? Verdict::MayNotLoad
               : Verdict::Loads;
}

std::wstring ReadBackCheck::reason() const {
    if (unsure()) return L"the XML component could not read it";
    if (m_nDeepest > kDeepestReadableNesting) {
        return L"its groups are nested more than 256 levels below the top group, and the XML component reads no deeper";
    }
    if (m_bDeclarationUnreadable || (m_sUndeclaredName.empty() && !m_sRiskyDeclaration.empty())) {
        return L"the namespace declaration \"" + wide(m_sRiskyDeclaration) + L"\" of the element \"" +
               wide(m_sRiskyElement) +
               L"\" holds \"<\", \"&\", a tab or a line break, which the XML component writes unescaped";
    }
    if (!m_sUndeclaredName.empty()) {
        return L"the element \"" + wide(m_sUndeclaredElement) + L"\" would be written with the name \"" +
               wide(m_sUndeclaredName) +
               L"\", whose prefix nothing declares where it stands (a copy taken from below its declaration), "
               L"and would read back without it";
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

}  // namespace orvane::file
