/*
 * Turns a pattern written with operators such as $ieq$ and calls such as index() into XPath 1.0
 * text of the same meaning, without evaluating it. lexemes_of first cuts the pattern into a flat
 * list that ends with an End lexeme. Reader then walks that list once, forward only, through
 * members that call each other from the loosest operator down to a single step, and each joins the
 * XPath its callees return, so no tree is built. Whatever does not fit throws NoPattern, which
 * xpath_of_pattern turns into the one error a caller sees.
 */
#include "dom/pattern_language.h"

#include "dom/xml_text.h"
#include "runtime/errors.h"

#include <winerror.h>

#include <vector>

namespace orvane::dom {

namespace {

// A token stands for a meaning, not a spelling: "||", "or" and "$or$" are all Or, so the grammar
// has one case for them.
enum class Token {
    End, Name, Literal, Number, Slash, DoubleSlash, Parent, Self, Axis, Colon, Open, Close, OpenBracket,
    CloseBracket, At, Comma, Star, Bar, Bang, Or, And, Not, Any, All, Eq, IEq, NEq, INEq, Lt, Gt, LEq, GEq,
    // Comparisons of text by order, ignoring case: XPath 1.0 compares only numbers by order.
    ILt, IGt, ILEq, IGEq,
};

// The text is a copy of what was written, quotes of a literal included. Reader puts names,
// literals and numbers from it into the XPath; for operators the token alone counts.
struct Lexeme {
    Token token;
    std::wstring text;
};

// Thrown inside the reader; the caller turns it into the error that names the pattern.
struct NoPattern {};

bool is_space(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Digits, the dot, the hyphen, U+00B7, the combining marks and U+203F to U+2040 may stand inside
// an XML name but not begin one. The colon is left out because it is a lexeme of its own.
bool starts_name(wchar_t c) {
    return c != L':' && is_name_unit(c) && !is_digit(c) && c != L'.' && c != L'-' && c != 0xB7 &&
           !(c >= 0x300 && c <= 0x36F) && !(c >= 0x203F && c <= 0x2040);
}

// The language's operators written as words between dollar signs.
constexpr struct {
    std::wstring_view word;
    Token token;
} kDollarOperators[] = {
    {L"$or$", Token::Or},   {L"$and$", Token::And}, {L"$not$", Token::Not}, {L"$any$", Token::Any},
    {L"$all$", Token::All}, {L"$eq$", Token::Eq},   {L"$ieq$", Token::IEq}, {L"$ne$", Token::NEq},
    {L"$ine$", Token::INEq}, {L"$lt$", Token::Lt},  {L"$ilt$", Token::ILt}, {L"$gt$", Token::Gt},
    {L"$igt$", Token::IGt}, {L"$le$", Token::LEq},  {L"$ile$", Token::ILEq}, {L"$ge$", Token::GEq},
    {L"$ige$", Token::IGEq},
};

// Cuts the pattern into lexemes, dropping the white space between them. There is no arithmetic: a
// "-" that does not continue a name has no token, so "a[-1]" is refused here.
std::vector<Lexeme> lexemes_of(std::wstring_view text) {
    std::vector<Lexeme> out;
    size_t i = 0;
    // Copies the lexeme before moving on, so a length must be counted from the current i, not from
    // the start of the pattern.
    auto take = [&](Token token, size_t length) {
        out.push_back({token, std::wstring(text.substr(i, length))});
        i += length;
    };
    auto next_is = [&](std::wstring_view s) { return text.substr(i, s.size()) == s; };
    // The order of the tests below matters: a longer operator is tried before the shorter one it
    // begins with ("//" before "/", "<=" before "<", "!=" before "!"), and a number before the
    // dot, so that ".5" is not read as Self and 5.
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (is_space(c)) {
            ++i;
        } else if (c == L'"' || c == L'\'') {
            // A literal has no escapes: it runs to the next quote of the same kind, and the other
            // kind may stand inside. XPath 1.0 has the same rule, so the lexeme goes into the
            // result unchanged.
            const size_t close = text.find(c, i + 1);
            if (close == std::wstring_view::npos) throw NoPattern{};
            take(Token::Literal, close - i + 1);
        } else if (is_digit(c) || (c == L'.' && i + 1 < text.size() && is_digit(text[i + 1]))) {
            // For ".5" the first loop takes nothing and the dot branch reads the rest; "12.5" and
            // "12." are each one number too.
            size_t end = i;
            while (end < text.size() && is_digit(text[end])) ++end;
            if (end < text.size() && text[end] == L'.') {
                ++end;
                while (end < text.size() && is_digit(text[end])) ++end;
            }
            take(Token::Number, end - i);
        } else if (starts_name(c)) {
            // Stopping at the colon makes "p:a" three lexemes, which lets Reader tell it from
            // "p:*" and from the axis in "child::a".
            size_t end = i;
            while (end < text.size() && text[end] != L':' && is_name_unit(text[end])) ++end;
            const std::wstring_view name = text.substr(i, end - i);
            if (!is_qualified_name(name)) throw NoPattern{};  // a surrogate that is half of no pair
            take(name == L"and" ? Token::And : name == L"or" ? Token::Or : Token::Name, end - i);
        } else if (c == L'$') {
            bool known = false;
            for (const auto& op : kDollarOperators) {
                if (next_is(op.word)) {
                    take(op.token, op.word.size());
                    known = true;
                    break;
                }
            }
            if (!known) throw NoPattern{};
        } else if (next_is(L"//")) take(Token::DoubleSlash, 2);
        else if (c == L'/') take(Token::Slash, 1);
        else if (next_is(L"..")) take(Token::Parent, 2);
        else if (c == L'.') take(Token::Self, 1);
        else if (next_is(L"::")) take(Token::Axis, 2);
        else if (c == L':') take(Token::Colon, 1);
        else if (c == L'(') take(Token::Open, 1);
        else if (c == L')') take(Token::Close, 1);
        else if (c == L'[') take(Token::OpenBracket, 1);
        else if (c == L']') take(Token::CloseBracket, 1);
        else if (c == L'@') take(Token::At, 1);
        else if (c == L',') take(Token::Comma, 1);
        else if (c == L'*') take(Token::Star, 1);
        else if (next_is(L"||")) take(Token::Or, 2);
        else if (c == L'|') take(Token::Bar, 1);
        else if (next_is(L"&&")) take(Token::And, 2);
        else if (next_is(L"!=")) take(Token::NEq, 2);
        else if (c == L'!') take(Token::Bang, 1);
        else if (c == L'=') take(Token::Eq, 1);
        else if (next_is(L"<=")) take(Token::LEq, 2);
        else if (c == L'<') take(Token::Lt, 1);
        else if (next_is(L">=")) take(Token::GEq, 2);
        else if (c == L'>') take(Token::Gt, 1);
        else throw NoPattern{};  // a character with no meaning in a pattern
    }
    // The reader relies on this last lexeme to see that the pattern is over.
    out.push_back({Token::End, {}});
    return out;
}

// A name test that matches the name as written.
std::wstring named(std::wstring_view qualified_name) { return L"*[name()='" + std::wstring(qualified_name) + L"']"; }

// Text compared without regard to case, as the language's $ieq$ does (letters of ASCII only).
std::wstring case_folded(const std::wstring& operand) {
    // XPath 1.0 has no lower-case function; translate puts for each letter of its second argument
    // the one at the same place in the third, so 'AbC' and 'aBc' both become 'abc'.
    return L"translate(string(" + operand + L"),'ABCDEFGHIJKLMNOPQRSTUVWXYZ','abcdefghijklmnopqrstuvwxyz')";
}

// nodeType() of the language: the DOM's number for the kind of node.
constexpr std::wstring_view kNodeType =
    L"(count(self::*)+3*count(self::text())+7*count(self::processing-instruction())+8*count(self::comment())"
    L"+2*count(self::node()[parent::* and count(.|../@*)=count(../@*)])+9*count(self::node()[not(parent::node())]))";

// A reader over the lexemes: one member for each level of the language's grammar, each answering
// the XPath text of what it read.
class Reader {
public:
    explicit Reader(std::vector<Lexeme> lexemes) : m_aLexemes(std::move(lexemes)) {}

