#pragma once
// The rows of the catalog settings dialog "Настройка каталога" and their rules, apart from the
// window: filled from the catalog parameters on show, edited, and written back — all eleven rows —
// however the dialog closes. Password rows never hold or show a stored password: a row only knows
// whether a password is set and, once edited, the new text, which is stored as its digest.

#include <QList>
#include <QString>

#include <optional>

namespace vellumix {

class CatalogParameters;

class CatalogSetup final
{
public:
    enum class Kind
    {
        Password, // masked text
        Check,    // check box
        Number    // whole number >= 0
    };
    struct Row
    {
        QString category;  // "Авторизация", "Таблица" or "Каталог"
        QString caption;   // the row caption, as shown
        QString parameter; // the parameter it reads and writes
        Kind kind;
        QString trueText; // check rows: the texts written for ticked / not ticked
        QString falseText;
    };

    // The eleven rows in display order (grouped by category).
    static const QList<Row> &rows();
    static QStringList categories(); // "Авторизация", "Таблица", "Каталог"
    static int rowOf(const QString &parameter); // -1 when no row has it

    CatalogSetup();

    // On show: every row from its parameter; number rows show "0" when not set.
    void load(const CatalogParameters &params);
    // On close: writes every row back. Unchanged password rows keep their stored value (a plain
    // one becomes its digest); changed ones store the digest of the new text, or "" when emptied.
    void store(CatalogParameters &params) const;

    // Password rows.
    bool passwordSet(int row) const;     // a password is (or, after an edit, will be) stored
    bool passwordChanged(int row) const; // edited since load
    void setPassword(int row, const QString &text);

    // Check rows.
    bool checked(int row) const;
    void setChecked(int row, bool on);

    // Number rows: the text as shown. A value below 0 becomes "0"; other text is kept as typed.
    QString number(int row) const;
    void setNumber(int row, const QString &text);

    // RowCount as a number for the grid's lines per cell; nullopt when it is not a number (the
    // lines limit then stays as it was).
    std::optional<int> rowCountLimit() const;

    // Iterations of the digests written (tests use fewer).
    void setDigestIterations(int iterations) { m_iterations = iterations; }

private:
    struct Value
    {
        QString stored;                // password rows: the stored value as loaded
        std::optional<QString> edited; // password rows: the new text once changed
        bool checked = false;          // check rows
        QString number;                // number rows
    };
    QList<Value> m_values;
    int m_iterations;
};

} // namespace vellumix
