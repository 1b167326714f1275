/*
 * Turns expression text into an ExprNode tree. Tokenize splits the text into numbers, strings,
 * quoted names, identifiers and symbols, and ends the list with an End token. Parser is recursive
 * descent over that list, from loosest to tightest binding: OR, AND, NOT, one comparison, + and -,
 * then * / DIV MOD, then unary signs, then primaries. Nest counts recursion depth against
 * TemplateLimits. Each error is thrown as a ParseFailure, and ParseExpressionTree catches it and
 * turns it into an ExpressionError. It also rejects over-long text before any tokenizing.
 */
#include "report/ExpressionParser.h"

#include "report/TemplateLimits.h"

#include <QList>

namespace qm::report {

namespace {

struct Token {
    enum class Type { Number, String, QuotedName, Ident, Symbol, End };
    Type type = Type::End;
    QString text; // identifier, string contents, symbol
    double number = 0;
    int position = 0;

    // Symbols compare exactly; isWord ignores case, so "and", "And" and "AND" all match.
    bool isSymbol(QStringView s) const { return type == Type::Symbol && text == s; }
    bool isWord(QStringView w) const
    {
        return type == Type::Ident && text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool isWord(QLatin1String w) const
    {
        return type == Type::Ident && text.compare(w, Qt::CaseInsensitive) == 0;
    }
};

// Thrown anywhere in tokenizing or parsing; only ParseExpressionTree catches it.
struct ParseFailure {
    QString message;
    int position;
    bool beyondLimit = false;
};

bool IsIdentStart(QChar c)
{
    // Letters include Chinese characters, so 上次欠款 is one identifier. Surrogate halves are accepted
    // so that characters outside the basic plane stay inside a name.
    return c.isLetter() || c == u'_' || c.isSurrogate();
}

bool IsIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

QList<Token> Tokenize(const QString& text)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
        // A fraction is taken only when a digit follows the dot. So "1.5" is one token, while
        // "3.x" gives 3, ".", x. There are no signs, exponents or leading dots; a minus is a
        // separate symbol.
        if (c.isDigit()) {
            int j = i;
            while (j < n && text[j].isDigit())
                ++j;
            if (j + 1 < n && text[j] == u'.' && text[j + 1].isDigit()) {
                ++j;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            t.type = Token::Type::Number;
            t.number = text.mid(i, j - i).toDouble();
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // 'text' with '' for a quote; "field name" likewise with "".
            t.type = c == u'\'' ? Token::Type::String : Token::Type::QuotedName;
            int j = i + 1;
            for (;;) {
                // An unterminated quote is reported at the opening quote's position.
                if (j >= n)
                    throw ParseFailure{QStringLiteral("缺少结束的引号"), i};
                if (text[j] == c) {
                    // A doubled quote stands for one, so 'it''s' reads as it's.
                    if (j + 1 < n && text[j + 1] == c) {
                        t.text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text += text[j++];
            }
            // Moves past the closing quote.
            i = j + 1;
        } else if (IsIdentStart(c)) {
            int j = i;
            while (j < n && IsIdentPart(text[j]))
                ++j;
            t.type = Token::Type::Ident;
            t.text = text.mid(i, j - i);
            i = j;
        } else {
            static const QStringList twoChar{QStringLiteral("<="), QStringLiteral(">="),
                                             QStringLiteral("<>"), QStringLiteral("!=")};
            const QString pair = text.mid(i, 2);
            t.type = Token::Type::Symbol;
            // Two-character operators are checked first so "<=" isn't split into "<" and "=". "!="
            // is stored as "<>", so the parser sees only one spelling.
            if (twoChar.contains(pair)) {
                t.text = pair == u"!=" ? QStringLiteral("<>") : pair;
                i += 2;
            } else if (QStringLiteral("+-*/=<>()[],.").contains(c)) {
                t.text = c;
                ++i;
            } else {
                // Any other character, such as ';' or '&', stops the whole parse.
                throw ParseFailure{QStringLiteral("无法识别的字符“%1”").arg(c), i};
            }
        }
        tokens.append(t);
    }
    // The End sentinel lets peek() look one token ahead without a bounds check, and it places
    // errors about incomplete text at the text's length.
    Token end;
    end.position = n;
    tokens.append(end);
    return tokens;
}

struct NamedFunction {
    const char* name;
    int arity;
    Function function;
};

// parseCall checks the argument count against arity before building the node.
const NamedFunction Functions[] = {
    {"IIF", 3, Function::Iif},
    {"FORMATFLOAT", 2, Function::FormatFloat},
    {"FORMATDATETIME", 2, Function::FormatDateTime},
    {"CURRTOBIGNUM", 1, Function::CurrToBigNum},
    {"DGBTOBIG5", 1, Function::DGBToBig5},
    {"TRIM", 1, Function::Trim},
    {"STR", 1, Function::Str},
};

struct NamedAggregate {
    const char* name;
    AggregateKind kind;
};

const NamedAggregate Aggregates[] = {
    {"SUM", AggregateKind::Sum}, {"COUNT", AggregateKind::Count}, {"AVG", AggregateKind::Avg},
    {"MIN", AggregateKind::Min}, {"MAX", AggregateKind::Max},
};

struct NamedBuiltin {
    const char* name;     // as a bare name
    const char* function; // as a call without arguments
    BuiltinValue value;
};

// The bare form and the call form differ. _RM_Page and PAGE() are both the page number, but a bare
// Page is read as a variable named Page.
const NamedBuiltin Builtins[] = {
    {"Date", "DATE", BuiltinValue::Date},
    {"Time", "TIME", BuiltinValue::Time},
    {"Now", "NOW", BuiltinValue::Now},
    {"_RM_Page", "PAGE", BuiltinValue::Page},
    {"_RM_TotalPages", "TOTALPAGES", BuiltinValue::TotalPages},
    {"_RM_Line", "LINE", BuiltinValue::Line},
    {"_RM_CopyName", "COPYNAME", BuiltinValue::CopyName},
};

// These words can't start an operand, so "a + and" fails at "and".
const QStringList Keywords{QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                           QStringLiteral("DIV"), QStringLiteral("MOD")};

class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    // Trailing tokens are an error: "1 2" fails at "2".
    std::unique_ptr<ExprNode> parseAll()
    {
        auto node = parseOr();
        if (peek().type != Token::Type::End)
            unexpected(peek());
        return node;
    }

private:
    // Each nested level (parentheses, brackets, arguments, a chain of signs
    // or NOTs) is a level of recursion here and in every later walk of the
    // tree: a hostile template must not run the stack out.
    class Nest {
    public:
        // Increments on construction and throws with beyondLimit set once the depth exceeds the
        // limit. The destructor undoes it, also while an exception unwinds. Only parseOr, NOT and
        // unary signs open a level, and parentheses and arguments reach it through parseOr.
        Nest(Parser& p, int position) : m_p(p)
        {
            if (++m_p.m_depth > TemplateLimits::kExpressionDepth)
                throw ParseFailure{QStringLiteral("表达式嵌套超过 %1 层").arg(TemplateLimits::kExpressionDepth),
                                   position, true};
        }
        ~Nest() { --m_p.m_depth; }

    private:
        Parser& m_p;
    };

    const Token& peek() const { return m_tokens[m_pos]; }
    const Token& next() { return m_tokens[m_pos++]; }

    [[noreturn]] void unexpected(const Token& t)
    {
        if (t.type == Token::Type::End)
            throw ParseFailure{QStringLiteral("表达式不完整"), t.position};
        // Quotes are put back for display, and numbers are reprinted, so 1.50 shows as 1.5.
        const QString shown = t.type == Token::Type::String ? u'\'' + t.text + u'\''
                              : t.type == Token::Type::QuotedName ? u'"' + t.text + u'"'
                              : t.type == Token::Type::Number ? QString::number(t.number)
                                                               : t.text;
        throw ParseFailure{QStringLiteral("意外的“%1”").arg(shown), t.position};
    }

    void expectSymbol(QStringView s)
    {
        if (!peek().isSymbol(s)) {
            // At the end of the text the message names the missing symbol instead of calling the
            // expression incomplete.
            if (peek().type == Token::Type::End)
                throw ParseFailure{QStringLiteral("缺少“%1”").arg(s), peek().position};
            unexpected(peek());
        }
        ++m_pos;
    }

    static std::unique_ptr<ExprNode> makeNode(ExprNode::Kind kind, int position)
    {
        auto node = std::make_unique<ExprNode>();
        node->kind = kind;
        node->position = position;
        return node;
    }

    static std::unique_ptr<ExprNode> binary(BinaryOp op, std::unique_ptr<ExprNode> l,
                                            std::unique_ptr<ExprNode> r, int position)
    {
        // A binary node's position is that of its operator, not of its left operand.
        auto node = makeNode(ExprNode::Kind::Binary, position);
        node->binaryOp = op;
        node->children.push_back(std::move(l));
        node->children.push_back(std::move(r));
        return node;
    }

    std::unique_ptr<ExprNode> parseOr()
    {
        Nest nest(*this, peek().position);
        auto left = parseAnd();
        // Left-associative: a or b or c becomes (or (or a b) c).
        while (peek().isWord(u"OR")) {
            const int at = next().position;
            left = binary(BinaryOp::Or, std::move(left), parseAnd(), at);
        }
        return left;
    }

    std::unique_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        while (peek().isWord(u"AND")) {
            const int at = next().position;
            left = binary(BinaryOp::And, std::move(left), parseNot(), at);
        }
        return left;
    }