    // Reading must end exactly at End: for "a b" the expression stops after a, and the name left
    // over makes the whole pattern invalid.
    std::wstring whole() {
        std::wstring xpath = expression();
        if (peek() != Token::End) throw NoPattern{};
        return xpath;
    }

private:
    // Deeper nesting than any pattern needs is refused before it could use up the stack.
    static constexpr int kDeepest = 64;

    // Answers End for a place past the list, so looking ahead two lexemes needs no check by the
    // caller.
    Token peek(size_t ahead = 0) const {
        const size_t at = m_nAt + ahead;
        return at < m_aLexemes.size() ? m_aLexemes[at].token : Token::End;
    }
    // Unlike peek this has no bounds check: call it only for a place where peek has just found a
    // token with text.
    const std::wstring& text(size_t ahead = 0) const { return m_aLexemes[m_nAt + ahead].text; }
    bool accept(Token token) {
        if (peek() != token) return false;
        ++m_nAt;
        return true;
    }
    void expect(Token token) {
        if (!accept(token)) throw NoPattern{};
    }

    // Counts one level for as long as a call of expression or unary lasts. Every recursion of the
    // grammar passes through one of the two, so a new recursive member must do so as well or hold
    // a Nested itself. Parentheses cost two levels each: the pattern itself uses 2, so 31 nested
    // pairs reach 64 and the 32nd is refused.
    struct Nested {
        explicit Nested(int& depth) : m_nDepth(++depth) {
            // The destructor does not run when its constructor throws, so the count stays one too
            // high. That does no harm, because NoPattern ends the use of this Reader.
            if (m_nDepth > kDeepest) throw NoPattern{};
        }
        ~Nested() { --m_nDepth; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        int& m_nDepth;
    };

