#pragma once
// A filter over column values: conditions (column, operator, values) joined by AND/OR in nested
// groups, with an active flag. Its text form is a small expression language, for example
//   [Price] >= 10 AND ([Name] LIKE 'a%' OR NOT [Qty] BETWEEN 1 AND 5)
// Literals: 'text' ('' inside), numbers in C notation, #2024-01-31# dates, TRUE/FALSE, NULL.
// The same text goes into view layouts and filter files.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace vellumix {

enum class FilterOperator
{
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,
    NotLike,
    Between,
    NotBetween,
    InList,
    NotInList,
    IsNull,
    IsNotNull,
    BeginsWith,
    EndsWith,
    Contains,
    NotContains,
};

// Russian captions for the filter editor, and the operator count for iteration.
QString filterOperatorCaption(FilterOperator op);
constexpr int filterOperatorCount = int(FilterOperator::NotContains) + 1;
// How many values an operator takes: 0, 1, 2 (between) or -1 (a list).
int filterOperatorArity(FilterOperator op);

struct FilterNode
{
    enum class Kind
    {
        Condition,
        Group
    };
    enum class Join
    {
        And,
        Or
    };

    Kind kind = Kind::Group;
    Join join = Join::And; // groups
    bool negated = false;  // NOT before a condition or a group
    QString column;        // conditions: the column's name (component name)
    FilterOperator op = FilterOperator::Equal;
    QVariantList values;
    QList<FilterNode> children; // groups

    static FilterNode condition(const QString &column, FilterOperator op, QVariantList values = {});
    static FilterNode group(Join join, QList<FilterNode> children = {});
    bool operator==(const FilterNode &other) const = default;
};

class GridFilter final
{
public:
    GridFilter();

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    const FilterNode &root() const { return m_root; }
    FilterNode &root() { return m_root; }
    void setRoot(FilterNode root);
    bool isEmpty() const;
    void clear();
    // True when the filter is active and has at least one condition.
    bool isInForce() const { return m_active && !isEmpty(); }
    QStringList columns() const;

    // The expression text; "" for an empty filter.
    QString toText() const;
    // Parses an expression; on error returns nullopt and explains in *error.
    static std::optional<GridFilter> fromText(const QString &text, QString *error = nullptr);

    // The file form: the active flag on the first line, the expression on the second.
    QString serialize() const;
    static std::optional<GridFilter> deserialize(const QString &text, QString *error = nullptr);

    // Evaluation against one row; valueOf gives the cell value of a column name. Columns the
    // getter does not know (an invalid QVariant with known=false) make their condition false.
    using ValueGetter = std::function<QVariant(const QString &column)>;
    bool matches(const ValueGetter &valueOf) const;

    // A filter bound to field indexes once, for evaluating many rows quickly.
    class Compiled
    {
    public:
        bool matches(const std::function<QVariant(int field)> &valueOf) const;
        bool isTrivial() const { return !m_root; }

    private:
        friend class GridFilter;
        struct Node;
        std::shared_ptr<const Node> m_root;
    };
    // fieldOf maps a column name to a field index (-1: unknown, the condition is false).
    Compiled compile(const std::function<int(const QString &column)> &fieldOf) const;

    bool operator==(const GridFilter &other) const = default;

    // Shared by the filter and the row engine: compares cell values as the grid sorts them
    // (numbers as numbers, dates as dates, text without letter case).
    static int compareValues(const QVariant &a, const QVariant &b);
    static bool likeMatch(const QString &text, const QString &pattern);

private:
    bool m_active = true;
    FilterNode m_root;
};

} // namespace vellumix
