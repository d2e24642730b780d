// Dataset: the column store, the cursor, the edit states, locate, filter and events.

#include "core/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellumix {

DatasetError::DatasetError(const QString &message) : std::runtime_error(message.toStdString()) {}

// ---------------------------------------------------------------------------------------------
// CharBuffer

CharBuffer::CharBuffer(const CharBuffer &other)
{
    append(other.m_data, other.m_size);
}

CharBuffer::CharBuffer(CharBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{}

CharBuffer &CharBuffer::operator=(CharBuffer other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

CharBuffer::~CharBuffer()
{
    std::free(m_data);
}

void CharBuffer::reserve(qsizetype capacity)
{
    if (capacity <= m_capacity)
        return;
    auto *p = static_cast<char16_t *>(std::realloc(m_data, static_cast<size_t>(capacity) * sizeof(char16_t)));
    if (!p)
        throw std::bad_alloc();
    m_data = p;
    m_capacity = capacity;
}

char16_t *CharBuffer::grow(qsizetype count)
{
    if (m_size + count > m_capacity)
        reserve(std::max<qsizetype>(m_size + count, m_capacity + m_capacity / 2 + 1024));
    char16_t *out = m_data + m_size;
    m_size += count;
    return out;
}

void CharBuffer::append(const char16_t *chars, qsizetype count)
{
    if (count > 0)
        std::memcpy(grow(count), chars, static_cast<size_t>(count) * sizeof(char16_t));
}

// ---------------------------------------------------------------------------------------------
// DatasetColumn

namespace {
DatasetColumn::Storage storageFor(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Bool:
    case FieldKind::Date:
    case FieldKind::DateTime:
        return DatasetColumn::Storage::Int;
    case FieldKind::Float:
        return DatasetColumn::Storage::Real;
    case FieldKind::Text:
    case FieldKind::Memo:
        return DatasetColumn::Storage::Text;
    case FieldKind::Blob:
        return DatasetColumn::Storage::Other;
    }
    return DatasetColumn::Storage::Other;
}
} // namespace

DatasetColumn::DatasetColumn(FieldDef def) : m_def(std::move(def)), m_storage(storageFor(m_def.kind)) {}

QVariant DatasetColumn::value(int row) const
{
    if (m_nulls[row])
        return {};
    switch (m_storage) {
    case Storage::Int:
        if (m_def.kind == FieldKind::Bool)
            return QVariant(m_ints[row] != 0);
        if (m_def.kind == FieldKind::Date)
            return QVariant(QDate::fromJulianDay(m_ints[row]));
        if (m_def.kind == FieldKind::DateTime)
            return QVariant(fromWallClock(m_ints[row]));
        return QVariant(static_cast<qlonglong>(m_ints[row]));
    case Storage::Real:
        return QVariant(m_reals[row]);
    case Storage::Text:
        return QVariant(textAt(row));
    case Storage::Other:
        return m_others[row];
    }
    return {};
}

void DatasetColumn::setValue(int row, const QVariant &v)
{
    const bool null = !v.isValid();
    m_nulls[row] = null ? 1 : 0;
    switch (m_storage) {
    case Storage::Int:
        if (null)
            m_ints[row] = 0;
        else if (m_def.kind == FieldKind::Bool)
            m_ints[row] = v.toBool() ? 1 : 0;
        else if (m_def.kind == FieldKind::Date)
            m_ints[row] = v.toDate().toJulianDay();
        else if (m_def.kind == FieldKind::DateTime)
            m_ints[row] = wallClock(v.toDateTime());
        else
            m_ints[row] = v.toLongLong();
        break;
    case Storage::Real:
        m_reals[row] = null ? 0.0 : v.toDouble();
        break;
    case Storage::Text:
        setText(row, null ? QString() : v.toString());
        break;
    case Storage::Other:
        m_others[row] = v;
        break;
    }
}

qint64 DatasetColumn::wallClock(const QDateTime &dt)
{
    const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    return local.date().toJulianDay() * 86400000 + local.time().msecsSinceStartOfDay();
}

QDateTime DatasetColumn::fromWallClock(qint64 ms)
{
    const qint64 day = ms / 86400000;
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms - day * 86400000)));
}