    // Here and in the levels below, operands are joined without added parentheses: XPath ranks or,
    // and, equality, order and union the same way, so "a or b and c" keeps its grouping.
    std::wstring expression() {
        Nested nested(m_nDepth);
        std::wstring left = conjunction();
        while (accept(Token::Or)) left += L" or " + conjunction();
        return left;
    }

    std::wstring conjunction() {
        std::wstring left = equality();
        while (accept(Token::And)) left += L" and " + equality();
        return left;
    }

    std::wstring equality() {
        std::wstring left = relation();
        for (;;) {
            const Token op = peek();
            if (op != Token::Eq && op != Token::NEq && op != Token::IEq && op != Token::INEq) return left;
            ++m_nAt;
            // What has been read so far becomes the left operand, so a chain of comparisons groups
            // from the left, as it does in XPath.
            left = compared(left, op, relation());
        }
    }

    std::wstring relation() {
        std::wstring left = unary();
        for (;;) {
            const Token op = peek();
            if (op != Token::Lt && op != Token::Gt && op != Token::LEq && op != Token::GEq && op != Token::ILt &&
                op != Token::IGt && op != Token::ILEq && op != Token::IGEq) {
                return left;
            }
            ++m_nAt;
            left = compared(left, op, unary());
        }
    }

    static std::wstring compared(const std::wstring& left, Token op, const std::wstring& right) {
        switch (op) {
        case Token::Eq: return left + L"=" + right;
        case Token::NEq: return left + L"!=" + right;
        case Token::Lt: return left + L"<" + right;
        case Token::Gt: return left + L">" + right;
        case Token::LEq: return left + L"<=" + right;
        case Token::GEq: return left + L">=" + right;
        case Token::IEq: return case_folded(left) + L"=" + case_folded(right);
        case Token::INEq: return case_folded(left) + L"!=" + case_folded(right);
        default: throw NoPattern{};  // text ordered without regard to case: no XPath 1.0 expression says it
        }
    }

    std::wstring unary() {
        Nested nested(m_nDepth);
        if (accept(Token::Not)) return L"not(" + unary() + L")";
        if (accept(Token::Any)) return L"boolean(" + expression() + L")";
        if (accept(Token::All)) {
            // True when no pair of nodes fails the comparison.
            const std::wstring left = path();
            const Token op = peek();
            static constexpr struct {
                Token op, inverse;
            } kInverse[] = {{Token::Eq, Token::NEq}, {Token::NEq, Token::Eq},   {Token::Lt, Token::GEq},
                            {Token::LEq, Token::Gt}, {Token::Gt, Token::LEq},   {Token::GEq, Token::Lt},
                            {Token::IEq, Token::INEq}, {Token::INEq, Token::IEq}};
            for (const auto& pair : kInverse) {
                if (pair.op == op) {
                    ++m_nAt;
                    // For example "$all$ a $lt$ 5" becomes not(*[name()='a']>=5). With no element
                    // a the inner comparison is false, so the answer is true. An operator without
                    // an inverse in the table, or no operator at all, is refused.
                    return L"not(" + compared(left, pair.inverse, path()) + L")";
                }
            }
            throw NoPattern{};
        }
        std::wstring left = path();
        while (accept(Token::Bar)) left += L"|" + path();
        return left;
    }

