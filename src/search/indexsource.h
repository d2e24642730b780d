#pragma once
// Where the word index takes its records from: the field names of the master table in field
// order, and the text of every record. The program hands it the in-memory master table; the
// command-line tool and the tests can read the table straight from the catalog database.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace vellumix {

class IndexSource
{
public:
    IndexSource() = default;
    virtual ~IndexSource();
    Q_DISABLE_COPY_MOVE(IndexSource)

    using RecordVisitor = std::function<void(qint64 id, const char *utf8, int size)>;

    // Every field of the master table, in field order.
    virtual QStringList fieldNames() const = 0;
    // Calls visit once per record, in ascending "ID" order, with the record's indexed text: the
    // fields at the given positions of fieldNames(), in that order, each as IndexText makes it.
    virtual void forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const = 0;
};

// The text a value contributes to its record's indexed text. One rule for every source, so a
// record reads the same whether it comes from memory or from the database file.
class IndexText final
{
public:
    // Values are joined with a space, a delimiter, so a phrase may run on from one field into
    // the next, as if the record's indexed fields were one text.
    static constexpr char kSeparator = ' ';

    // Text as is; whole numbers in decimal; other numbers in the shortest form that reads back
    // the same ("10.5", "100"); dates as dd.MM.yyyy (times as hh:mm:ss after them), the form the
    // user types; booleans "True"/"False"; empty and null values add nothing.
    static void appendValue(QByteArray &out, const QVariant &value);
    static void appendDouble(QByteArray &out, double value);
    static QByteArray join(const QVariantList &values);
};

} // namespace vellumix
