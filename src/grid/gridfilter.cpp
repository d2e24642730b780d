// Filter text form (writer and recursive-descent parser) and evaluation.
#include "gridfilter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellumix {

// Converts a tree of filter conditions to expression text and back, and tests rows against it.
// Reading goes from fromText through Parser, whose constructor fetches the first token and whose
// parse methods, on success, leave m_tok on the first token they did not use; the result reaches
// m_root through setRoot. Writing goes through writeNode and literal, whose quoting the tokenizer
// in advance undoes. Rows are tested either by matches, which asks for values by column name, or
// by calling compile once and then Compiled::matches with field indexes; both end in
// evalCondition.
QString filterOperatorCaption(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return u"равно"_s;
    case FilterOperator::NotEqual:
        return u"не равно"_s;
    case FilterOperator::Less:
        return u"меньше"_s;
    case FilterOperator::LessOrEqual:
        return u"меньше или равно"_s;
    case FilterOperator::Greater:
        return u"больше"_s;
    case FilterOperator::GreaterOrEqual:
        return u"больше или равно"_s;
    case FilterOperator::Like:
        return u"похоже на"_s;
    case FilterOperator::NotLike:
        return u"не похоже на"_s;
    case FilterOperator::Between:
        return u"между"_s;
    case FilterOperator::NotBetween:
        return u"не между"_s;
    case FilterOperator::InList:
        return u"в списке"_s;
    case FilterOperator::NotInList:
        return u"не в списке"_s;
    case FilterOperator::IsNull:
        return u"пусто"_s;
    case FilterOperator::IsNotNull:
        return u"не пусто"_s;
    case FilterOperator::BeginsWith:
        return u"начинается с"_s;
    case FilterOperator::EndsWith:
        return u"заканчивается на"_s;
    case FilterOperator::Contains:
        return u"содержит"_s;
    case FilterOperator::NotContains:
        return u"не содержит"_s;
    }
    return {};
}

// Both writeNode and parseCondition branch on this number, so a new operator that does not take
// exactly one value needs a case here; the default gives it 1.
int filterOperatorArity(FilterOperator op)
{
    switch (op) {
    case FilterOperator::IsNull:
    case FilterOperator::IsNotNull:
        return 0;
    case FilterOperator::Between:
    case FilterOperator::NotBetween:
        return 2;
    case FilterOperator::InList:
    case FilterOperator::NotInList:
        return -1;
    default:
        return 1;
    }
}

// The number of values is not checked against the operator. Code that reads them uses
// values.value(i), which gives an invalid QVariant for a missing one instead of running past the
// end.
FilterNode FilterNode::condition(const QString &column, FilterOperator op, QVariantList values)
{
    FilterNode n;
    n.kind = Kind::Condition;
    n.column = column;
    n.op = op;
    n.values = std::move(values);
    return n;
}

FilterNode FilterNode::group(Join join, QList<FilterNode> children)
{
    FilterNode n;
    n.kind = Kind::Group;
    n.join = join;
    n.children = std::move(children);
    return n;
}

GridFilter::GridFilter() = default;

void GridFilter::setRoot(FilterNode root)
{
    // A lone condition is wrapped, so after this call the root is a group: [Qty] = 1 becomes an
    // And group with that one child.
    if (root.kind == FilterNode::Kind::Condition)
        root = FilterNode::group(FilterNode::Join::And, {root});
    m_root = std::move(root);
}

namespace {

// A group counts as empty when no condition lies anywhere below it, so a group holding only empty
// groups is empty too. Writing, evaluation and compile skip such nodes by this test.
bool nodeEmpty(const FilterNode &n)
{
    if (n.kind == FilterNode::Kind::Condition)
        return false;
    for (const FilterNode &c : n.children) {
        if (!nodeEmpty(c))
            return false;
    }
    return true;
}

// Collects names depth first, so they come out in order of first appearance and without
// duplicates. The check for duplicates is case-sensitive.
void collectColumns(const FilterNode &n, QStringList &out)
{
    if (n.kind == FilterNode::Kind::Condition) {
        if (!out.contains(n.column))
            out << n.column;
        return;
    }
    for (const FilterNode &c : n.children)
        collectColumns(c, out);
}

// ---- writing ----

QString literal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return u"NULL"_s;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? u"TRUE"_s : u"FALSE"_s;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form that still reads back as the same double, with a point as separator
        // whatever the locale: 0.1 gives 0.1, not a long run of digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return u'#' + v.toDate().toString(Qt::ISODate) + u'#';
    case QMetaType::QDateTime:
        // The ISO form has a T between date and time, and advance uses that T to tell a date-time
        // from a plain date.
        return u'#' + v.toDateTime().toString(Qt::ISODate) + u'#';
    default:
        break;
    }
    QString s = v.toString();
    // Doubling the quote lets advance tell a quote inside the text from the closing one: it's is
    // written as 'it''s'.
    s.replace(u'\'', u"''"_s);
    return u'\'' + s + u'\'';
}