    // A lone "/" is a complete path that selects the document, so a step is read after it only
    // where one can begin. After "//" a step is required.
    bool starts_step() const {
        switch (peek()) {
        case Token::Name: case Token::Star: case Token::At: case Token::Parent: case Token::Self: return true;
        default: return false;
        }
    }

    std::wstring path() {
        std::wstring xpath;
        if (peek() == Token::Open || peek() == Token::Literal || peek() == Token::Number) {
            xpath = primary();
        } else if (accept(Token::Slash)) {
            xpath = L"/";
            if (starts_step()) xpath += relative_path();
        } else if (accept(Token::DoubleSlash)) {
            xpath = L"//" + relative_path();
        } else {
            xpath = relative_path();
        }
        // "path!method()" applies the method to each node the path selects.
        for (;;) {
            if (accept(Token::Bang)) {
                if (peek() != Token::Name) throw NoPattern{};
                // For example "a!text()" becomes *[name()='a']/text(). A name without parentheses
                // after the "!" is refused by function_call.
                xpath += L"/" + function_call(qualified_name());
                xpath += predicates();
            } else if (accept(Token::Slash)) {
                // relative_path takes the slashes between its own steps; this continues a path
                // after a parenthesis or a method call, as in "(a|b)/c".
                xpath += L"/" + relative_path();
            } else if (accept(Token::DoubleSlash)) {
                xpath += L"//" + relative_path();
            } else {
                return xpath;
            }
        }
    }

    std::wstring primary() {
        std::wstring xpath;
        if (accept(Token::Open)) {
            // The parentheses must stay in the result: in "(a/b)[0]" the index counts over all
            // nodes selected, while in "a/b[0]" it counts anew under each a.
            xpath = L"(" + expression() + L")";
            expect(Token::Close);
        } else {
            xpath = text();
            ++m_nAt;
        }
        return xpath + predicates();
    }

    std::wstring relative_path() {
        std::wstring xpath = step();
        for (;;) {
            if (accept(Token::Slash)) xpath += L"/" + step();
            else if (accept(Token::DoubleSlash)) xpath += L"//" + step();
            else return xpath;
        }
    }

    std::wstring step() {
        // XPath 1.0 allows no predicate after ".." or ".", so none is read. The bracket in "..[a]"
        // stays unread and the pattern is refused.
        if (accept(Token::Parent)) return L"..";
        if (accept(Token::Self)) return L".";
        std::wstring xpath;
        if (accept(Token::At)) {
            xpath = attribute_test();
        } else {
            if (peek() == Token::Name && peek(1) == Token::Axis) {
                // The axis name is passed on unchecked. A name test after it still works, since
                // "*" means the axis's own kind of node: "attribute::x" becomes
                // attribute::*[name()='x'].
                xpath = text() + L"::";
                m_nAt += 2;
            }
            xpath += node_test();
        }
        return xpath + predicates();
    }

    // After "@": every attribute, those of a prefix, or the one written with a name.
    std::wstring attribute_test() {
        if (accept(Token::Star)) return L"@*";
        if (peek() == Token::Name && peek(1) == Token::Colon && peek(2) == Token::Star) {
            // This stays a test by namespace, so the prefix must be one declared for the
            // selection, unlike a full name, which is compared as written.
            std::wstring xpath = L"@" + text() + L":*";
            m_nAt += 3;
            return xpath;
        }
        if (peek() != Token::Name) throw NoPattern{};
        const std::wstring name = qualified_name();
        // An attribute without a prefix is in no namespace, which is just what XPath's "@x"
        // matches. A prefixed one is compared by its written name and needs no declared prefix:
        // "@p:x" becomes @*[name()='p:x'].
        return name.find(L':') == std::wstring::npos ? L"@" + name : L"@" + named(name);
    }

