// Filtering, typed-key sorting and grouping of one view's rows.
#include "viewrows.h"

#include "griddatasource.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// One sort key column, read once per row in the cheapest comparable form.
struct KeyColumn
{
    // Texts are ranked into numbers (see readKeys); mixed columns compare as values.
    enum class Type
    {
        Number,
        Mixed
    } type = Type::Number;
    bool descending = false;
    // Either this or mixed is filled, depending on type. Both are indexed by source row, not by
    // position in the order, so they stay valid while the order is being sorted.
    std::vector<double> numbers;
    std::vector<QVariant> mixed;
    // 1 marks an empty value: invalid, null or an empty string. The row's slot in numbers or mixed
    // then holds only filler.
    std::vector<quint8> nulls;

    // Returns a negative, zero or positive result for source rows a and b. The null flags must be
    // tested first, because empty rows have no usable key. With a empty and b filled, c is 0 - 1 =
    // -1, so a comes first; two empty rows are equal. A descending key negates the result, which
    // puts empty rows last.
    int compare(int a, int b) const
    {
        int c = 0;
        if (nulls[size_t(a)] || nulls[size_t(b)]) {
            c = int(nulls[size_t(b)]) - int(nulls[size_t(a)]); // empty values first
        } else if (type == Type::Number) {
            const double x = numbers[size_t(a)];
            const double y = numbers[size_t(b)];
            c = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            c = GridFilter::compareValues(mixed[size_t(a)], mixed[size_t(b)]);
        }
        return descending ? -c : c;
    }
};

// Booleans count as numbers here, so false (0) sorts before true (1).
bool numericType(int t)
{
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong ||
           t == QMetaType::ULongLong || t == QMetaType::Double || t == QMetaType::Float ||
           t == QMetaType::Bool || t == QMetaType::Short || t == QMetaType::UShort;
}