// Each word here has to be one that parseCondition accepts. Forms of several words, such as NOT
// LIKE or BEGINS WITH, come back from the tokenizer as separate tokens and are put together there.
const char *opWord(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return "=";
    case FilterOperator::NotEqual:
        return "<>";
    case FilterOperator::Less:
        return "<";
    case FilterOperator::LessOrEqual:
        return "<=";
    case FilterOperator::Greater:
        return ">";
    case FilterOperator::GreaterOrEqual:
        return ">=";
    case FilterOperator::Like:
        return "LIKE";
    case FilterOperator::NotLike:
        return "NOT LIKE";
    case FilterOperator::Between:
        return "BETWEEN";
    case FilterOperator::NotBetween:
        return "NOT BETWEEN";
    case FilterOperator::InList:
        return "IN";
    case FilterOperator::NotInList:
        return "NOT IN";
    case FilterOperator::IsNull:
        return "IS NULL";
    case FilterOperator::IsNotNull:
        return "IS NOT NULL";
    case FilterOperator::BeginsWith:
        return "BEGINS WITH";
    case FilterOperator::EndsWith:
        return "ENDS WITH";
    case FilterOperator::Contains:
        return "CONTAINS";
    case FilterOperator::NotContains:
        return "NOT CONTAINS";
    }
    return "=";
}

// Writes a node recursively. The top flag matters only for a group that is not negated: the
// outermost one gets no brackets, as nothing around it could change its meaning.
QString writeNode(const FilterNode &n, bool top)
{
    QString out;
    if (n.kind == FilterNode::Kind::Condition) {
        QString col = n.column;
        // A closing bracket in a name is doubled, so the column a]b is written [a]]b] and does not
        // end early when read.
        col.replace(u']', u"]]"_s);
        out = u'[' + col + u"] "_s + QString::fromLatin1(opWord(n.op));
        const int arity = filterOperatorArity(n.op);
        if (arity == 1)
            out += u' ' + literal(n.values.value(0));
        else if (arity == 2)
            out += u' ' + literal(n.values.value(0)) + u" AND "_s + literal(n.values.value(1));
        else if (arity < 0) {
            // An empty list still gives "()", which the parser reads as a list with no values.
            QStringList items;
            for (const QVariant &v : n.values)
                items << literal(v);
            out += u" ("_s + items.join(u", "_s) + u')';
        }
        return n.negated ? u"NOT "_s + out : out;
    }
    QStringList parts;
    for (const FilterNode &c : n.children) {
        // An empty child would add an empty string to parts and leave an AND or OR with nothing on
        // one side, which does not parse.
        if (nodeEmpty(c))
            continue;
        parts << writeNode(c, false);
    }
    if (parts.isEmpty())
        return {};
    const QString joined = parts.join(n.join == FilterNode::Join::And ? u" AND "_s : u" OR "_s);
    // The brackets make NOT cover the whole group. No outer pair is needed, because parseUnary
    // binds NOT tighter than AND and OR.
    if (n.negated)
        return u"NOT ("_s + joined + u')';
    // Conditions of a nested group are always bracketed, so the tree reads back unchanged.
    return top ? joined : u'(' + joined + u')';
}

// ---- parsing ----

struct Token
{
    enum Type
    {
        End,
        Column,
        String,
        Number,
        Date,
        Word,
        Op,
        LParen,
        RParen,
        Comma
    } type = End;
    QString text;
    // Filled for String, Number and Date tokens only; parseLiteral passes it on with its type.
    // Other tokens carry their content in text or in the type alone.
    QVariant value;
};

