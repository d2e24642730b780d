// Excel (libxlsxwriter) and XML (QXmlStreamWriter) writers over the export walk.
#include "gridexport.h"

#include "griddatasource.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Exports a grid to an Excel workbook or to XML. Both writers pass a callback to walkGrid(), which
// hands them header, group and row lines one at a time, and the order of those lines shapes the
// output. The Excel side keeps a sheet row counter, collected column widths and the first error in
// one XlsxWriter, then sets the widths and closes the book after the walk. The XML side keeps a
// stack of open elements so that groups, master rows and their details nest. The XML overload
// taking a path wraps the device one in a QSaveFile.
bool isNumberType(int t)
{
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong ||
           t == QMetaType::ULongLong || t == QMetaType::Double || t == QMetaType::Float ||
           t == QMetaType::Short || t == QMetaType::UShort;
}

// Dates become the start of their day and text is read as ISO. An invalid result tells the caller
// that the value is no date, and typedText() and cell() then fall back to the value itself.
QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// Values other than real booleans are compared as trimmed, lower-case text, so " TRUE ", 1 and -1
// are true, while 2 or an empty string is false.
bool toBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    return s == u"true"_s || s == u"-1"_s || s == u"1"_s || s == u"yes"_s;
}

QString xmlName(const QString &field)
{
    // Field names are identifiers in practice; anything else becomes a safe element name.
    QString out;
    for (QChar c : field)
        out += (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.') ? c : QChar(u'_');
    // A digit, '-' or '.' may stand inside an XML name but not start it: "1st price" becomes
    // "1st_price" and then "_1st_price". An empty field name becomes "_".
    if (out.isEmpty() || !(out[0].isLetter() || out[0] == u'_'))
        out.prepend(u'_');
    return out;
}

// Produces text that does not depend on the user's locale, so the XML reads the same everywhere.
// The editor kind decides first; for the remaining kinds the type of the value does. A null value
// gives an empty string.
QString typedText(const GridColumn *c, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (c->kind()) {
    case GridEditorKind::CheckBox:
        return toBool(v) ? u"true"_s : u"false"_s;
    case GridEditorKind::Date: {
        const QDateTime dt = toDateTime(v);
        if (!dt.isValid())
            return v.toString();
        // A time of exactly midnight counts as no time, and only the date is written.
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(Qt::ISODate);
    }
    case GridEditorKind::Currency: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // The shortest form that still reads back as the same double is used, so 0.1 is written as
        // "0.1" without trailing noise.
        return ok ? QString::number(d, 'g', QLocale::FloatingPointShortest) : v.toString();
    }
    default:
        break;
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? u"true"_s : u"false"_s;
    return v.toString();
}

// State of one Excel export. The formats belong to the workbook and are valid only until
// workbook_close(), so none of these pointers may be used after it.
struct XlsxWriter
{
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *header = nullptr;
    lxw_format *detailHeader = nullptr;
    lxw_format *group = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    QHash<QString, lxw_format *> numberFormats;
    QList<QByteArray> keep; // strings handed to the library stay alive until the book closes
    lxw_row_t row = 0;
    QHash<int, double> widths;
    lxw_error error = LXW_NO_ERROR;

    void note(lxw_error e)
    {
        // Only the first failure is kept; later ones do not overwrite it, and the walk goes on.
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    }

    const char *utf8(const QString &s)
    {
        // The pointer stays valid as the list grows, because moving a QByteArray does not move its
        // heap data. Removing or changing entries of keep would break pointers already given out.
        keep << s.toUtf8();
        return keep.last().constData();
    }

    lxw_format *numberFormat(const QString &excelFormat)
    {
        // Cells with the same number format share one workbook format, instead of adding a new one
        // for each cell.
        auto it = numberFormats.find(excelFormat);
        if (it != numberFormats.end())
            return *it;
        lxw_format *f = workbook_add_format(book);
        format_set_num_format(f, utf8(excelFormat));
        numberFormats.insert(excelFormat, f);
        return f;
    }

    void width(int col, const QString &text)
    {
        // Widths are in characters: the text length plus 2, at most 60. A column starts from 8, so
        // "Total" (5 + 2 = 7) records nothing, while a text of 20 characters records 22. Widths
        // only grow during the walk.
        const double w = qMin(60.0, double(text.size()) + 2.0);
        if (w > widths.value(col, 8.0))
            widths[col] = w;
    }

    // Writes into the current sheet row; the caller moves the row on. The editor kind is tried
    // first, and a Date or Currency value that does not convert breaks out to the type checks
    // below, so it is still written as what it is. Null values leave the cell blank.
    void cell(int col, const GridColumn *c, const QVariant &v, const QLocale &locale)
    {
        if (!v.isValid() || v.isNull())
            return;
        const lxw_col_t x = lxw_col_t(col);
        switch (c->kind()) {
        case GridEditorKind::CheckBox:
            note(worksheet_write_boolean(sheet, row, x, toBool(v) ? 1 : 0, nullptr));
            return;
        case GridEditorKind::Date: {
            const QDateTime dt = toDateTime(v);
            if (dt.isValid()) {
                writeDate(x, dt);
                return;
            }
            break;
        }
        case GridEditorKind::Currency: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                const QString f = GridExport::excelNumberFormat(c->displayFormat().pattern());
                note(worksheet_write_number(sheet, row, x, d, numberFormat(f)));
                // The measured text has no group separators, and the two spaces leave room for
                // them: 1234.5 is measured as "1234.50" plus 2 spaces, and width() makes that 11.
                width(col, QString::number(d, 'f', 2) + u"  "_s);
                return;
            }
            break;
        }
        case GridEditorKind::ImageCombo:
        case GridEditorKind::Image: {
            // These kinds are written as the text the grid shows, so a combo exports its
            // description and not the stored value.
            const QString t = c->displayText(v, locale);
            note(worksheet_write_string(sheet, row, x, utf8(t), nullptr));
            width(col, t);
            return;
        }
        default:
            break;
        }
        const int t = v.typeId();
        if (isNumberType(t)) {
            note(worksheet_write_number(sheet, row, x, v.toDouble(), nullptr));
            width(col, v.toString());
        } else if (t == QMetaType::Bool) {
            note(worksheet_write_boolean(sheet, row, x, v.toBool() ? 1 : 0, nullptr));
        } else if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
            writeDate(x, toDateTime(v));
        } else {
            const QString s = v.toString();
            note(worksheet_write_string(sheet, row, x, utf8(s), nullptr));
            width(col, s);
        }
    }

    void writeDate(lxw_col_t x, const QDateTime &dt)
    {
        lxw_datetime d{};
        d.year = dt.date().year();
        d.month = dt.date().month();
        d.day = dt.date().day();
        d.hour = dt.time().hour();
        d.min = dt.time().minute();
        // The library takes seconds as a double, so the milliseconds go in as a fraction: 5 s and
        // 250 ms give 5.25.
        d.sec = dt.time().second() + dt.time().msec() / 1000.0;
        const bool hasTime = dt.time() != QTime(0, 0);
        note(worksheet_write_datetime(sheet, row, x, &d, hasTime ? dateTime : date));
        // The sample text stands for the formatted date when measuring: 16 characters with a time
        // give a width of 18, 10 without give 12.
        width(int(x), hasTime ? u"00.00.0000 00:00"_s : u"00.00.0000"_s);
    }
};

} // namespace

