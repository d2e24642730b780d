#pragma once
// INI files with the semantics of the Windows profile functions: section and key names compared
// without letter case, the file's order and its other lines (comments, blank lines) kept, keys
// and values trimmed of surrounding blanks on reading, Windows-1251 on disk. IniFile caches
// nothing: every read reads the file, every write rewrites it at once (atomically, through a
// temporary file, so a crash leaves the old or the new file, never a torn one).

#include <QList>
#include <QString>
#include <QStringList>

namespace vellumix {

// INI text in memory. Lines are kept as written; queries parse them on the fly.
class IniText
{
public:
    IniText() = default;
    static IniText parse(const QString &text);

    // The text as parsed with the edits applied; lines end in "\r\n". A section added here is
    // preceded by an empty line when text comes before it.
    QString toText() const;
    // The normalised section form: lines before the first section (blank ones dropped), then every
    // section as an empty line, "[name]", with equalsLine a line "=", then its lines without the
    // blank ones (and without lines "=" when equalsLine writes its own).
    QString toSectionText(bool equalsLine = false) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Replaces the key's value, or appends the key after the section's last line, or appends the
    // section. Line breaks in a value become spaces (one value is one line). False, writing
    // nothing, for a name the file could not give back (see isWritableSectionName/KeyName).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Section names in file order; a name that repeats (in any case) is listed once.
    QStringList sections() const;
    // Key names of the section in order (the first section of that name, as Windows reads).
    QStringList keys(const QString &section) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // The raw lines of a section (after its header, up to the next one); empty when missing.
    QStringList sectionLines(const QString &section) const;
    // Replaces the lines of a section, appending the section when missing. False for a section
    // name that cannot be written.
    bool setSectionLines(const QString &section, const QStringList &lines);

    // Not empty, no line break, no "]" (it would end the header early).
    static bool isWritableSectionName(const QString &name);
    // Not empty, no line break, no "=", not starting with "[" or ";" (it would read back as
    // another key, a section header or a comment).
    static bool isWritableKeyName(const QString &name);
    // Lines before the first section header.
    const QStringList &preamble() const { return m_preamble; }
    bool isEmpty() const { return m_preamble.isEmpty() && m_sections.isEmpty(); }

private:
    struct Section
    {
        QString header; // the header line as written
        QString name;
        QStringList lines;
        bool added = false;
    };
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);

    QStringList m_preamble;
    QList<Section> m_sections;
};

class IniFile
{
public:
    explicit IniFile(QString path);

    // The key's value, def when the file, the section or the key is missing.
    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Creates the file when missing. False when the write failed (or a name is empty).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);
    const QString &path() const { return m_path; }

    // The whole file as text (empty when missing), and writing it whole.
    IniText load() const;
    bool save(const IniText &text) const;

private:
    bool loadForWrite(IniText *ini) const;

    QString m_path;
};

} // namespace vellumix