    std::unique_ptr<ExprNode> parseNot()
    {
        // NOT binds looser than comparison: NOT a = b is (not (= a b)). Repeated NOTs each add a
        // nesting level.
        if (peek().isWord(u"NOT")) {
            Nest nest(*this, peek().position);
            auto node = makeNode(ExprNode::Kind::Unary, next().position);
            node->unaryOp = UnaryOp::Not;
            node->children.push_back(parseNot());
            return node;
        }
        return parseComparison();
    }

    std::unique_ptr<ExprNode> parseComparison()
    {
        static const QList<std::pair<QString, BinaryOp>> ops{
            {QStringLiteral("="), BinaryOp::Equal},      {QStringLiteral("<>"), BinaryOp::NotEqual},
            {QStringLiteral("<"), BinaryOp::Less},       {QStringLiteral("<="), BinaryOp::LessEqual},
            {QStringLiteral(">"), BinaryOp::Greater},    {QStringLiteral(">="), BinaryOp::GreaterEqual},
        };
        auto left = parseAdditive();
        // At most one comparison is taken, so "a < b < c" leaves the second "<" for a caller to
        // reject. The tokenizer has already merged "<=", so the order of the list doesn't matter.
        for (const auto& [symbol, op] : ops) {
            if (peek().isSymbol(symbol)) {
                const int at = next().position;
                return binary(op, std::move(left), parseAdditive(), at);
            }
        }
        return left;
    }

