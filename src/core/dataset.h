#pragma once
// A record table as the program works with it: rows held in memory column by column, a current
// row, the Browse/Edit/Insert states with post and cancel, locate, a record filter and the events
// that stamping, the word index and the grid hang on. Subclasses decide where posted rows go:
// MemoryDataset keeps them until save(), TableDataset writes each post through at once.
//
// Rows are addressed two ways: raw rows (every row held, in table order) and visible rows (the raw
// rows that pass the record filter, in the same order). recNo(), valueAt(), rowId() and every
// signal that carries a row use visible rows; rawValueAt() and the filter use raw rows.
//
// Edits are made in place: setValue() changes the held row at once (the grid shows it), and
// cancel() puts the values back. A new row from insert()/append() is held, visible and has its "ID"
// while it is being inserted; cancel() removes it again.
//
// Vetoes: every before-signal carries `bool &cancel`; a handler that sets it stops the operation,
// which then returns false and changes nothing. Connect before-signals directly (same thread).
// Errors (a value that does not fit its field, an operation in the wrong state, a failed write)
// throw DatasetError.

#include "core/fielddef.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

namespace vellumix {

class DatasetError : public std::runtime_error
{
public:
    explicit DatasetError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Characters of one text column, grown with realloc: a large buffer moves by remapping pages
// instead of copying them, and new room is not zero-filled first.
class CharBuffer
{
public:
    CharBuffer() = default;
    CharBuffer(const CharBuffer &other);
    CharBuffer(CharBuffer &&other) noexcept;
    CharBuffer &operator=(CharBuffer other) noexcept;
    ~CharBuffer();

    const char16_t *data() const { return m_data; }
    qsizetype size() const { return m_size; }
    void reserve(qsizetype capacity);
    char16_t *grow(qsizetype count); // count more characters, uninitialised; returns the first
    void truncate(qsizetype size) { m_size = size; }
    void append(const char16_t *chars, qsizetype count);
    void clear() { m_size = 0; }

private:
    char16_t *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// One column held in memory, typed by its field kind.
class DatasetColumn
{
public:
    explicit DatasetColumn(FieldDef def);

    const FieldDef &def() const { return m_def; }
    int size() const { return static_cast<int>(m_nulls.size()); }
    bool isNull(int row) const { return m_nulls[row] != 0; }
    QVariant value(int row) const;
    void setValue(int row, const QVariant &converted); // already of the field's kind, or invalid for NULL
    void insertNulls(int at, int count);
    void removeRow(int row);
    void reserve(int rows);
    void clear();

    // Typed access for loading and saving without going through QVariant.
    enum class Storage
    {
        Int,
        Real,
        Text,
        Other
    };
    Storage storage() const { return m_storage; }
    // Integer; Bool (0/1); Date (Julian day); DateTime (wall-clock milliseconds, see wallClock()).
    qint64 intAt(int row) const { return m_ints[row]; }
    double realAt(int row) const { return m_reals[row]; }
    // Text and Memo cells live in one character buffer per column (no allocation per cell); a view
    // stays valid until the column is next changed.
    QStringView textView(int row) const { return QStringView(m_chars.data() + m_start[row], m_len[row]); }
    QString textAt(int row) const { return textView(row).toString(); }
    const QVariant &otherAt(int row) const { return m_others[row]; } // Blob
    // Date and time as Julian day * 86400000 + milliseconds of the day, local wall clock: held
    // without time-zone work, which would dominate loading a table.
    static qint64 wallClock(const QDateTime &dt);
    static QDateTime fromWallClock(qint64 ms);
    void appendNull();
    void appendInt(qint64 v);
    void appendReal(double v);
    void appendText(QStringView v);
    void appendUtf8(const char *utf8, qsizetype bytes);
    void appendOther(QVariant v);

private:
    FieldDef m_def;
    Storage m_storage;
    std::vector<quint8> m_nulls;
    std::vector<qint64> m_ints;
    std::vector<double> m_reals;
    void setText(int row, QStringView text);
    void compactText();
    CharBuffer m_chars;
    std::vector<quint32> m_start;
    std::vector<quint32> m_len;
    qsizetype m_garbage = 0; // characters no cell refers to any more
    std::vector<QVariant> m_others;
};

class Dataset : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Dataset)

public:
    enum class State
    {
        Browse,
        Edit,
        Insert
    };
    Q_ENUM(State)

    enum LocateOption
    {
        NoLocateOptions = 0,
        CaseInsensitive = 1,
        PartialKey = 2
    };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    // Decides whether a raw row is visible. Read values with dataset.rawValueAt(rawRow, field).
    using RecordFilter = std::function<bool(const Dataset &dataset, int rawRow)>;

    explicit Dataset(QString tableName, QObject *parent = nullptr);
    ~Dataset() override;

    const QString &tableName() const { return m_tableName; }

    // --- fields
    const FieldDefs &fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString &name) const; // -1 when missing; letter case ignored, as SQLite does
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    const FieldDef &field(int index) const { return m_fields.at(index); }
    QStringList fieldNames() const;

    // Restructure: a new field is NULL in every row; removing keeps every other value. A pending
    // edit is posted first. "ID" cannot be removed. Emits reset().
    virtual void addField(const FieldDef &def);
    virtual void removeField(const QString &name);

    // --- visible rows (the filter applied)
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    QVariant valueAt(int row, int field) const;
    QVariant valueAt(int row, const QString &field) const;
    qint64 rowId(int row) const;  // "ID" of a visible row; -1 without an "ID" field or a NULL ID
    int rowOfId(qint64 id) const; // visible row with that "ID", or -1