void DatasetColumn::insertNulls(int at, int count)
{
    m_nulls.insert(m_nulls.begin() + at, count, 1);
    switch (m_storage) {
    case Storage::Int:
        m_ints.insert(m_ints.begin() + at, count, 0);
        break;
    case Storage::Real:
        m_reals.insert(m_reals.begin() + at, count, 0.0);
        break;
    case Storage::Text:
        m_start.insert(m_start.begin() + at, count, 0);
        m_len.insert(m_len.begin() + at, count, 0);
        break;
    case Storage::Other:
        m_others.insert(m_others.begin() + at, count, QVariant());
        break;
    }
}

void DatasetColumn::removeRow(int row)
{
    m_nulls.erase(m_nulls.begin() + row);
    switch (m_storage) {
    case Storage::Int:
        m_ints.erase(m_ints.begin() + row);
        break;
    case Storage::Real:
        m_reals.erase(m_reals.begin() + row);
        break;
    case Storage::Text:
        m_garbage += m_len[row];
        m_start.erase(m_start.begin() + row);
        m_len.erase(m_len.begin() + row);
        break;
    case Storage::Other:
        m_others.erase(m_others.begin() + row);
        break;
    }
}

void DatasetColumn::reserve(int rows)
{
    m_nulls.reserve(rows);
    switch (m_storage) {
    case Storage::Int:
        m_ints.reserve(rows);
        break;
    case Storage::Real:
        m_reals.reserve(rows);
        break;
    case Storage::Text:
        m_start.reserve(rows);
        m_len.reserve(rows);
        break;
    case Storage::Other:
        m_others.reserve(rows);
        break;
    }
}

void DatasetColumn::clear()
{
    m_nulls.clear();
    m_ints.clear();
    m_reals.clear();
    m_chars.clear();
    m_start.clear();
    m_len.clear();
    m_garbage = 0;
    m_others.clear();
}

void DatasetColumn::appendNull()
{
    insertNulls(size(), 1);
}

void DatasetColumn::appendInt(qint64 v)
{
    m_nulls.push_back(0);
    m_ints.push_back(v);
}

void DatasetColumn::appendReal(double v)
{
    m_nulls.push_back(0);
    m_reals.push_back(v);
}

void DatasetColumn::setText(int row, QStringView text)
{
    m_garbage += m_len[row];
    m_start[row] = static_cast<quint32>(m_chars.size());
    m_len[row] = static_cast<quint32>(text.size());
    m_chars.append(text.utf16(), text.size());
    if (m_garbage > 65536 && m_garbage > m_chars.size() / 2)
        compactText();
}

void DatasetColumn::compactText()
{
    CharBuffer chars;
    chars.reserve(m_chars.size() - m_garbage);
    for (size_t r = 0; r < m_start.size(); ++r) {
        const quint32 start = static_cast<quint32>(chars.size());
        chars.append(m_chars.data() + m_start[r], m_len[r]);
        m_start[r] = start;
    }
    m_chars = std::move(chars);
    m_garbage = 0;
}

void DatasetColumn::appendText(QStringView v)
{
    m_nulls.push_back(0);
    m_start.push_back(static_cast<quint32>(m_chars.size()));
    m_len.push_back(static_cast<quint32>(v.size()));
    m_chars.append(v.utf16(), v.size());
}