// Reads one field for the given rows and picks the key form from the types found. Numbers and
// dates become doubles, texts become ranks, and any other mixture keeps its values. The vectors
// span the whole source, but only slots of the given rows are filled, so compare() may be called
// for those rows only.
KeyColumn readKeys(const GridDataSource *source, int field, const std::vector<int> &rows, bool descending)
{
    KeyColumn k;
    k.descending = descending;
    const size_t n = rows.size();
    const int total = source->rowCount();
    // Indexed by source row so comparisons need no second lookup.
    k.nulls.assign(size_t(total), 0);
    std::vector<QVariant> values(static_cast<size_t>(total));
    bool allNumbers = true;
    bool allDates = true;
    bool allTexts = true;
    for (size_t i = 0; i < n; ++i) {
        const int r = rows[i];
        QVariant v = source->value(r, field);
        // Empty values are flagged and skipped before the type checks, so a gap in a number column
        // doesn't force it into the slower mixed form.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            k.nulls[size_t(r)] = 1;
            continue;
        }
        const int t = v.typeId();
        if (!numericType(t))
            allNumbers = false;
        if (t != QMetaType::QDate && t != QMetaType::QDateTime)
            allDates = false;
        if (t != QMetaType::QString)
            allTexts = false;
        values[size_t(r)] = std::move(v);
    }
    // When every row is empty all three flags are still true and this branch is taken; compare()
    // then decides by the null flags alone.
    if (allNumbers || allDates) {
        k.type = KeyColumn::Type::Number;
        k.numbers.assign(size_t(total), 0);
        for (size_t i = 0; i < n; ++i) {
            const int r = rows[i];
            if (k.nulls[size_t(r)])
                continue;
            const QVariant &v = values[size_t(r)];
            // Dates and date-times share one scale, milliseconds counted from Julian day 0, so a
            // column may hold both. 2440588 is the Julian day of 1 January 1970: that date gives
            // 2440588 * 86400000, the same number as a date-time at the Unix epoch in UTC.
            if (allDates) {
                k.numbers[size_t(r)] =
                    v.typeId() == QMetaType::QDate
                        ? double(v.toDate().toJulianDay()) * 86400000.0
                        : double(v.toDateTime().toMSecsSinceEpoch()) + 2440588.0 * 86400000.0;
            } else {
                k.numbers[size_t(r)] = v.toDouble();
            }
        }
    } else if (allTexts) {
        // Texts become ranks: each distinct text is folded and ordered once, rows then compare
        // as numbers. Grouping by a column of few values costs little more than a number sort.
        k.type = KeyColumn::Type::Number;
        k.numbers.assign(size_t(total), 0);
        QHash<QString, int> index;
        QList<QString> distinct;
        std::vector<int> ids(size_t(total), -1);
        for (size_t i = 0; i < n; ++i) {
            const int r = rows[i];
            if (k.nulls[size_t(r)])
                continue;
            // Reading the string in place avoids a copy per row. The cast is valid because
            // allTexts guarantees that each value not flagged as null holds a QString.
            const QString &raw = *static_cast<const QString *>(values[size_t(r)].constData());
            auto it = index.constFind(raw);
            if (it == index.constEnd()) {
                it = index.insert(raw, int(distinct.size()));
                distinct << raw;
            }
            ids[size_t(r)] = *it;
        }
        // Case-insensitive order of the distinct texts; texts equal but for case share a rank.
        std::vector<QString> folded(size_t(distinct.size()));
        for (int d = 0; d < distinct.size(); ++d)
            folded[size_t(d)] = distinct[d].toCaseFolded();
        // Sorts indexes instead of the texts, so ids keep pointing at the right entries. For
        // distinct texts "b", "A", "a" the order becomes "A" and "a" in either order, then "b";
        // the ranks are 0 for both forms of "a" and 1 for "b".
        std::vector<int> byText(size_t(distinct.size()));
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(),
                  [&](int a, int b) { return folded[size_t(a)] < folded[size_t(b)]; });
        std::vector<double> rank(size_t(distinct.size()));
        int current = -1;
        for (size_t i = 0; i < byText.size(); ++i) {
            if (i == 0 || folded[size_t(byText[i])] != folded[size_t(byText[i - 1])])
                ++current;
            rank[size_t(byText[i])] = current;
        }
        for (size_t i = 0; i < n; ++i) {
            const int r = rows[i];
            if (ids[size_t(r)] >= 0)
                k.numbers[size_t(r)] = rank[size_t(ids[size_t(r)])];
        }
    } else {
        k.type = KeyColumn::Type::Mixed;
        k.mixed = std::move(values);
    }
    return k;
}

QString valuePathPart(const QVariant &v)
{
    return QString::number(v.typeId()) + u':' + v.toString();
}

} // namespace

// The toggled paths and the default expansion are kept on purpose: rebuild() starts here, and
// groups that come back with the same path regain their state.
void ViewRows::clear()
{
    m_order.clear();
    m_groups.clear();
    m_groupColumns.clear();
    m_groupFields.clear();
    m_levels = 0;
    m_entries.clear();
    m_entriesValid = false;
    m_positionOf.clear();
    m_entryOfPosition.clear();
    m_summaryCache.clear();
}