// Recursive descent with one token of lookahead. A parse method reports failure by returning
// nullopt, usually after setting m_error, and callers pass it straight up to parseAll. The
// position only moves forward, so an instance serves one parse.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) { advance(); }

    // Empty or blank text is valid and gives an And group without children, that is, an empty
    // filter.
    std::optional<FilterNode> parseAll(QString *error)
    {
        FilterNode root = FilterNode::group(FilterNode::Join::And);
        if (m_tok.type != Token::End) {
            auto n = parseOr();
            if (!n)
                return fail(error);
            // parseOr stops at the first token it cannot use, so anything left means the text is
            // malformed, for example a second condition without AND or OR before it.
            if (m_tok.type != Token::End) {
                m_error = u"лишний текст: "_s + m_tok.text;
                return fail(error);
            }
            // A plain group becomes the root itself. A single condition or a negated group goes
            // under the And root instead, so the root returned here is never negated: NOT ([A] = 1
            // OR [B] = 2) becomes an And group with one negated child.
            if (n->kind == FilterNode::Kind::Group && !n->negated)
                root = *n;
            else
                root.children << *n;
        }
        return root;
    }

private:
    // Hands out the specific message if a parse method left one, otherwise a general one. The
    // caller may pass a null error pointer.
    std::optional<FilterNode> fail(QString *error)
    {
        if (error)
            *error = m_error.isEmpty() ? u"ошибка в тексте фильтра"_s : m_error;
        return std::nullopt;
    }

    // Only Word tokens can be keywords, so the text 'and' in quotes or a column named [AND] is
    // never taken for one.
    bool isWord(const char *w) const
    {
        return m_tok.type == Token::Word && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Or-chains and and-chains become one group each; mixing needs brackets to survive, which
    // the writer always puts.
    std::optional<FilterNode> parseOr()
    {
        // Operands come from parseAnd, which gives AND the higher precedence: a OR b AND c becomes
        // Or(a, And(b, c)).
        auto first = parseAnd();
        if (!first)
            return std::nullopt;
        if (!isWord("OR"))
            return first;
        FilterNode g = FilterNode::group(FilterNode::Join::Or, {*first});
        while (isWord("OR")) {
            advance();
            auto next = parseAnd();
            if (!next)
                return std::nullopt;
            g.children << *next;
        }
        return g;
    }

    // The AND between the bounds of BETWEEN never reaches this loop, because parseCondition
    // consumes it: [Qty] BETWEEN 1 AND 5 AND [Price] > 2 gives two children, not three.
    std::optional<FilterNode> parseAnd()
    {
        auto first = parseUnary();
        if (!first)
            return std::nullopt;
        if (!isWord("AND"))
            return first;
        FilterNode g = FilterNode::group(FilterNode::Join::And, {*first});
        while (isWord("AND")) {
            advance();
            auto next = parseUnary();
            if (!next)
                return std::nullopt;
            g.children << *next;
        }
        return g;
    }

    std::optional<FilterNode> parseUnary()
    {
        if (isWord("NOT")) {
            advance();
            auto n = parseUnary();
            if (!n)
                return std::nullopt;
            // Toggled rather than set, so that a repeated NOT cancels out: NOT NOT [A] = 1 ends
            // with negated false.
            n->negated = !n->negated;
            return n;
        }
        if (m_tok.type == Token::LParen) {
            advance();
            auto n = parseOr();
            if (!n)
                return std::nullopt;
            if (m_tok.type != Token::RParen) {
                m_error = u"нет закрывающей скобки"_s;
                return std::nullopt;
            }
            advance();
            // Brackets around one condition are kept as a group of one, since writeNode writes
            // such a group that way. Returning the bare condition would lose a level of the tree
            // on reading.
            if (n->kind == FilterNode::Kind::Condition)
                return FilterNode::group(FilterNode::Join::And, {*n});
            return n;
        }
        return parseCondition();
    }

    // Returns nullopt on failure, while a NULL literal succeeds with an invalid QVariant. Callers
    // must therefore test the optional, not the value inside it.
    std::optional<QVariant> parseLiteral()
    {
        QVariant v;
        switch (m_tok.type) {
        case Token::String:
        case Token::Number:
        case Token::Date:
            v = m_tok.value;
            break;
        case Token::Word:
            if (isWord("NULL"))
                v = QVariant();
            else if (isWord("TRUE"))
                v = true;
            else if (isWord("FALSE"))
                v = false;
            else {
                m_error = u"ожидалось значение: "_s + m_tok.text;
                return std::nullopt;
            }
            break;
        default:
            m_error = u"ожидалось значение"_s;
            return std::nullopt;
        }
        advance();
        return v;
    }

    std::optional<FilterNode> parseCondition()
    {
        if (m_tok.type != Token::Column) {
            m_error = u"ожидалось имя колонки в скобках []"_s;
            return std::nullopt;
        }
        // Equal is only a starting value; each path that returns a node sets op first.
        FilterNode n = FilterNode::condition(m_tok.text, FilterOperator::Equal);
        advance();
        bool notWord = false;
        if (isWord("NOT")) {
            notWord = true;
            advance();
        }
        // With NOT before it a symbol is not accepted: [A] NOT = 1 falls through to the error
        // below, while NOT [A] = 1 is handled by parseUnary.
        if (m_tok.type == Token::Op && !notWord) {
            const QString o = m_tok.text;
            static const QList<QPair<QString, FilterOperator>> ops = {
                {u"="_s, FilterOperator::Equal},   {u"<>"_s, FilterOperator::NotEqual},
                {u"<"_s, FilterOperator::Less},    {u"<="_s, FilterOperator::LessOrEqual},
                {u">"_s, FilterOperator::Greater}, {u">="_s, FilterOperator::GreaterOrEqual}};
            bool found = false;
            for (const auto &p : ops) {
                if (p.first == o) {
                    n.op = p.second;
                    found = true;
                }
            }
            if (!found) {
                m_error = u"неизвестная операция "_s + o;
                return std::nullopt;
            }
            advance();
            auto v = parseLiteral();
            if (!v)
                return std::nullopt;
            n.values << *v;
            return n;
        }
        if (isWord("LIKE")) {
            n.op = notWord ? FilterOperator::NotLike : FilterOperator::Like;
        } else if (isWord("BETWEEN")) {
            n.op = notWord ? FilterOperator::NotBetween : FilterOperator::Between;
        } else if (isWord("IN")) {
            n.op = notWord ? FilterOperator::NotInList : FilterOperator::InList;
        } else if (isWord("CONTAINS")) {
            n.op = notWord ? FilterOperator::NotContains : FilterOperator::Contains;
        } else if (!notWord && isWord("IS")) {
            advance();
            bool isNot = false;
            if (isWord("NOT")) {
                isNot = true;
                advance();
            }
            if (!isWord("NULL")) {
                m_error = u"ожидалось NULL"_s;
                return std::nullopt;
            }
            advance();
            n.op = isNot ? FilterOperator::IsNotNull : FilterOperator::IsNull;
            // Returns before the shared code below, as there is no value to read and NULL has
            // already been consumed.
            return n;
        } else if (!notWord && (isWord("BEGINS") || isWord("ENDS"))) {
            // The choice has to come before advance, which replaces the current token with WITH.
            n.op = isWord("BEGINS") ? FilterOperator::BeginsWith : FilterOperator::EndsWith;
            advance();
            if (!isWord("WITH")) {
                m_error = u"ожидалось WITH"_s;
                return std::nullopt;
            }
        } else {
            m_error = u"ожидалась операция после колонки "_s + n.column;
            return std::nullopt;
        }
        // Steps over the last keyword of the operator (LIKE, BETWEEN, IN, CONTAINS or WITH), so
        // that the values start at the current token.
        advance();
        const int arity = filterOperatorArity(n.op);
        if (arity == 1) {
            auto v = parseLiteral();
            if (!v)
                return std::nullopt;
            n.values << *v;
        } else if (arity == 2) {
            auto a = parseLiteral();
            if (!a || !isWord("AND")) {
                // If the first bound itself failed, parseLiteral has already set a more exact
                // message, which must not be overwritten.
                if (a)
                    m_error = u"ожидалось AND в BETWEEN"_s;
                return std::nullopt;
            }
            advance();
            auto b = parseLiteral();
            if (!b)
                return std::nullopt;
            n.values << *a << *b;
        } else {
            if (m_tok.type != Token::LParen) {
                m_error = u"ожидался список в скобках"_s;
                return std::nullopt;
            }
            advance();
            // Stops at the closing bracket, so "()" gives no values and a comma right before the
            // bracket is accepted. At the end of the text parseLiteral fails on the End token,
            // which keeps the loop from running on.
            while (m_tok.type != Token::RParen) {
                auto v = parseLiteral();
                if (!v)
                    return std::nullopt;
                n.values << *v;
                if (m_tok.type == Token::Comma)
                    advance();
                else if (m_tok.type != Token::RParen) {
                    m_error = u"ожидалась запятая или скобка"_s;
                    return std::nullopt;
                }
            }
            advance();
        }
        return n;
    }

    // Reads the next token into m_tok and moves m_pos past it. The first character decides the
    // kind of token.
    void advance()
    {
        // The fresh token has type End, so returning at the end of the text needs nothing more,
        // and further calls keep giving End.
        m_tok = Token();
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        if (c == u'[') {
            QString name;
            ++m_pos;
            while (m_pos < m_text.size()) {
                if (m_text[m_pos] == u']') {
                    // A doubled bracket is one bracket of the name, undoing what writeNode did:
                    // [a]]b] gives a]b. Quotes in strings below follow the same scheme.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u']') {
                        name += u']';
                        m_pos += 2;
                        continue;
                    }
                    break;
                }
                name += m_text[m_pos++];
            }
            ++m_pos;
            m_tok = {Token::Column, name, {}};
        } else if (c == u'\'') {
            QString s;
            ++m_pos;
            while (m_pos < m_text.size()) {
                if (m_text[m_pos] == u'\'') {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
                        s += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    break;
                }
                s += m_text[m_pos++];
            }
            ++m_pos;
            m_tok = {Token::String, s, s};
        } else if (c == u'#') {
            const int end = m_text.indexOf(u'#', m_pos + 1);
            const QString body = m_text.mid(m_pos + 1, (end < 0 ? m_text.size() : end) - m_pos - 1);
            m_pos = end < 0 ? m_text.size() : end + 1;
            QVariant v;
            if (body.contains(u'T'))
                v = QDateTime::fromString(body, Qt::ISODate);
            else
                v = QDate::fromString(body, Qt::ISODate);
            m_tok = {Token::Date, body, v};
        } else if (c.isDigit() || ((c == u'-' || c == u'+') && m_pos + 1 < m_text.size() &&
                                   (m_text[m_pos + 1].isDigit() || m_text[m_pos + 1] == u'.'))) {
            static const QRegularExpression num(u"[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?"_s);
            // Anchored at m_pos, as otherwise the match could start at a number further along and
            // the position would no longer fit the token.
            const auto m = num.match(m_text, m_pos, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
            const QString t = m.captured();
            // Moves on by at least one character even when the pattern matches nothing, as for a
            // minus followed by a point and no digit, so that reading the text always comes to an
            // end.
            m_pos += qMax(1, int(t.size()));
            bool isInt = false;
            // Whole numbers stay integers. Text with a point or exponent, or too large for
            // qlonglong, becomes a double: 10 gives the integer 10, 1e3 the double 1000.
            const qlonglong i = t.toLongLong(&isInt);
            m_tok = {Token::Number, t, isInt ? QVariant(i) : QVariant(t.toDouble())};
        } else if (c == u'(' || c == u')' || c == u',') {
            ++m_pos;
            m_tok.type = c == u'(' ? Token::LParen : (c == u')' ? Token::RParen : Token::Comma);
            m_tok.text = c;
        } else if (c == u'<' || c == u'>' || c == u'=') {
            QString op = c;
            ++m_pos;
            // Takes two characters where they form <=, >= or <>. The pair == is also read as one
            // token, which parseCondition then rejects as unknown.
            if (m_pos < m_text.size() && (m_text[m_pos] == u'=' || (c == u'<' && m_text[m_pos] == u'>'))) {
                op += m_text[m_pos];
                ++m_pos;
            }
            m_tok = {Token::Op, op, {}};
        } else if (c.isLetter()) {
            QString w;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                w += m_text[m_pos++];
            m_tok = {Token::Word, w, {}};
        } else {
            // A character that starts no other token becomes a one-character Word. It matches no
            // keyword, so the parser fails on it instead of skipping it.
            m_tok = {Token::Word, QString(c), {}};
            ++m_pos;
        }
    }

    QString m_text;
    int m_pos = 0;
    Token m_tok;
    QString m_error;
};

