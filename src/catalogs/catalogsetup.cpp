// The settings dialog's rows and their write-back rules.

#include "catalogs/catalogsetup.h"

#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "schema/schemavalues.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix {

// Holds the settings rows in memory between load and store. The static row table drives
// everything: m_values runs parallel to rows(), so one index finds both a row's description and
// its value, and the row's kind decides which field of the value counts. The setters change memory
// only; nothing reaches CatalogParameters until store turns the values into text and writes them
// in row order. Row arguments must be valid indexes, so a -1 from rowOf has to be caught by the
// caller.
const QList<CatalogSetup::Row> &CatalogSetup::rows()
{
    static const QList<Row> all = [] {
        const QString auth = u"Авторизация"_s;
        const QString table = u"Таблица"_s;
        const QString catalog = u"Каталог"_s;
        const QString minus1 = u"-1"_s;
        const QString zero = u"0"_s;
        return QList<Row>{
            {auth, u"Пароль на доступ к каталогу"_s, param::PasswordDBAccess, Kind::Password, {}, {}},
            {auth, u"Пароль на скрытые колонки"_s, param::PasswordDBHiddenColumns, Kind::Password, {}, {}},
            {auth, u"Пароль на экспорт"_s, param::PasswordDBExport, Kind::Password, {}, {}},
            {auth, u"Пароль на изменение каталога"_s, param::PasswordDBChange, Kind::Password, {}, {}},
            {auth, u"Пароль на настройку"_s, param::PasswordDBSetup, Kind::Password, {}, {}},
            {table, u"Растягивать по ширине МАСТЕР-таблицу"_s, param::MasterStretch, Kind::Check, minus1,
             zero},
            {table, u"Растягивать по ширине таблицу деталей"_s, param::DetailsStretch, Kind::Check, minus1,
             zero},
            {table, u"Количество строк при многострочном выводе"_s, param::RowCount, Kind::Number, {}, {}},
            {table, u"Подстановка значений в соответствии с фильтром"_s, param::TableValuesFilter,
             Kind::Check, u"True"_s, u"False"_s},
            {catalog, u"Срок актуальности каталога"_s, param::DBAge, Kind::Number, {}, {}},
            {catalog, u"Обновлять дату изменения записи при операциях Drag&Drop"_s, param::DnDUpdateTS,
             Kind::Check, minus1, zero},
        };
    }();
    return all;
}

QStringList CatalogSetup::categories()
{
    return {u"Авторизация"_s, u"Таблица"_s, u"Каталог"_s};
}

int CatalogSetup::rowOf(const QString &parameter)
{
    const QList<Row> &r = rows();
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i].parameter == parameter)
            return int(i);
    }
    return -1;
}

// One value per row is made here, because load and store index m_values without growing it. Until
// load has run the values are blank, and store would write those blanks over the parameters.
CatalogSetup::CatalogSetup() : m_values(rows().size()), m_iterations(passworddigest::DefaultIterations) {}

void CatalogSetup::load(const CatalogParameters &params)
{
    const QList<Row> &r = rows();
    for (qsizetype i = 0; i < r.size(); ++i) {
        // Starting from a fresh Value drops an earlier edit, so passwordChanged is false again
        // after a reload.
        Value v;
        const QString text = params.read(r[i].parameter);
        switch (r[i].kind) {
        case Kind::Password:
            v.stored = text;
            break;
        case Kind::Check:
            // Text that parses to no boolean counts as not ticked, and the next store replaces it
            // with the row's falseText.
            v.checked = schemavalues::parseBoolean(text).value_or(false);
            break;
        case Kind::Number:
            v.number = text.isEmpty() ? u"0"_s : text;
            break;
        }
        m_values[i] = v;
    }
}

void CatalogSetup::store(CatalogParameters &params) const
{
    const QList<Row> &r = rows();
    for (qsizetype i = 0; i < r.size(); ++i) {
        const Value &v = m_values[i];
        QString text;
        switch (r[i].kind) {
        case Kind::Password:
            // An edit to "" differs from no edit: the first removes the password, the second keeps
            // the stored value, passed through upgraded.
            if (v.edited)
                text = v.edited->isEmpty() ? QString() : passworddigest::digest(*v.edited, m_iterations);
            else
                text = passworddigest::upgraded(v.stored, m_iterations);
            break;
        case Kind::Check:
            // A ticked MasterStretch is written as "-1", a ticked TableValuesFilter as "True".
            text = v.checked ? r[i].trueText : r[i].falseText;
            break;
        case Kind::Number:
            text = v.number;
            break;
        }
        // Each write loads and saves the schema by itself, so when one throws, the rows before it
        // are already stored.
        params.write(r[i].parameter, text);
    }
}

bool CatalogSetup::passwordSet(int row) const
{
    const Value &v = m_values.at(row);
    // The edit outranks the loaded value: with a stored password and an edit to "", the answer is
    // false.
    return v.edited ? !v.edited->isEmpty() : !v.stored.isEmpty();
}

bool CatalogSetup::passwordChanged(int row) const
{
    return m_values.at(row).edited.has_value();
}

void CatalogSetup::setPassword(int row, const QString &text)
{
    // Rows of another kind are left alone. Setting the same text again still counts as an edit.
    if (rows().at(row).kind == Kind::Password)
        m_values[row].edited = text;
}

bool CatalogSetup::checked(int row) const
{
    return m_values.at(row).checked;
}

void CatalogSetup::setChecked(int row, bool on)
{
    if (rows().at(row).kind == Kind::Check)
        m_values[row].checked = on;
}

QString CatalogSetup::number(int row) const
{
    return m_values.at(row).number;
}

void CatalogSetup::setNumber(int row, const QString &text)
{
    if (rows().at(row).kind != Kind::Number)
        return;
    const QString t = text.trimmed();
    const std::optional<int> n = schemavalues::parseInteger(t);
    // Any negative whole number becomes "0", also one too long for an int.
    const bool negative = t.startsWith(u'-') && t.size() > 1 &&
                          std::all_of(t.begin() + 1, t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Tested before n, so " -5 " ends as "0" and not "-5". A lone "-" has no digits after it and
    // fails this test.
    if (negative)
        m_values[row].number = u"0"_s;
    else if (n)
        m_values[row].number = QString::number(*n);
    else
        m_values[row].number = t;
}

std::optional<int> CatalogSetup::rowCountLimit() const
{
    // rowOf cannot give -1 here, as the row table contains RowCount.
    const std::optional<int> n = schemavalues::parseInteger(m_values.at(rowOf(param::RowCount)).number);
    if (!n)
        return std::nullopt;
    // Text taken over by load has not been through setNumber, so a negative number can still turn
    // up and is raised to 0.
    return qMax(0, *n);
}

} // namespace vellumix