void DatasetColumn::appendUtf8(const char *p, qsizetype n)
{
    const qsizetype old = m_chars.size();
    char16_t *out = m_chars.grow(n); // UTF-16 never needs more units than UTF-8 has bytes
    qsizetype i = 0;
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) {
        out[i] = static_cast<char16_t>(p[i]);
        ++i;
    }
    qsizetype len = n;
    if (i < n) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar *end =
            decoder.appendToBuffer(reinterpret_cast<QChar *>(out + i), QByteArrayView(p + i, n - i));
        len = end - reinterpret_cast<const QChar *>(out);
    }
    m_chars.truncate(old + len);
    m_nulls.push_back(0);
    m_start.push_back(static_cast<quint32>(old));
    m_len.push_back(static_cast<quint32>(len));
}

void DatasetColumn::appendOther(QVariant v)
{
    m_nulls.push_back(v.isValid() ? 0 : 1);
    m_others.push_back(std::move(v));
}

// ---------------------------------------------------------------------------------------------
// Dataset

Dataset::Dataset(QString tableName, QObject *parent) : QObject(parent), m_tableName(std::move(tableName)) {}

Dataset::~Dataset() = default;

int Dataset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].name == name)
            return i;
    }
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    names.reserve(fieldCount());
    for (const FieldDef &f : m_fields)
        names << f.name;
    return names;
}

void Dataset::updateIdField()
{
    m_idField = -1;
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].name.compare(systemfields::Id, Qt::CaseInsensitive) == 0 &&
            m_fields[i].kind == FieldKind::Integer) {
            m_idField = i;
            break;
        }
    }
}

void Dataset::addField(const FieldDef &def)
{
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit could not be posted"_s);
    if (def.name.isEmpty() || hasField(def.name))
        throw DatasetError(u"Field \"" % def.name % u"\" exists already in " % m_tableName);
    addFieldInMemory(def);
    Q_EMIT reset();
}

void Dataset::removeField(const QString &name)
{
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit could not be posted"_s);
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatasetError(u"No field \"" % name % u"\" in " % m_tableName);
    if (index == m_idField)
        throw DatasetError(u"The record key \"ID\" cannot be removed"_s);
    removeFieldInMemory(index);
    Q_EMIT reset();
}

void Dataset::addFieldInMemory(const FieldDef &def)
{
    DatasetColumn col(def);
    col.insertNulls(0, rawRowCount());
    m_columns.push_back(std::move(col));
    m_fields.append(def);
    updateIdField();
}

void Dataset::removeFieldInMemory(int index)
{
    m_columns.erase(m_columns.begin() + index);
    m_fields.removeAt(index);
    updateIdField();
}

int Dataset::recordCount() const
{
    return m_filter ? static_cast<int>(m_visible.size()) : rawRowCount();
}

QVariant Dataset::valueAt(int row, int field) const
{
    return m_columns[field].value(rawRowOf(row));
}

QVariant Dataset::valueAt(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    return f < 0 ? QVariant() : valueAt(row, f);
}

QVariant Dataset::rawValueAt(int rawRow, const QString &field) const
{
    const int f = fieldIndex(field);
    return f < 0 ? QVariant() : rawValueAt(rawRow, f);
}

qint64 Dataset::rowId(int row) const
{
    if (m_idField < 0)
        return -1;
    const DatasetColumn &col = m_columns[m_idField];
    const int raw = rawRowOf(row);
    return col.isNull(raw) ? -1 : col.intAt(raw);
}

int Dataset::rowOfId(qint64 id) const
{
    if (m_idField < 0)
        return -1;
    const DatasetColumn &col = m_columns[m_idField];
    const int n = recordCount();
    for (int row = 0; row < n; ++row) {
        const int raw = rawRowOf(row);
        if (!col.isNull(raw) && col.intAt(raw) == id)
            return row;
    }
    return -1;
}

int Dataset::rawRowOf(int row) const
{
    return m_filter ? m_visible[row] : row;
}

int Dataset::visibleRowOf(int rawRow) const
{
    if (!m_filter)
        return rawRow;
    const auto it = std::lower_bound(m_visible.begin(), m_visible.end(), rawRow);
    if (it == m_visible.end() || *it != rawRow)
        return -1;
    return static_cast<int>(it - m_visible.begin());
}