// Goes by the stored type, not by content: the text "10" is not numeric here. Bool is left out
// because compareValues has its own step for it.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// An empty string counts as null throughout evaluation, so IS NULL finds both. Zero, false and a
// string of spaces do not count.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Brings a date, a date-time or ISO text to one type for comparison. A plain date becomes the
// start of its day.
QDateTime asDateTime(const QVariant &v, bool *ok)
{
    *ok = true;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    *ok = dt.isValid();
    return dt;
}

// Computes the operator's result first and applies negated at the very end, so NOT also flips the
// results for empty cells: NOT [Qty] BETWEEN 1 AND 5 is true for an empty Qty.
bool evalCondition(const FilterNode &n, const QVariant &cell)
{
    auto cmp = [&](int i) { return GridFilter::compareValues(cell, n.values.value(i)); };
    const QString text = cell.toString();
    const QString arg = n.values.value(0).toString();
    bool r = false;
    switch (n.op) {
    case FilterOperator::IsNull:
        r = isNull(cell);
        break;
    case FilterOperator::IsNotNull:
        r = !isNull(cell);
        break;
    case FilterOperator::NotEqual:
        // An empty cell differs from any value that is not itself empty: <> 5 keeps empty cells,
        // <> NULL drops them.
        r = isNull(cell) ? !isNull(n.values.value(0)) : cmp(0) != 0;
        break;
    case FilterOperator::Equal:
        // Empty equals only empty, so = NULL and = '' act like IS NULL.
        r = isNull(cell) ? isNull(n.values.value(0)) : (!isNull(n.values.value(0)) && cmp(0) == 0);
        break;
    default:
        // Has to come before the operators below, because compareValues sorts empty before
        // everything and an empty cell would otherwise pass [Qty] < 5.
        if (isNull(cell)) {
            // An empty cell satisfies only the negative text operators.
            r = n.op == FilterOperator::NotLike || n.op == FilterOperator::NotContains ||
                n.op == FilterOperator::NotInList || n.op == FilterOperator::NotBetween;
            break;
        }
        switch (n.op) {
        case FilterOperator::Less:
            r = cmp(0) < 0;
            break;
        case FilterOperator::LessOrEqual:
            r = cmp(0) <= 0;
            break;
        case FilterOperator::Greater:
            r = cmp(0) > 0;
            break;
        case FilterOperator::GreaterOrEqual:
            r = cmp(0) >= 0;
            break;
        case FilterOperator::Like:
            r = GridFilter::likeMatch(text, arg);
            break;
        case FilterOperator::NotLike:
            r = !GridFilter::likeMatch(text, arg);
            break;
        case FilterOperator::Between:
            // Both bounds are included. With dates the upper one means the start of that day:
            // 2024-01-31 10:00 lies outside BETWEEN #2024-01-01# AND #2024-01-31#.
            r = cmp(0) >= 0 && cmp(1) <= 0;
            break;
        case FilterOperator::NotBetween:
            r = !(cmp(0) >= 0 && cmp(1) <= 0);
            break;
        case FilterOperator::InList:
        case FilterOperator::NotInList: {
            bool in = false;
            // Empty list entries are passed over and the search ends at the first hit. An empty
            // list matches nothing, so IN gives false and NOT IN gives true.
            for (int i = 0; i < n.values.size() && !in; ++i)
                in = !isNull(n.values[i]) && cmp(i) == 0;
            r = n.op == FilterOperator::InList ? in : !in;
            break;
        }
        case FilterOperator::BeginsWith:
            r = text.startsWith(arg, Qt::CaseInsensitive);
            break;
        case FilterOperator::EndsWith:
            r = text.endsWith(arg, Qt::CaseInsensitive);
            break;
        case FilterOperator::Contains:
            r = text.contains(arg, Qt::CaseInsensitive);
            break;
        case FilterOperator::NotContains:
            r = !text.contains(arg, Qt::CaseInsensitive);
            break;
        default:
            break;
        }
    }
    return n.negated ? !r : r;
}

