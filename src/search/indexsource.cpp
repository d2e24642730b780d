// Turning field values into the text the tokenizer sees.

#include "search/indexsource.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace vellumix {

// Turns field values into the UTF-8 text that gets indexed. appendValue() chooses the form by the
// type inside the variant and leaves floating-point numbers to appendDouble(); join() applies it
// to a whole list. The append methods add to the caller's buffer without clearing it.
IndexSource::~IndexSource() = default;

void IndexText::appendDouble(QByteArray &out, double value)
{
    // QByteArray::number ignores the user's locale, so the decimal separator is a point on every
    // system.
    out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void IndexText::appendValue(QByteArray &out, const QVariant &value)
{
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::QString:
        out += value.toString().toUtf8();
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "True" : "False";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        out += QByteArray::number(value.toLongLong());
        return;
    // Unsigned types are read apart from the signed ones, so values beyond the signed 64-bit range
    // do not turn negative.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        out += QByteArray::number(value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        appendDouble(out, value.toDouble());
        return;
    case QMetaType::QDate:
        // The fixed pattern does not follow the locale: 5 March 2024 is "05.03.2024" everywhere.
        out += value.toDate().toString(u"dd.MM.yyyy").toUtf8();
        return;
    case QMetaType::QDateTime:
        out += value.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss").toUtf8();
        return;
    // Without this case the default branch would convert the bytes to text and index them.
    case QMetaType::QByteArray:
        // Pictures and other binary values hold no words.
        return;
    default:
        out += value.toString().toUtf8();
        return;
    }
}

QByteArray IndexText::join(const QVariantList &values)
{
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A null value keeps its separator, so a list of "a", null, "b" has two spaces in the
        // middle.
        if (i > 0)
            out += kSeparator;
        appendValue(out, values.at(i));
    }
    return out;
}

} // namespace vellumix