// --- cursor

bool Dataset::moveTo(int row)
{
    if (row == m_cur)
        return true;
    if (!checkBrowseMode())
        return false;
    bool cancel = false;
    Q_EMIT beforeScroll(cancel);
    if (cancel)
        return false;
    m_cur = row;
    Q_EMIT afterScroll();
    return true;
}

bool Dataset::setRecNo(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    if (!moveTo(row))
        return false;
    m_bof = m_eof = false;
    return true;
}

bool Dataset::first()
{
    if (isEmpty()) {
        m_bof = m_eof = true;
        return false;
    }
    if (!moveTo(0))
        return false;
    m_bof = true;
    m_eof = false;
    return true;
}

bool Dataset::last()
{
    if (isEmpty()) {
        m_bof = m_eof = true;
        return false;
    }
    if (!moveTo(recordCount() - 1))
        return false;
    m_eof = true;
    m_bof = false;
    return true;
}

bool Dataset::next()
{
    if (isEmpty() || m_cur >= recordCount() - 1) {
        m_eof = true;
        return false;
    }
    if (!moveTo(m_cur + 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

bool Dataset::prior()
{
    if (isEmpty() || m_cur <= 0) {
        m_bof = true;
        return false;
    }
    if (!moveTo(m_cur - 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

// --- edit states

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

bool Dataset::checkBrowseMode()
{
    if (m_state == State::Browse)
        return true;
    return post();
}

bool Dataset::edit()
{
    if (m_state != State::Browse)
        return true;
    if (m_cur < 0)
        throw DatasetError(u"No current record in " % m_tableName);
    bool cancel = false;
    Q_EMIT beforeEdit(cancel);
    if (cancel)
        return false;
    const int raw = currentRawRow();
    m_backup.clear();
    m_backup.reserve(fieldCount());
    for (const DatasetColumn &col : m_columns)
        m_backup.append(col.value(raw));
    setState(State::Edit);
    Q_EMIT afterEdit();
    return true;
}

bool Dataset::insert()
{
    return insertAt(m_cur < 0 ? rawRowCount() : currentRawRow());
}

bool Dataset::append()
{
    return insertAt(rawRowCount());
}

bool Dataset::insertAt(int rawPos)
{
    if (!checkBrowseMode())
        return false;
    if (rawPos > rawRowCount()) // a post handler may have changed the rows
        rawPos = rawRowCount();
    bool cancel = false;
    Q_EMIT beforeInsert(cancel);
    if (cancel)
        return false;
    Q_EMIT beforeScroll(cancel);
    if (cancel)
        return false;
    const qint64 id = m_idField >= 0 ? newRowId() : 0;
    for (DatasetColumn &col : m_columns)
        col.insertNulls(rawPos, 1);
    m_flags.insert(m_flags.begin() + rawPos, 0);
    rawRowInserted(rawPos);
    if (m_filter) {
        auto it = std::lower_bound(m_visible.begin(), m_visible.end(), rawPos);
        for (auto j = it; j != m_visible.end(); ++j)
            ++*j;
        m_visible.insert(it, rawPos);
    }
    if (m_idField >= 0)
        m_columns[m_idField].setValue(rawPos, QVariant(static_cast<qlonglong>(id)));
    initNewRow(rawPos);
    m_cur = visibleRowOf(rawPos);
    m_bof = m_eof = false;
    m_backup.clear();
    Q_EMIT rowInserted(m_cur);
    setState(State::Insert);
    Q_EMIT afterInsert();
    Q_EMIT afterScroll();
    return true;
}

bool Dataset::post()
{
    if (m_state == State::Browse)
        return true;
    bool cancel = false;
    Q_EMIT beforePost(cancel);
    if (cancel)
        return false;
    if (m_state == State::Browse) // a handler finished the edit itself
        return true;
    if (m_idField >= 0 && m_columns[m_idField].isNull(currentRawRow()))
        throw DatasetError(u"The record key \"ID\" must not be empty"_s);
    writeRow(currentRawRow(), m_state == State::Insert);
    m_backup.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(m_cur);
    Q_EMIT dataChanged(m_cur);
    Q_EMIT afterPost();
    return true;
}

void Dataset::cancel()
{
    if (m_state == State::Browse)
        return;
    if (m_state == State::Edit) {
        const int raw = currentRawRow();
        restoreBackup(raw);
        setState(State::Browse);
        Q_EMIT rowChanged(m_cur);
        Q_EMIT dataChanged(m_cur);
        Q_EMIT afterCancel();
        return;
    }
    const int row = m_cur;
    const int raw = currentRawRow();
    dropRow(row, raw);
    setState(State::Browse);
    Q_EMIT rowRemoved(row);
    Q_EMIT afterCancel();
    Q_EMIT afterScroll();
}

void Dataset::restoreBackup(int raw)
{
    for (int f = 0; f < fieldCount() && f < m_backup.size(); ++f)
        m_columns[f].setValue(raw, m_backup[f]);
    m_backup.clear();
}

// Takes a row out of the storage and the visible map; the cursor moves to the row that took its
// place, or the last one.
void Dataset::dropRow(int row, int raw)
{
    for (DatasetColumn &col : m_columns)
        col.removeRow(raw);
    m_flags.erase(m_flags.begin() + raw);
    rawRowRemoved(raw);
    if (m_filter) {
        auto it = m_visible.erase(m_visible.begin() + row);
        for (; it != m_visible.end(); ++it)
            --*it;
    }
    const int count = recordCount();
    m_cur = count == 0 ? -1 : std::min(row, count - 1);
    m_bof = m_eof = count == 0;
}

bool Dataset::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_cur < 0)
        throw DatasetError(u"No current record in " % m_tableName);
    bool cancel = false;
    Q_EMIT beforeDelete(cancel);
    if (cancel)
        return false;
    Q_EMIT beforeScroll(cancel);
    if (cancel)
        return false;
    const int row = m_cur;
    const int raw = currentRawRow();
    if (m_state == State::Edit) {
        restoreBackup(raw);
        setState(State::Browse);
    }
    eraseRow(raw);
    dropRow(row, raw);
    Q_EMIT rowRemoved(row);
    Q_EMIT afterDelete();
    Q_EMIT afterScroll();
    return true;
}

QVariant Dataset::value(int field) const
{
    if (m_cur < 0 || field < 0 || field >= fieldCount())
        return {};
    return m_columns[field].value(currentRawRow());
}

QVariant Dataset::value(const QString &field) const
{
    return value(fieldIndex(field));
}

void Dataset::setValue(int field, const QVariant &value)
{
    if (m_state == State::Browse)
        throw DatasetError(u"Table " % m_tableName % u" is not in edit or insert state");
    if (field < 0 || field >= fieldCount())
        throw DatasetError(u"No such field in " % m_tableName);
    const FieldDef &def = m_fields[field];
    const std::optional<QVariant> converted = convertToKind(def.kind, value);
    if (!converted)
        throw DatasetError(u"\"" % value.toString() % u"\" is not a valid value of field " % def.name %
                           u" (" % fieldKindName(def.kind) % u')');
    const int raw = currentRawRow();
    if (field == m_idField) {
        if (m_state != State::Insert)
            throw DatasetError(u"The record key \"ID\" of a stored record cannot be changed"_s);
        if (!converted->isValid())
            throw DatasetError(u"The record key \"ID\" must not be empty"_s);
        const qint64 id = converted->toLongLong();
        const DatasetColumn &col = m_columns[field];
        for (int r = 0; r < rawRowCount(); ++r) {
            if (r != raw && !col.isNull(r) && col.intAt(r) == id)
                throw DatasetError(u"The record key " % QString::number(id) % u" exists already");
        }
    }
    m_columns[field].setValue(raw, *converted);
    Q_EMIT rowChanged(m_cur);
    Q_EMIT dataChanged(m_cur);
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DatasetError(u"No field \"" % field % u"\" in " % m_tableName);
    setValue(f, value);
}

// --- locate

bool Dataset::matches(int raw, int field, const QVariant &key, LocateOptions options) const
{
    const DatasetColumn &col = m_columns[field];
    if (!key.isValid())
        return col.isNull(raw);
    if (col.isNull(raw))
        return false;
    switch (col.storage()) {
    case DatasetColumn::Storage::Int:
        return col.intAt(raw) == key.toLongLong();
    case DatasetColumn::Storage::Real:
        return col.realAt(raw) == key.toDouble();
    case DatasetColumn::Storage::Text: {
        const Qt::CaseSensitivity cs = options & CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QStringView s = col.textView(raw);
        const QString k = key.toString();
        return options & PartialKey ? s.startsWith(k, cs) : s.compare(k, cs) == 0;
    }
    case DatasetColumn::Storage::Other:
        return col.otherAt(raw) == key;
    }
    return false;
}

int Dataset::findRow(const QString &field, const QVariant &value, LocateOptions options) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    const FieldDef &def = m_fields[f];
    std::optional<QVariant> key = convertToKind(def.kind, value);
    if (!key)
        return -1;
    // Compare in the stored form: Julian days for dates, 0/1 for booleans.
    if (key->isValid() && def.kind == FieldKind::Date)
        key = QVariant(static_cast<qlonglong>(key->toDate().toJulianDay()));
    else if (key->isValid() && def.kind == FieldKind::Bool)
        key = QVariant(static_cast<qlonglong>(key->toBool() ? 1 : 0));
    const int n = recordCount();
    for (int row = 0; row < n; ++row) {
        if (matches(rawRowOf(row), f, *key, options))
            return row;
    }
    return -1;
}

bool Dataset::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    if (!checkBrowseMode())
        return false;
    const int row = findRow(field, value, options);
    if (row < 0)
        return false;
    return setRecNo(row);
}

// --- filter

void Dataset::rebuildVisible()
{
    m_visible.clear();
    if (!m_filter)
        return;
    const int n = rawRowCount();
    for (int raw = 0; raw < n; ++raw) {
        if (m_filter(*this, raw))
            m_visible.push_back(raw);
    }
}

void Dataset::setFilter(RecordFilter filter)
{
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit could not be posted"_s);
    const int oldRaw = currentRawRow();
    m_filter = std::move(filter);
    rebuildVisible();
    const int count = recordCount();
    int row = oldRaw < 0 ? -1 : visibleRowOf(oldRaw);
    if (row < 0 && count > 0) {
        // The current row is hidden now: take the next visible row after it, else the last.
        const auto it = std::lower_bound(m_visible.begin(), m_visible.end(), std::max(oldRaw, 0));
        row = it == m_visible.end() ? count - 1 : static_cast<int>(it - m_visible.begin());
        if (!m_filter)
            row = std::min(std::max(oldRaw, 0), count - 1);
    }
    m_cur = count == 0 ? -1 : row;
    m_bof = m_eof = count == 0;
    Q_EMIT reset();
    if (currentRawRow() != oldRaw)
        Q_EMIT afterScroll();
}

void Dataset::refilter()
{
    setFilter(m_filter);
}

void Dataset::replaceContents(FieldDefs fields, std::vector<DatasetColumn> columns, quint8 flags)
{
    const int rows = columns.empty() ? 0 : columns.front().size();
    m_fields = std::move(fields);
    m_columns = std::move(columns);
    m_flags.assign(rows, flags);
    m_backup.clear();
    updateIdField();
    rebuildVisible();
    m_cur = recordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = recordCount() == 0;
    setState(State::Browse);
    Q_EMIT reset();
    Q_EMIT afterScroll();
}

} // namespace vellumix