// Evaluates the tree directly, stopping a group at the first child that settles it: a false one
// for And, a true one for Or. Later columns are then not asked for.
bool evalNode(const FilterNode &n, const GridFilter::ValueGetter &valueOf)
{
    if (n.kind == FilterNode::Kind::Condition)
        return evalCondition(n, valueOf(n.column));
    bool any = false;
    bool result = n.join == FilterNode::Join::And;
    for (const FilterNode &c : n.children) {
        if (nodeEmpty(c))
            continue;
        any = true;
        const bool v = evalNode(c, valueOf);
        if (n.join == FilterNode::Join::And && !v) {
            result = false;
            break;
        }
        if (n.join == FilterNode::Join::Or && v) {
            result = true;
            break;
        }
        if (n.join == FilterNode::Join::Or)
            result = false;
    }
    // With no condition below it, a group lets the row pass; an Or group would otherwise keep its
    // starting value of false.
    if (!any)
        result = true;
    return n.negated ? !result : result;
}

} // namespace

struct GridFilter::Compiled::Node
{
    // Keeps kind, join, negated, op and values, so that evalCondition can serve compiled and plain
    // filters alike.
    FilterNode source; // condition data (children unused)
    // Stays -1 for groups; for a condition it holds what fieldOf returned.
    int field = -1;
    QList<Node> children;
};

