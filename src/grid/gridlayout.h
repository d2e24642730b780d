#pragma once
// A layout as sections of key/value text, kept in memory in order. The grid writes its views
// and columns into one of these and reads them back; whoever keeps layouts (view files, order
// views) stores the sections in its own files. Names and keys compare without letter case, as
// INI files do. toIniText/fromIniText give the plain INI form for files and tests.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vellumix {

class GridLayout final
{
public:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> values;

        QString value(const QString &key, const QString &def = {}) const;
        bool contains(const QString &key) const;
        void setValue(const QString &key, const QString &value);
    };

    bool isEmpty() const { return m_sections.isEmpty(); }
    const QList<Section> &sections() const { return m_sections; }
    QStringList sectionNames() const;
    const Section *find(const QString &name) const;
    // The section of that name, appended when missing.
    Section &section(const QString &name);
    void removeSection(const QString &name);
    void clear() { m_sections.clear(); }

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    void setValue(const QString &section, const QString &key, const QString &value);

    QString toIniText() const;
    static GridLayout fromIniText(const QString &text);

    bool operator==(const GridLayout &other) const;

private:
    QList<Section> m_sections;
};

} // namespace vellumix