// Runs in a fixed order: filter, sort, then cut into groups. Keys are read only for rows that
// passed the filter, and groups are found as runs, which needs the sorted order. The view and
// source are kept as pointers and read later by summaries and texts, so both must outlive their
// use here. A null source leaves no rows.
void ViewRows::rebuild(const BandedView &view, const GridDataSource *source, const RowFilter &extra)
{
    clear();
    m_view = &view;
    m_source = source;
    if (!source)
        return;
    const int n = source->rowCount();
    // Filters name columns, while the source is addressed by field; a name that matches no column
    // is tried as a field name.
    auto fieldOfColumn = [&](const QString &name) {
        const GridColumn *c = view.column(name);
        return source->fieldIndex(c ? c->fieldName() : name);
    };

    // Filter.
    m_order.reserve(size_t(n));
    const GridFilter &filter = view.filter();
    if (filter.isInForce() || extra) {
        const GridFilter::Compiled compiled =
            filter.isInForce() ? filter.compile(fieldOfColumn) : GridFilter::Compiled();
        for (int r = 0; r < n; ++r) {
            // A row must pass both tests. The extra filter goes first, so a row it rejects costs
            // no value reads for the view's filter.
            if (extra && !extra(r))
                continue;
            if (!compiled.isTrivial() &&
                !compiled.matches([&](int field) { return source->value(r, field); }))
                continue;
            m_order.push_back(r);
        }
    } else {
        m_order.resize(size_t(n));
        std::iota(m_order.begin(), m_order.end(), 0);
    }

    // Sort: group columns first (in group order), then the sort columns.
    for (GridColumn *c : view.groupColumns()) {
        const int f = source->fieldIndex(c->fieldName());
        // A group column without a field in the source is left out of both lists, keeping them
        // parallel: level i uses m_groupColumns[i], m_groupFields[i] and later keyColumns[i].
        if (f < 0)
            continue;
        m_groupColumns << c;
        m_groupFields << f;
    }
    m_levels = int(m_groupColumns.size());
    QList<QPair<int, bool>> keys;
    for (int i = 0; i < m_groupColumns.size(); ++i)
        keys.append({m_groupFields[i], m_groupColumns[i]->sortOrder() == GridSortOrder::Descending});
    for (GridColumn *c : view.sortColumns()) {
        // Grouped columns are already among the keys, ahead of these.
        if (c->groupIndex() >= 0)
            continue;
        const int f = source->fieldIndex(c->fieldName());
        if (f >= 0)
            keys.append({f, c->sortOrder() == GridSortOrder::Descending});
    }
    std::vector<KeyColumn> keyColumns;
    keyColumns.reserve(size_t(keys.size()));
    for (const auto &k : keys)
        keyColumns.push_back(readKeys(source, k.first, m_order, k.second));
    if (!keyColumns.empty()) {
        // m_order is ascending by source row at this point, so the stable sort leaves rows with
        // equal keys in source order.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (const KeyColumn &k : keyColumns) {
                const int c = k.compare(a, b);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }

    // Groups: runs of equal keys, level by level, in pre-order.
    if (m_levels > 0 && !m_order.empty()) {
        // Cuts positions [first, end) into runs of equal keys for one level, then calls itself on
        // each run for the next level. Keys 5, 5, 7 give a group with first 0 and count 2, then
        // one with first 2 and count 1. Texts differing only in case share a rank and so fall into
        // one group.
        std::function<void(int, int, int, int, const QString &)> build =
            [&](int level, int first, int end, int parent, const QString &parentPath) {
                const KeyColumn &k = keyColumns[size_t(level)];
                int start = first;
                while (start < end) {
                    int stop = start + 1;
                    while (stop < end && k.compare(m_order[size_t(start)], m_order[size_t(stop)]) == 0)
                        ++stop;
                    Group g;
                    g.level = level;
                    g.first = start;
                    g.count = stop - start;
                    g.parent = parent;
                    g.sourceRow = m_order[size_t(start)];
                    // The type id keeps the number 5 and the text "5" apart, and the parent's path
                    // keeps equal values under different parents apart. An int 5 at the top level
                    // gives "/0=2:5".
                    g.path = parentPath + u'/' + QString::number(level) + u'=' +
                             valuePathPart(source->value(g.sourceRow, m_groupFields[level]));
                    // The group is stored before its children are built, which gives the pre-order
                    // that buildEntries() relies on and a parent index that is already known.
                    const int index = int(m_groups.size());
                    m_groups.push_back(g);
                    if (level + 1 < m_levels)
                        build(level + 1, start, stop, index, g.path);
                    start = stop;
                }
            };
        build(0, 0, int(m_order.size()), -1, QString());
    }
}

bool ViewRows::isGroupExpanded(int group) const
{
    if (group < 0 || group >= int(m_groups.size()))
        return false;
    // Membership in m_toggled inverts the default: with groups expanded by default, a listed path
    // is collapsed, and the other way round.
    return m_toggled.contains(m_groups[size_t(group)].path) != m_defaultExpanded;
}