bool GridFilter::isEmpty() const
{
    return nodeEmpty(m_root);
}

void GridFilter::clear()
{
    m_root = FilterNode::group(FilterNode::Join::And);
}

QStringList GridFilter::columns() const
{
    QStringList out;
    collectColumns(m_root, out);
    return out;
}

QString GridFilter::toText() const
{
    return writeNode(m_root, true);
}

std::optional<GridFilter> GridFilter::fromText(const QString &text, QString *error)
{
    Parser p(text);
    auto root = p.parseAll(error);
    if (!root)
        return std::nullopt;
    GridFilter f;
    f.setRoot(*root);
    return f;
}

QString GridFilter::serialize() const
{
    return (m_active ? u"Active=True\n"_s : u"Active=False\n"_s) + u"Criteria="_s + toText() + u'\n';
}

// Lines may come in any order, and those with other prefixes are ignored. Without an Active line
// the filter is active, and without a Criteria line it is empty. If the expression does not parse,
// the result is nullopt and the flag is dropped.
std::optional<GridFilter> GridFilter::deserialize(const QString &text, QString *error)
{
    bool active = true;
    QString criteria;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Splitting at line feeds leaves the carriage return of CRLF text, which would otherwise
        // end up in the expression.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"Active="_s, Qt::CaseInsensitive)) {
            // 7 is the length of "Active=", as 9 is that of "Criteria=" below. Only false, 0 and
            // no switch the filter off; any other value leaves it on.
            const QString v = line.mid(7).trimmed().toLower();
            active = !(v == u"false"_s || v == u"0"_s || v == u"no"_s);
        } else if (line.startsWith(u"Criteria="_s, Qt::CaseInsensitive)) {
            criteria = line.mid(9);
        }
    }
    auto f = fromText(criteria, error);
    if (f)
        f->setActive(active);
    return f;
}