    std::unique_ptr<ExprNode> parseAdditive()
    {
        auto left = parseTerm();
        for (;;) {
            BinaryOp op;
            if (peek().isSymbol(u"+"))
                op = BinaryOp::Add;
            else if (peek().isSymbol(u"-"))
                op = BinaryOp::Subtract;
            else
                return left;
            const int at = next().position;
            // Left-associative: 10 - 3 - 2 is (- (- 10 3) 2), which is 5.
            left = binary(op, std::move(left), parseTerm(), at);
        }
    }

    std::unique_ptr<ExprNode> parseTerm()
    {
        auto left = parseUnary();
        for (;;) {
            BinaryOp op;
            if (peek().isSymbol(u"*"))
                op = BinaryOp::Multiply;
            else if (peek().isSymbol(u"/"))
                op = BinaryOp::Divide;
            else if (peek().isWord(u"DIV"))
                op = BinaryOp::IntDivide;
            else if (peek().isWord(u"MOD"))
                op = BinaryOp::Modulo;
            else
                return left;
            const int at = next().position;
            left = binary(op, std::move(left), parseUnary(), at);
        }
    }

    std::unique_ptr<ExprNode> parseUnary()
    {
        // Signs bind tighter than multiplication: -2 * 3 is (* (neg 2) 3). A unary plus adds no
        // node, but it still counts a level.
        if (peek().isSymbol(u"-")) {
            Nest nest(*this, peek().position);
            auto node = makeNode(ExprNode::Kind::Unary, next().position);
            node->unaryOp = UnaryOp::Negate;
            node->children.push_back(parseUnary());
            return node;
        }
        if (peek().isSymbol(u"+")) {
            Nest nest(*this, peek().position);
            ++m_pos;
            return parseUnary();
        }
        return parsePrimary();
    }