void ViewRows::setGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= int(m_groups.size()) || isGroupExpanded(group) == expanded)
        return;
    const QString &path = m_groups[size_t(group)].path;
    // Only deviations are stored, so returning to the default removes the path instead of
    // recording it.
    if (expanded == m_defaultExpanded)
        m_toggled.remove(path);
    else
        m_toggled.insert(path);
    m_entriesValid = false;
}

void ViewRows::setAllGroupsExpanded(bool expanded)
{
    m_defaultExpanded = expanded;
    // Earlier exceptions are dropped, so the new default applies to all groups, including those
    // that appear in later rebuilds.
    m_toggled.clear();
    m_entriesValid = false;
}

// Fills the display rows on first use after a rebuild or an expansion change. It is const because
// the entries are only a cache. The position map is emptied along with them, since it holds
// indexes into this list.
void ViewRows::buildEntries() const
{
    if (m_entriesValid)
        return;
    m_entries.clear();
    m_entryOfPosition.clear();
    m_entriesValid = true;
    if (m_levels == 0)
        return;
    m_entries.reserve(m_order.size() + m_groups.size());
    size_t gi = 0;
    // Walk groups in pre-order, skipping the subtrees of collapsed groups.
    while (gi < m_groups.size()) {
        const Group &g = m_groups[gi];
        m_entries.push_back({Entry::Kind::Group, g.level, int(gi)});
        const bool expanded = isGroupExpanded(int(gi));
        if (!expanded) {
            // Skip descendants: they follow in pre-order until a group of this level or above.
            ++gi;
            // With levels 0, 1, 1, 0 and the first group collapsed, this moves from index 1 to
            // index 3, the next group at level 0.
            while (gi < m_groups.size() && m_groups[gi].level > g.level)
                ++gi;
            continue;
        }
        // Only innermost groups emit data rows. An outer group's range covers the same rows, so
        // emitting them there too would show them twice.
        if (g.level == m_levels - 1) {
            for (int p = g.first; p < g.first + g.count; ++p)
                m_entries.push_back({Entry::Kind::Data, g.level + 1, p});
        }
        ++gi;
    }
}

int ViewRows::entryCount() const
{
    if (m_levels == 0)
        return int(m_order.size());
    buildEntries();
    return int(m_entries.size());
}

ViewRows::Entry ViewRows::entry(int i) const
{
    if (m_levels == 0)
        return {Entry::Kind::Data, 0, i};
    buildEntries();
    return m_entries[size_t(i)];
}

int ViewRows::positionOfSourceRow(int sourceRow) const
{
    if (!m_source || sourceRow < 0)
        return -1;
    // clear() empties this map, so the first lookup after a rebuild fills it; a changed source row
    // count also triggers a refill. Rows that were filtered out keep -1.
    if (m_positionOf.size() != size_t(m_source->rowCount())) {
        m_positionOf.assign(size_t(m_source->rowCount()), -1);
        for (size_t p = 0; p < m_order.size(); ++p) {
            if (size_t(m_order[p]) < m_positionOf.size())
                m_positionOf[size_t(m_order[p])] = int(p);
        }
    }
    return size_t(sourceRow) < m_positionOf.size() ? m_positionOf[size_t(sourceRow)] : -1;
}

int ViewRows::entryOfSourceRow(int sourceRow) const
{
    const int pos = positionOfSourceRow(sourceRow);
    if (pos < 0)
        return -1;
    if (m_levels == 0)
        return pos;
    // Must come before the emptiness test below, because refreshing stale entries is what clears
    // the old position map. Rows in collapsed groups have no entry and keep -1.
    buildEntries();
    if (m_entryOfPosition.empty()) {
        m_entryOfPosition.assign(m_order.size(), -1);
        for (size_t e = 0; e < m_entries.size(); ++e) {
            if (m_entries[e].kind == Entry::Kind::Data)
                m_entryOfPosition[size_t(m_entries[e].index)] = int(e);
        }
    }
    return m_entryOfPosition[size_t(pos)];
}

std::vector<int> ViewRows::groupRows(int group) const
{
    if (group < 0)
        return m_order;
    const Group &g = m_groups[size_t(group)];
    return std::vector<int>(m_order.begin() + g.first, m_order.begin() + g.first + g.count);
}