// The active flag plays no part here or in compile; a caller that wants it respected has to check
// isInForce first.
bool GridFilter::matches(const ValueGetter &valueOf) const
{
    return evalNode(m_root, valueOf);
}

// Resolves each condition's column through fieldOf once, so that testing a row needs no names. The
// nodes are copies, so later changes to this filter do not affect the result; compile again after
// editing.
GridFilter::Compiled GridFilter::compile(const std::function<int(const QString &)> &fieldOf) const
{
    Compiled c;
    // Leaves m_root null, which isTrivial reports and Compiled::matches treats as passing every
    // row.
    if (isEmpty())
        return c;
    // Compiled nodes keep the source node and a field index; evaluation walks them directly.
    std::function<Compiled::Node(const FilterNode &)> build = [&](const FilterNode &n) {
        Compiled::Node out;
        out.source = n;
        // The children are rebuilt below as compiled nodes, so keeping the source ones would store
        // each subtree again at every level.
        out.source.children.clear();
        if (n.kind == FilterNode::Kind::Condition)
            out.field = fieldOf(n.column);
        for (const FilterNode &ch : n.children) {
            // Dropping empty groups here spares the row loop the nodeEmpty test that evalNode
            // makes for each child.
            if (!nodeEmpty(ch))
                out.children << build(ch);
        }
        return out;
    };
    // Copies of Compiled share this one tree; being const, it cannot change under any of them.
    c.m_root = std::make_shared<const Compiled::Node>(build(m_root));
    return c;
}