QString GridExport::excelNumberFormat(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return u"#,##0.00"_s;
    // Only the positive section counts, and its literal text is dropped. For ",0.00;-,0.00" the
    // first section is ",0.00": the comma turns grouping on, two placeholders follow the dot, and
    // the result is "#,##0.00".
    const QString first = displayFormat.section(u';', 0, 0);
    const bool grouping = first.contains(u',');
    const int dot = first.indexOf(u'.');
    int decimals = 0;
    if (dot >= 0) {
        // '0' and '#' count alike, so optional decimals become fixed ones: "0.0##" gives "0.000".
        for (int i = dot + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i)
            ++decimals;
    }
    QString f = grouping ? u"#,##0"_s : u"0"_s;
    if (decimals > 0)
        f += u'.' + QString(decimals, u'0');
    return f;
}

bool GridExport::toXlsx(const GridWalkInput &input, const QString &path, QString *error,
                        const QString &sheetName)
{
    if (!input.master || !input.masterSource) {
        if (error)
            *error = u"Нет данных для выгрузки"_s;
        return false;
    }
    XlsxWriter w;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_FALSE;
    opts.tmpdir = nullptr;
    w.book = workbook_new_opt(file.constData(), &opts);
    if (!w.book) {
        if (error)
            *error = u"Не удалось создать файл "_s + path;
        return false;
    }
    // Excel limits sheet names to 31 characters, and the library refuses longer ones.
    w.sheet = workbook_add_worksheet(w.book, w.utf8(sheetName.left(31)));
    w.header = workbook_add_format(w.book);
    format_set_bold(w.header);
    format_set_bg_color(w.header, 0xD9E1F2);
    format_set_border(w.header, LXW_BORDER_THIN);
    format_set_align(w.header, LXW_ALIGN_CENTER);
    w.detailHeader = workbook_add_format(w.book);
    format_set_bold(w.detailHeader);
    format_set_italic(w.detailHeader);
    format_set_bg_color(w.detailHeader, 0xEDEDED);
    format_set_border(w.detailHeader, LXW_BORDER_THIN);
    w.group = workbook_add_format(w.book);
    format_set_bold(w.group);
    format_set_bg_color(w.group, 0xF2F2F2);
    w.date = workbook_add_format(w.book);
    format_set_num_format(w.date, "dd.mm.yyyy");
    w.dateTime = workbook_add_format(w.book);
    format_set_num_format(w.dateTime, "dd.mm.yyyy hh:mm");

    walkGrid(input, [&](const GridLine &line) {
        // Detail tables start one column to the right of their master row, so they read as
        // belonging to it; outline levels let Excel fold groups and details.
        const int offset = line.detail ? 1 : 0;
        // The columns come from the view of the line itself, so master and detail lines each use
        // their own set.
        const QList<GridColumn *> cols = line.view->columnsByPosition(true);
        // Excel knows at most seven outline levels, so deeper lines share level 7. Depth 0 sets no
        // row options.
        const int outline = qMin(7, line.depth);
        if (outline > 0) {
            lxw_row_col_options ro{};
            ro.level = uint8_t(outline);
            worksheet_set_row_opt(w.sheet, w.row, LXW_DEF_ROW_HEIGHT, nullptr, &ro);
        }
        switch (line.kind) {
        case GridLine::Kind::Header:
        case GridLine::Kind::DetailHeader:
            for (int i = 0; i < cols.size(); ++i) {
                w.note(worksheet_write_string(w.sheet, w.row, lxw_col_t(offset + i),
                                              w.utf8(cols[i]->caption()),
                                              line.detail ? w.detailHeader : w.header));
                w.width(offset + i, cols[i]->caption());
            }
            break;
        case GridLine::Kind::Group:
            // The group text takes a single cell and is not measured, so a long one does not widen
            // the first column.
            w.note(worksheet_write_string(w.sheet, w.row, lxw_col_t(offset),
                                          w.utf8(line.rows->groupText(line.group, input.locale)), w.group));
            break;
        case GridLine::Kind::Row:
            for (int i = 0; i < cols.size(); ++i) {
                const int field = line.source->fieldIndex(cols[i]->fieldName());
                // A column whose field is not in the source leaves its cell blank. The position
                // still comes from i, so the following values stay under their own captions.
                if (field >= 0)
                    w.cell(offset + i, cols[i], line.source->value(line.row, field), input.locale);
            }
            break;
        }
        // Each line takes exactly one sheet row, even when all its cells are blank.
        ++w.row;
    });
    // Keeps the top row in view while the user scrolls.
    if (w.row > 0)
        worksheet_freeze_panes(w.sheet, 1, 0);
    // The widths are complete only after the walk, so they are set here, before the book is
    // closed.
    for (auto it = w.widths.constBegin(); it != w.widths.constEnd(); ++it)
        worksheet_set_column(w.sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(), nullptr);
    // Closing writes the file and frees the workbook, so it must run even after a cell error. It
    // also has to come while w is alive, since w.keep owns the strings. An earlier cell error is
    // reported in preference to one from closing.
    const lxw_error closed = workbook_close(w.book);
    const lxw_error e = w.error != LXW_NO_ERROR ? w.error : closed;
    if (e != LXW_NO_ERROR) {
        if (error)
            *error = u"Ошибка записи книги Excel: "_s + QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    return true;
}

// Writes to a device that is already open and leaves it open. Grid holds Columns and then Rows;
// groups nest by depth, and detail tables sit inside the Row of their master. On failure the part
// already written stays on the device.
bool GridExport::toXml(const GridWalkInput &input, QIODevice *device, QString *error)
{
    if (!input.master || !input.masterSource || !device) {
        if (error)
            *error = u"Нет данных для выгрузки"_s;
        return false;
    }
    QXmlStreamWriter x(device);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(1);
    x.writeStartDocument();
    x.writeStartElement(u"Grid"_s);
    // Open elements: groups, the master row being written (its details go inside it) and the
    // Details/Rows pair of a detail table.
    enum class Open
    {
        Group,
        DetailGroup,
        MasterRow,
        Details
    };
    // Each entry holds the kind of element and the depth of the line that opened it, innermost
    // last.
    QList<QPair<Open, int>> open;
    auto pop = [&]() {
        x.writeEndElement();
        // A Details entry stands for two elements, Details and the Rows inside it, so it needs two
        // end tags.
        if (open.last().first == Open::Details)
            x.writeEndElement();
        open.removeLast();
    };
    // Leaves everything a master line at this depth cannot sit in.
    auto closeForMaster = [&](int depth) {
        while (!open.isEmpty()) {
            const auto &top = open.last();
            // Only a group of smaller depth can contain the new line. With Group 0, Group 1 and
            // MasterRow 2 open, a group line at depth 1 closes the row and Group 1 and stops at
            // Group 0. Finished master rows and their details are closed here too.
            if (top.first == Open::Group && top.second < depth)
                break;
            pop();
        }
    };
    auto closeForDetail = [&](int depth) {
        // Stops at the first entry that is not a detail group, so the surrounding Details and
        // master Row stay open for further detail lines.
        while (!open.isEmpty() && open.last().first == Open::DetailGroup && open.last().second >= depth)
            pop();
    };
    // Leaves the Group element open. The caller has to push the matching entry afterwards, or the
    // end tags no longer balance.
    auto writeGroup = [&](const GridLine &line) {
        const ViewRows::Group &g = line.rows->groups()[size_t(line.group)];
        const GridColumn *c = line.rows->groupColumns()[g.level];
        x.writeStartElement(u"Group"_s);
        x.writeAttribute(u"Column"_s, c->name());
        x.writeAttribute(u"Caption"_s, c->caption());
        const int f = line.source->fieldIndex(c->fieldName());
        x.writeAttribute(u"Value"_s, typedText(c, line.source->value(g.sourceRow, f)));
        x.writeAttribute(u"Count"_s, QString::number(g.count));
    };
    walkGrid(input, [&](const GridLine &line) {
        const QList<GridColumn *> cols = line.view->columnsByPosition(true);
        switch (line.kind) {
        case GridLine::Kind::Header:
            x.writeStartElement(u"Columns"_s);
            for (const GridColumn *c : cols) {
                x.writeStartElement(u"Column"_s);
                x.writeAttribute(u"Name"_s, c->name());
                x.writeAttribute(u"Field"_s, c->fieldName());
                x.writeAttribute(u"Caption"_s, c->caption());
                x.writeEndElement();
            }
            x.writeEndElement();
            // This Rows element has no entry on the stack; it is ended after the walk, once the
            // stack is empty.
            x.writeStartElement(u"Rows"_s);
            break;
        case GridLine::Kind::DetailHeader:
            // The master Row is still open at this point, which is what places the detail table
            // inside it.
            x.writeStartElement(u"Details"_s);
            x.writeStartElement(u"Rows"_s);
            open.append({Open::Details, line.depth});
            break;
        case GridLine::Kind::Group:
            if (line.detail) {
                closeForDetail(line.depth);
                writeGroup(line);
                open.append({Open::DetailGroup, line.depth});
            } else {
                // Closing must come before writing, otherwise the new group would land inside the
                // previous one or its last row.
                closeForMaster(line.depth);
                writeGroup(line);
                open.append({Open::Group, line.depth});
            }
            break;
        case GridLine::Kind::Row:
            if (line.detail)
                closeForDetail(line.depth);
            else
                closeForMaster(line.depth);
            x.writeStartElement(u"Row"_s);
            // Attributes have to follow the start tag directly, before the field elements are
            // written.
            x.writeAttribute(u"ID"_s, line.source->rowId(line.row).toString());
            for (const GridColumn *c : cols) {
                const int field = line.source->fieldIndex(c->fieldName());
                // A column whose field the source lacks gets no element, whereas a null value gets
                // an empty one.
                if (field >= 0)
                    x.writeTextElement(xmlName(c->fieldName()),
                                       typedText(c, line.source->value(line.row, field)));
            }
            // Nothing nests inside a detail row, so it ends at once. A master row stays open
            // because its details may follow; the next master line or the loop after the walk
            // closes it.
            if (line.detail)
                x.writeEndElement();
            else
                open.append({Open::MasterRow, line.depth});
            break;
        }
    });
    // Closes what the last lines left open, so that the next two end tags meet Rows and Grid.
    while (!open.isEmpty())
        pop();
    x.writeEndElement(); // Rows
    x.writeEndElement(); // Grid
    x.writeEndDocument();
    // The stream writer remembers a failed write, so one check at the end covers the whole
    // document.
    if (x.hasError()) {
        if (error)
            *error = u"Ошибка записи XML"_s;
        return false;
    }
    return true;
}

bool GridExport::toXml(const GridWalkInput &input, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = u"Не удалось создать файл "_s + path + u": "_s + f.errorString();
        return false;
    }
    if (!toXml(input, &f, error)) {
        // The device overload has already filled in the error text, so here the temporary output
        // is only discarded.
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = u"Не удалось записать файл "_s + path;
        return false;
    }
    return true;
}

} // namespace vellumix