    // --- raw rows (every row held)
    int rawRowCount() const { return static_cast<int>(m_flags.size()); }
    QVariant rawValueAt(int rawRow, int field) const { return m_columns[field].value(rawRow); }
    QVariant rawValueAt(int rawRow, const QString &field) const;
    bool rawIsNull(int rawRow, int field) const { return m_columns[field].isNull(rawRow); }
    const DatasetColumn &column(int field) const { return m_columns[field]; }
    int rawRowOf(int row) const;        // visible -> raw
    int visibleRowOf(int rawRow) const; // raw -> visible, -1 when the filter hides it

    // --- cursor (visible rows). Moving posts a pending edit first; a veto leaves the cursor.
    int recNo() const { return m_cur; } // -1 when there is no visible row
    bool setRecNo(int row);
    bool first();
    bool last();
    bool next();  // at the last row: eof() becomes true, the cursor stays
    bool prior(); // at the first row: bof() becomes true
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // --- current record
    State state() const { return m_state; }
    bool isEditing() const { return m_state != State::Browse; }
    bool edit();            // Browse -> Edit on the current row
    bool insert();          // new row before the current one
    bool append();          // new row at the end
    bool post();            // Edit/Insert -> Browse; nothing in Browse
    void cancel();          // Edit: values restored; Insert: the new row removed
    bool remove();          // deletes the current row; in Insert it cancels
    bool checkBrowseMode(); // posts a pending edit; false when vetoed

    QVariant value(int field) const;
    QVariant value(const QString &field) const;
    void setValue(int field, const QVariant &value); // Edit/Insert only; converted to the field's kind
    void setValue(const QString &field, const QVariant &value);
    bool isNull(const QString &field) const { return !value(field).isValid(); }

    // --- locate (visible rows, in order). Text comparisons follow the options; other kinds compare
    // the converted value. locate() moves the cursor (with the scroll events).
    int findRow(const QString &field, const QVariant &value, LocateOptions options = NoLocateOptions) const;
    bool locate(const QString &field, const QVariant &value, LocateOptions options = NoLocateOptions);

    // --- record filter. The visible rows are worked out when the filter is set and on refilter();
    // a row posted or inserted meanwhile stays visible until then. Emits reset().
    void setFilter(RecordFilter filter);
    void clearFilter() { setFilter({}); }
    bool isFiltered() const { return static_cast<bool>(m_filter); }
    void refilter();

Q_SIGNALS:
    void beforeInsert(bool &cancel);
    void afterInsert();
    void beforeEdit(bool &cancel);
    void afterEdit();
    void beforePost(bool &cancel);
    void afterPost();
    void afterCancel();
    void beforeDelete(bool &cancel);
    void afterDelete();
    void beforeScroll(bool &cancel);
    void afterScroll();
    void stateChanged(vellumix::Dataset::State state);

    // For views of the rows (visible row numbers).
    void reset(); // rows, fields or the filter changed wholesale
    void rowChanged(int row);
    void dataChanged(int row); // the same moment as rowChanged
    void rowInserted(int row);
    void rowRemoved(int row);

protected:
    // Where posted rows go. writeRow() runs inside post() after beforePost; isNew tells a row made by
    // insert()/append() from an edited one. eraseRow() runs inside remove() before the row is dropped.
    // Either may throw to stop the operation; nothing is then changed in memory.
    virtual void writeRow(int rawRow, bool isNew) = 0;
    virtual void eraseRow(int rawRow) = 0;
    // The "ID" a new row gets; called by insert()/append().
    virtual qint64 newRowId() = 0;
    // Fills a new row (its "ID" already set) before rowInserted/afterInsert are emitted.
    virtual void initNewRow(int rawRow) { Q_UNUSED(rawRow); }
    // A raw row was added at / dropped from this position (the rows after it moved by one).
    virtual void rawRowInserted(int rawRow) { Q_UNUSED(rawRow); }
    virtual void rawRowRemoved(int rawRow) { Q_UNUSED(rawRow); }

    // Per-row flags kept for subclasses (e.g. dirty tracking).
    enum RowFlag : quint8
    {
        Stored = 1,
        Dirty = 2
    };
    quint8 rowFlags(int rawRow) const { return m_flags[rawRow]; }
    void setRowFlags(int rawRow, quint8 flags) { m_flags[rawRow] = flags; }

    // Loading: replaceContents() swaps in new fields and columns (all of equal size) with the given
    // row flags, returns to Browse on the first visible row and emits reset().
    void replaceContents(FieldDefs fields, std::vector<DatasetColumn> columns, quint8 flags);
    int idField() const { return m_idField; }
    // Writes a converted value straight into a held row (no state check, no signal).
    void setRawValue(int rawRow, int field, const QVariant &converted)
    {
        m_columns[field].setValue(rawRow, converted);
    }
    void addFieldInMemory(const FieldDef &def);
    void removeFieldInMemory(int index);
    bool isPendingRow(int rawRow) const { return m_state == State::Insert && rawRow == currentRawRow(); }

private:
    int currentRawRow() const { return m_cur < 0 ? -1 : rawRowOf(m_cur); }
    bool insertAt(int rawPos);
    bool moveTo(int row);
    void rebuildVisible();
    void setState(State s);
    void updateIdField();
    // The values of the row before edit() put back; the backup is then empty.
    void restoreBackup(int raw);
    void dropRow(int row, int raw);
    bool matches(int rawRow, int field, const QVariant &converted, LocateOptions options) const;

    QString m_tableName;
    FieldDefs m_fields;
    std::vector<DatasetColumn> m_columns;
    std::vector<quint8> m_flags;
    RecordFilter m_filter;
    std::vector<int> m_visible; // raw rows, ascending; used only while a filter is set
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    QList<QVariant> m_backup; // the current row before edit()
    int m_idField = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

} // namespace vellumix