    std::wstring node_test() {
        if (accept(Token::Star)) return L"*";
        if (peek() != Token::Name) throw NoPattern{};
        if (peek(1) == Token::Colon && peek(2) == Token::Star) {
            std::wstring xpath = text() + L":*";
            m_nAt += 3;
            return xpath;
        }
        const std::wstring name = qualified_name();
        if (peek() == Token::Open) return function_call(name);
        return named(name);
    }

    std::wstring qualified_name() {
        if (peek() != Token::Name) throw NoPattern{};
        std::wstring name = text();
        ++m_nAt;
        // A colon with no name after it is left unread. No rule takes it from there, so "p:" ends
        // as an invalid pattern.
        if (peek() == Token::Colon && peek(1) == Token::Name) {
            name += L":" + text(1);
            m_nAt += 2;
        }
        return name;
    }

    // The function call after its name: the language's own functions become the XPath that means
    // the same; every other one stands as it is.
    std::wstring function_call(const std::wstring& function) {
        expect(Token::Open);
        std::vector<std::wstring> arguments;
        bool single_literal = false;
        if (!accept(Token::Close)) {
            // Has to be found out before the argument is read, because afterwards only its XPath
            // text is left, which no longer tells a literal from a path.
            single_literal = peek() == Token::Literal && peek(1) == Token::Close;
            for (;;) {
                arguments.push_back(expression());
                if (accept(Token::Close)) break;
                expect(Token::Comma);
            }
        }
        const bool none = arguments.empty();
        if (function == L"ancestor") {
            if (arguments.size() != 1) throw NoPattern{};
            // The argument has already become a name test: "ancestor(a)" gives
            // ancestor::*[name()='a'].
            return L"ancestor::" + arguments.front();
        }
        if (function == L"attribute" || function == L"element") {
            const std::wstring any = function == L"attribute" ? L"@*" : L"*";
            if (none) return any;
            if (!single_literal) throw NoPattern{};
            // The literal still has its quotes, so element('a') becomes *[name()='a'].
            return any + L"[name()=" + arguments.front() + L"]";
        }
        if (function == L"pi" && none) return L"processing-instruction()";
        if (function == L"textnode" && none) return L"text()";
        if (function == L"index" || function == L"end" || function == L"nodeType") {
            if (!none) throw NoPattern{};
            // XPath counts positions from 1 and this language from 0: "a[index() $lt$ 3]" keeps
            // positions 1 to 3. The parentheses hold the subtraction together inside a larger
            // expression.
            if (function == L"index") return L"(position()-1)";
            if (function == L"end") return L"(position()=last())";
            // For a node in a document one term counts 1 and the others 0, so the sum is that
            // term's factor. An attribute is recognised by the union with its parent's attributes
            // being no larger than those attributes alone, which gives 2.
            return std::wstring(kNodeType);
        }
        std::wstring xpath = function + L"(";
        for (size_t i = 0; i < arguments.size(); ++i) xpath += (i ? L"," : L"") + arguments[i];
        return xpath + L")";
    }

    // An index predicate is a position counted from 0.
    std::wstring predicates() {
        std::wstring xpath;
        while (accept(Token::OpenBracket)) {
            if (peek() == Token::Number && peek(1) == Token::CloseBracket) {
                // "a[2]" becomes *[name()='a'][position()-1=2], the third a: each predicate counts
                // among the nodes the ones before it kept, so the name test must stay in front.
                // Only a number alone in its brackets is taken as an index; anything else is read
                // as an expression.
                xpath += L"[position()-1=" + text() + L"]";
                m_nAt += 2;
                continue;
            }
            xpath += L"[" + expression() + L"]";
            expect(Token::CloseBracket);
        }
        return xpath;
    }

    std::vector<Lexeme> m_aLexemes;
    size_t m_nAt = 0;
    int m_nDepth = 0;
};

}  // namespace

// An empty pattern is refused too, since its first step finds End instead of a name. Only
// NoPattern is translated here; other exceptions pass through.
std::wstring xpath_of_pattern(std::wstring_view pattern) {
    try {
        return Reader(lexemes_of(pattern)).whole();
    } catch (const NoPattern&) {
        throw Error::described(E_FAIL, L"\"" + std::wstring(pattern) + L"\" is not a pattern that selects nodes");
    }
}

}  // namespace orvane::dom