QVariant ViewRows::groupValue(const Group &g) const
{
    return m_source->value(g.sourceRow, m_groupFields[g.level]);
}

// Computes a total over a group's contiguous range in m_order, or over all rows when group is
// negative. Counts come straight from the stored sizes; other results are cached until clear(), so
// changed source values show up only after a rebuild.
QVariant ViewRows::summary(const GridSummaryItem &item, int group) const
{
    if (!m_source || !m_view)
        return {};
    if (item.kind == SummaryKind::Count)
        return group < 0 ? rowCount() : m_groups[size_t(group)].count;
    // A group index has meaning only until the next rebuild, which is also when the cache is
    // emptied.
    const QString key = QString::number(group) + u'|' + QString::number(int(item.kind)) + u'|' + item.column;
    const auto cached = m_summaryCache.constFind(key);
    if (cached != m_summaryCache.constEnd())
        return *cached;
    const GridColumn *c = m_view->column(item.column);
    const int field = m_source->fieldIndex(c ? c->fieldName() : item.column);
    QVariant result;
    if (field >= 0) {
        const int first = group < 0 ? 0 : m_groups[size_t(group)].first;
        const int count = group < 0 ? rowCount() : m_groups[size_t(group)].count;
        double sum = 0;
        int n = 0;
        QVariant minV;
        QVariant maxV;
        for (int p = first; p < first + count; ++p) {
            const QVariant v = m_source->value(m_order[size_t(p)], field);
            if (!v.isValid() || v.isNull())
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            // Only values that convert to a number enter the sum and the divisor: 2, null and 4
            // average to 6 / 2 = 3. Values that don't convert still take part in minimum and
            // maximum.
            if (ok) {
                sum += d;
                ++n;
            }
            if (!minV.isValid() || GridFilter::compareValues(v, minV) < 0)
                minV = v;
            if (!maxV.isValid() || GridFilter::compareValues(v, maxV) > 0)
                maxV = v;
        }
        switch (item.kind) {
        case SummaryKind::Sum:
            result = sum;
            break;
        case SummaryKind::Average:
            // Without numbers there is no average and the result stays invalid, whereas a sum over
            // the same rows is 0.
            result = n > 0 ? QVariant(sum / n) : QVariant();
            break;
        case SummaryKind::Min:
            result = minV;
            break;
        case SummaryKind::Max:
            result = maxV;
            break;
        default:
            break;
        }
    }
    m_summaryCache.insert(key, result);
    return result;
}

QString ViewRows::summaryText(const GridSummaryItem &item, int group, const QLocale &locale) const
{
    const QVariant v = summary(item, group);
    if (!v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A minimum or maximum of a text column may look numeric, such as "007"; the type test sends
    // it to the column's own display text instead of number formatting.
    if (ok && (v.typeId() != QMetaType::QString)) {
        if (!item.format.isEmpty())
            return DisplayFormat::format(item.format, d, locale);
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3 with the
        // locale's decimal separator.
        return locale.toString(d, 'g', 15);
    }
    const GridColumn *c = m_view ? m_view->column(item.column) : nullptr;
    return c ? c->displayText(v, locale) : v.toString();
}

QString ViewRows::groupText(int group, const QLocale &locale) const
{
    if (group < 0 || group >= int(m_groups.size()))
        return {};
    const Group &g = m_groups[size_t(group)];
    const GridColumn *c = m_groupColumns[g.level];
    const QVariant v = groupValue(g);
    QString text = c->caption() + u" : "_s;
    if (c->kind() == GridEditorKind::CheckBox)
        text += v.toBool() ? u"Да"_s : u"Нет"_s;
    else
        text += c->displayText(v, locale);
    QStringList summaries;
    for (const GridSummaryItem &item : m_view->groupSummaries())
        summaries << summaryText(item, group, locale);
    // Summaries without a result give empty strings; removing them prevents stray separators in
    // the joined text.
    summaries.removeAll(QString());
    if (!summaries.isEmpty())
        text += u"    "_s + summaries.join(u"; "_s);
    return text;
}

} // namespace vellumix