    std::unique_ptr<ExprNode> parsePrimary()
    {
        const Token& t = peek();
        switch (t.type) {
        case Token::Type::Number: {
            auto node = makeNode(ExprNode::Kind::Literal, next().position);
            node->literal = t.number;
            return node;
        }
        case Token::Type::String:
        case Token::Type::QuotedName: {
            // A lone "quoted name" becomes a string literal, just like 'text'.
            auto node = makeNode(ExprNode::Kind::Literal, next().position);
            node->literal = t.text;
            return node;
        }
        case Token::Type::Ident:
            return parseIdentifier();
        case Token::Type::Symbol:
            // Parentheses and brackets both only group; [上次欠款] is a plain Name node. The closing
            // symbol must match the opening one, so "(a]" fails.
            if (t.isSymbol(u"(") || t.isSymbol(u"[")) {
                const QString close = t.isSymbol(u"(") ? QStringLiteral(")") : QStringLiteral("]");
                ++m_pos;
                auto inner = parseOr();
                expectSymbol(close);
                return inner;
            }
            // unexpected never returns, so no case falls through.
            unexpected(t);
        case Token::Type::End:
            unexpected(t);
        }
        unexpected(t);
    }

    std::unique_ptr<ExprNode> parseIdentifier()
    {
        const Token& first = next();
        // Upper-casing makes the keyword test ignore case.
        if (Keywords.contains(first.text.toUpper()))
            throw ParseFailure{QStringLiteral("意外的“%1”").arg(first.text), first.position};
        // Only a single identifier directly followed by "(" is a call; a dotted name can't be one.
        if (peek().isSymbol(u"("))
            return parseCall(first);

        QStringList parts{first.text};
        while (peek().isSymbol(u".")) {
            ++m_pos;
            const Token& part = next();
            // A dotted chain ends at the first quoted part: FSaleXSD.XSReport."Money" becomes a
            // Field with dataset FSaleXSD.XSReport and name Money.
            if (part.type == Token::Type::QuotedName) {
                auto node = makeNode(ExprNode::Kind::Field, first.position);
                node->dataset = parts.join(u'.');
                node->name = part.text;
                return node;
            }
            if (part.type != Token::Type::Ident)
                unexpected(part);
            parts.append(part.text);
        }
        // TRUE, FALSE and the bare built-in names are recognised only without dots. A dotted chain
        // with no quoted part, such as a.b, becomes the variable "a.b".
        if (parts.size() == 1) {
            if (first.isWord(u"TRUE") || first.isWord(u"FALSE")) {
                auto node = makeNode(ExprNode::Kind::Literal, first.position);
                node->literal = first.isWord(u"TRUE");
                return node;
            }
            for (const NamedBuiltin& b : Builtins) {
                if (first.isWord(QLatin1String(b.name))) {
                    auto node = makeNode(ExprNode::Kind::Builtin, first.position);
                    node->builtin = b.value;
                    return node;
                }
            }
        }
        auto node = makeNode(ExprNode::Kind::Name, first.position);
        node->name = parts.join(u'.');
        return node;
    }