bool GridFilter::Compiled::matches(const std::function<QVariant(int field)> &valueOf) const
{
    if (!m_root)
        return true;
    std::function<bool(const Node &)> eval = [&](const Node &n) -> bool {
        if (n.source.kind == FilterNode::Kind::Condition) {
            // Returns before negated is looked at, so NOT directly before a condition on an
            // unknown column does not make it true. A negated group around it still turns the
            // false over.
            if (n.field < 0)
                return false;
            return evalCondition(n.source, valueOf(n.field));
        }
        bool result = n.source.join == FilterNode::Join::And;
        if (!n.children.isEmpty()) {
            result = n.source.join == FilterNode::Join::And;
            for (const Node &c : n.children) {
                const bool v = eval(c);
                if (n.source.join == FilterNode::Join::And && !v) {
                    result = false;
                    break;
                }
                if (n.source.join == FilterNode::Join::Or) {
                    result = v;
                    if (v)
                        break;
                }
            }
        }
        return n.source.negated ? !result : result;
    };
    return eval(*m_root);
}

// Returns -1, 0 or 1 and tries the interpretations in order: empty, number, bool, date, text. A
// step that cannot convert both sides falls through to the next one.
int GridFilter::compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = isNull(a);
    const bool bn = isNull(b);
    // Empty values are equal to each other and sort before everything else.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // One numeric side is enough, and the other is converted if it can be: the number 9 against
    // the text "10" gives -1. Two texts skip this step, so "9" against "10" gives 1 by characters.
    if (isNumeric(a) || isNumeric(b)) {
        bool oka = false;
        bool okb = false;
        const double da = a.toDouble(&oka);
        const double db = b.toDouble(&okb);
        if (oka && okb)
            return da < db ? -1 : (da > db ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        const int ia = a.toBool() ? 1 : 0;
        const int ib = b.toBool() ? 1 : 0;
        return ia - ib;
    }
    const bool aDate = a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime;
    const bool bDate = b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime;
    // One date side is enough here as well: ISO text on the other side is read as a date. If it
    // does not parse, both are compared as text.
    if (aDate || bDate) {
        bool oka = false;
        bool okb = false;
        const QDateTime da = asDateTime(a, &oka);
        const QDateTime db = asDateTime(b, &okb);
        if (oka && okb)
            return da < db ? -1 : (da > db ? 1 : 0);
    }
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The pattern has to cover the whole text, so 'a%' means starting with a, and a bare 'a' matches
// only that letter. There is no escape for '%' and '_'.
bool GridFilter::likeMatch(const QString &text, const QString &pattern)
{
    // '%' any run, '_' one character; no letter case. Iterative with backtracking on '%'.
    int t = 0;
    int p = 0;
    int starP = -1;
    int starT = 0;
    while (t < text.size()) {
        // A '%' in the pattern is kept out of the literal comparison, as a '%' in the text would
        // otherwise use it up as an ordinary character.
        if (p < pattern.size() &&
            (pattern[p] == u'_' ||
             (pattern[p] != u'%' && pattern[p].toCaseFolded() == text[t].toCaseFolded()))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            // Remembers the latest '%' and lets it cover nothing at first. Returning to earlier
            // ones is never needed, since the latest can take in any further text.
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // On a mismatch the last '%' takes one more character and the rest of the pattern is
            // tried again. For "abcb" and "a%b", the '%' first covers nothing and b matches too
            // early; it then grows to "b" and to "bc", after which the last b matches at the end.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Once the text is used up, only '%' can still match, as it may stand for nothing; any other
    // character left in the pattern means no match.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace vellumix
