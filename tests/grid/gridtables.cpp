// Test tables and small helpers shared by the grid tests.
#include "gridtables.h"

#include "grid/viewrows.h"

#include <QDate>
#include <QFile>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace vellumix::test {

namespace {

// Two parallel lists: types[i] is the type letter of names[i], so parseHeader() appends to both
// for each cell.
struct Header
{
    QStringList names;
    QList<QChar> types;
};

// "ID:i|Name" gives the names ID and Name with the types i and s; a cell without a colon falls
// back to s, which parseRow() handles in its default branch as text.
Header parseHeader(const QString &line)
{
    Header h;
    for (const QString &cell : line.split(u'|')) {
        const QString c = cell.trimmed();
        const int colon = c.indexOf(u':');
        h.names << (colon < 0 ? c : c.left(colon));
        h.types << (colon < 0 ? QChar(u's') : c[colon + 1]);
    }
    return h;
}

// The header fixes the length of the result: cells missing at the end of a short line become null,
// and cells beyond the last header column are ignored.
QVariantList parseRow(const Header &h, const QString &line)
{
    QVariantList out;
    const QStringList cells = line.split(u'|');
    for (int i = 0; i < h.names.size(); ++i) {
        const QString c = i < cells.size() ? cells[i].trimmed() : QString();
        if (c.isEmpty()) {
            out << QVariant();
            continue;
        }
        switch (h.types[i].unicode()) {
        case 'i':
            // Text that is not a number converts to 0 rather than null; only an empty cell gives
            // null.
            out << c.toLongLong();
            break;
        case 'f':
            out << c.toDouble();
            break;
        case 'd':
            out << QDate::fromString(c, Qt::ISODate);
            break;
        case 'b':
            out << (c == u"true"_s || c == u"1"_s);
            break;
        default:
            out << c;
            break;
        }
    }
    return out;
}

// Dropping blank lines lets a table text start or end with a line break without shifting the
// header from index 0. Kept lines are not trimmed here, as the parsers trim each cell.
QStringList lines(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(u'\n')) {
        if (!l.trimmed().isEmpty())
            out << l;
    }
    return out;
}

} // namespace

std::unique_ptr<MemoryGridSource> table(const QString &text)
{
    const QStringList ls = lines(text);
    // value(0) yields an empty string when the text has no lines, where ls[0] would be out of
    // range.
    const Header h = parseHeader(ls.value(0));
    auto t = std::make_unique<MemoryGridSource>(h.names);
    std::vector<QVariantList> rows;
    for (int i = 1; i < ls.size(); ++i)
        rows.push_back(parseRow(h, ls[i]));
    t->setRows(std::move(rows));
    return t;
}

void fillDetails(MemoryDetailProvider &provider, const QString &link, const QString &text)
{
    const QStringList ls = lines(text);
    const Header h = parseHeader(ls.value(0));
    const int linkIndex = h.names.indexOf(link);
    for (int i = 1; i < ls.size(); ++i) {
        const QVariantList row = parseRow(h, ls[i]);
        // The key is the converted link cell, so a link column marked i looks up its table by a
        // 64-bit integer, not by text. The stored row still includes the link cell.
        provider.table(row.value(linkIndex)).appendRow(row);
    }
}

std::unique_ptr<BandedView> viewFor(const MemoryGridSource &source, const QString &name)
{
    auto v = std::make_unique<BandedView>(name);
    for (const QString &f : source.fieldNames()) {
        GridColumn *c = v->addColumn(u"t_"_s + f, f);
        c->setCaption(f);
    }
    return v;
}

QStringList columnTexts(const BandedView &view, const MemoryGridSource &source, const QString &field)
{
    ViewRows rows;
    rows.rebuild(view, &source);
    const int f = source.fieldIndex(field);
    QStringList out;
    // order() holds row numbers of the source, so they index the source directly; a null cell
    // comes out as an empty string.
    for (int r : rows.order())
        out << source.value(r, f).toString();
    return out;
}

QByteArray zipEntry(const QString &zipPath, const QString &entry)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    const QByteArray name = entry.toUtf8();
    if (zip_stat(z, name.constData(), 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name.constData(), 0);
        if (f) {
            // The buffer is sized from the entry's unpacked size, then cut to the bytes really
            // read, or to nothing when the read reports an error with a negative count.
            out.resize(qsizetype(st.size));
            const zip_int64_t n = zip_fread(f, out.data(), st.size);
            out.resize(n < 0 ? 0 : qsizetype(n));
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

} // namespace vellumix::test