    std::vector<std::unique_ptr<ExprNode>> parseArguments()
    {
        expectSymbol(u"(");
        std::vector<std::unique_ptr<ExprNode>> args;
        // Empty parentheses give zero arguments. A trailing comma, as in f(a,), fails because
        // parseOr then meets ")".
        if (peek().isSymbol(u")")) {
            ++m_pos;
            return args;
        }
        for (;;) {
            args.push_back(parseOr());
            if (peek().isSymbol(u",")) {
                ++m_pos;
                continue;
            }
            expectSymbol(u")");
            return args;
        }
    }

    std::unique_ptr<ExprNode> parseCall(const Token& nameToken)
    {
        const QString name = nameToken.text;
        const int at = nameToken.position;
        auto wrongCount = [&](int count) {
            return ParseFailure{QStringLiteral("函数 %1 需要 %2 个参数").arg(name).arg(count), at};
        };
        // Names are looked up among the built-in values first, then the aggregates, then the
        // functions, and each table is matched case-insensitively.
        for (const NamedBuiltin& b : Builtins) {
            if (nameToken.isWord(QLatin1String(b.function))) {
                // PAGE(1) parses its argument, then fails with a count of 0.
                if (!parseArguments().empty())
                    throw wrongCount(0);
                auto node = makeNode(ExprNode::Kind::Builtin, at);
                node->builtin = b.value;
                return node;
            }
        }
        for (const NamedAggregate& a : Aggregates) {
            if (nameToken.isWord(QLatin1String(a.name))) {
                auto args = parseArguments();
                if (args.size() != 1)
                    throw wrongCount(1);
                // The argument must be a dataset field, so SUM(ds."f") parses but SUM(x) fails at
                // x. The field is copied into the aggregate node itself, which has no children.
                if (args[0]->kind != ExprNode::Kind::Field)
                    throw ParseFailure{QStringLiteral("函数 %1 的参数必须是数据集字段").arg(name),
                                       args[0]->position};
                auto node = makeNode(ExprNode::Kind::Aggregate, at);
                node->aggregate = a.kind;
                node->dataset = args[0]->dataset;
                node->name = args[0]->name;
                return node;
            }
        }
        for (const NamedFunction& f : Functions) {
            if (nameToken.isWord(QLatin1String(f.name))) {
                auto args = parseArguments();
                if (int(args.size()) != f.arity)
                    throw wrongCount(f.arity);
                auto node = makeNode(ExprNode::Kind::Call, at);
                node->function = f.function;
                node->children = std::move(args);
                return node;
            }
        }
        throw ParseFailure{QStringLiteral("未知的函数“%1”").arg(name), at};
    }

    QList<Token> m_tokens;
    int m_pos = 0;
    // Starts at -1 so the outermost parseOr's Nest brings it to level 0.
    int m_depth = -1; // the whole expression is level 0
};

} // namespace

std::unique_ptr<ExprNode> ParseExpressionTree(const QString& text, ExpressionError* error)
{
    if (text.size() > TemplateLimits::kExpressionLength) {
        if (error)
            *error = {QStringLiteral("表达式超过 %1 个字符").arg(TemplateLimits::kExpressionLength), 0, true};
        return nullptr;
    }
    try {
        Parser parser(Tokenize(text));
        auto root = parser.parseAll();
        if (error)
            *error = {};
        return root;
    } catch (const ParseFailure& failure) {
        if (error)
            *error = {failure.message, failure.position, failure.beyondLimit};
        return nullptr;
    }
}

} // namespace qm::report
