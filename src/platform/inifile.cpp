// IniText parsing and editing, and the file form of it.

#include "platform/inifile.h"

#include "platform/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Compares blanks as well, so callers pass names that are already trimmed. "[Main]" and "[MAIN]"
// count as one section.
bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A section header "[name]" (blanks around the line and the name ignored).
bool parseHeader(QStringView line, QString *name)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    // The first "]" ends the name, and whatever follows it on the line is ignored here.
    qsizetype end = t.indexOf(u']');
    // An unclosed header still counts: for "[abc" end becomes 4, and mid(1, 3) gives "abc".
    if (end < 0)
        end = t.size();
    *name = t.mid(1, end - 1).trimmed().toString();
    return true;
}

// A line "key=value"; comments (";"), lines without "=" and lines with an empty key are no keys.
bool parsePair(QStringView line, QStringView *key, QStringView *value)
{
    const QStringView t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return false;
    // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c". Key and value are
    // views into the caller's line and are valid only as long as that text is.
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    if (key->isEmpty())
        return false; // "=value" lines (the view files' header marker) name no key
    // Callers that need just the key pass nullptr for value.
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

// Returns the index of the first line holding the key, or -1. With duplicate keys the first one
// therefore counts for replacing and deleting, which matches the line that readString finds.
qsizetype findKeyLine(const QStringList &lines, const QString &key)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView k;
        if (parsePair(lines.at(i), &k, nullptr) && sameName(k, key))
            return i;
    }
    return -1;
}

QString oneLine(const QString &value)
{
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString v = value;
    // The pair goes first so that a Windows line break becomes one space, not two: "a\r\nb" gives
    // "a b".
    v.replace(u"\r\n"_s, u" "_s);
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

} // namespace

// Checks the trimmed name because the writers store it trimmed; a name of blanks alone is refused.
bool IniText::isWritableSectionName(const QString &name)
{
    const QString n = name.trimmed();
    return !n.isEmpty() && !n.contains(u']') && !hasLineBreak(n);
}

// "[" and ";" matter only at the start, where they change how the line is read; a key such as
// "a[1]" is accepted.
bool IniText::isWritableKeyName(const QString &name)
{
    const QString n = name.trimmed();
    return !n.isEmpty() && !n.contains(u'=') && !n.startsWith(u'[') && !n.startsWith(u';') &&
           !hasLineBreak(n);
}

IniText IniText::parse(const QString &text)
{
    IniText ini;
    // Lines go to the preamble until the first header, then to the section opened last.
    QStringList *target = &ini.m_preamble;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines.at(i);
        // Accepts "\n" and "\r\n" endings alike, even mixed in one text; toText() writes "\r\n"
        // for both.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The piece after the last line break is a line only when it holds something.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        QString name;
        if (parseHeader(line, &name)) {
            // The header is kept as written, including text after "]", so toText() can give it
            // back unchanged.
            ini.m_sections.append(Section{line.toString(), name, {}, false});
            // Must be set again after each append, since growing m_sections can move the sections
            // and leave the old pointer dangling.
            target = &ini.m_sections.last().lines;
        } else {
            target->append(line.toString());
        }
    }
    return ini;
}

QString IniText::toText() const
{
    QString out;
    bool any = false;
    bool lastBlank = true;
    // Tracks what was written last, so that an added section gets a separating line only where
    // none is there yet.
    auto put = [&](const QString &line) {
        out += line;
        out += u"\r\n"_s;
        any = true;
        lastBlank = line.trimmed().isEmpty();
    };
    for (const QString &l : m_preamble)
        put(l);
    for (const Section &s : m_sections) {
        // Parsed sections keep their own spacing. Adding section B with y=2 to "[A]", "x=1" gives
        // "[A]", "x=1", an empty line, "[B]", "y=2".
        if (s.added && any && !lastBlank)
            put(QString());
        put(s.header);
        for (const QString &l : s.lines)
            put(l);
    }
    return out;
}

QString IniText::toSectionText(bool equalsLine) const
{
    QString out;
    for (const QString &l : m_preamble) {
        if (!l.trimmed().isEmpty())
            out += l + u"\r\n"_s;
    }
    for (const Section &s : m_sections) {
        // The header is rebuilt from the name, so "[ A ] note" comes out as "[A]".
        out += u"\r\n["_s + s.name + u"]\r\n"_s;
        if (equalsLine)
            out += u"=\r\n"_s;
        for (const QString &l : s.lines) {
            if (l.trimmed().isEmpty() || (equalsLine && l == u"="))
                continue;
            out += l + u"\r\n"_s;
        }
    }
    return out;
}

// When a name repeats, the first section in file order is the one found; the overload below
// follows the same rule.
const IniText::Section *IniText::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

IniText::Section *IniText::findSection(const QString &name)
{
    for (Section &s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

// Expects a trimmed name that has passed isWritableSectionName, as it is put between brackets
// unchecked. The returned reference holds only until m_sections changes.
IniText::Section &IniText::ensureSection(const QString &name)
{
    if (Section *s = findSection(name))
        return *s;
    m_sections.append(Section{u'[' + name + u']', name, {}, true});
    return m_sections.last();
}

QString IniText::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section.trimmed());
    if (!s)
        return def;
    for (const QString &line : s->lines) {
        QStringView k;
        QStringView v;
        // A key that is present with nothing after "=" returns an empty string, not def.
        if (parsePair(line, &k, &v) && sameName(k, key.trimmed()))
            return v.toString();
    }
    return def;
}

bool IniText::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // Both names are checked before ensureSection, so a refused key leaves no empty new section
    // behind.
    if (!isWritableSectionName(sec) || !isWritableKeyName(k))
        return false;
    Section &s = ensureSection(sec);
    const qsizetype at = findKeyLine(s.lines, k);
    if (at >= 0) {
        // Keep the key as the file spells it.
        QStringView existing;
        parsePair(s.lines.at(at), &existing, nullptr);
        // The view existing points into the line being replaced, so its text is copied into the
        // new string first. Blanks around the key are lost: " Key = 1" set to 2 becomes "Key=2".
        s.lines[at] = existing.toString() + u'=' + oneLine(value);
        return true;
    }
    // After the section's last non-blank line, so blank lines before the next section stay there.
    qsizetype pos = s.lines.size();
    // With the lines "a=1", "", "" pos goes from 3 to 1 and the key lands right after "a=1". In an
    // empty or blank section it lands directly below the header.
    while (pos > 0 && s.lines.at(pos - 1).trimmed().isEmpty())
        --pos;
    s.lines.insert(pos, k + u'=' + oneLine(value));
    return true;
}

bool IniText::sectionExists(const QString &section) const
{
    return findSection(section.trimmed()) != nullptr;
}

bool IniText::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section.trimmed());
    return s && findKeyLine(s->lines, key.trimmed()) >= 0;
}

QStringList IniText::sections() const
{
    QStringList out;
    for (const Section &s : m_sections) {
        if (!out.contains(s.name, Qt::CaseInsensitive))
            out.append(s.name);
    }
    return out;
}

// Names are returned as the file spells them, and a key that repeats is listed each time, unlike
// in sections().
QStringList IniText::keys(const QString &section) const
{
    QStringList out;
    const Section *s = findSection(section.trimmed());
    if (!s)
        return out;
    for (const QString &line : s->lines) {
        QStringView k;
        if (parsePair(line, &k, nullptr))
            out.append(k.toString());
    }
    return out;
}

// Removes every section with this name, not just the first, so a later duplicate does not come
// into view afterwards.
void IniText::eraseSection(const QString &section)
{
    const QString sec = section.trimmed();
    m_sections.removeIf([&](const Section &s) { return sameName(s.name, sec); });
}

void IniText::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section.trimmed());
    if (!s)
        return;
    const qsizetype at = findKeyLine(s->lines, key.trimmed());
    if (at >= 0)
        s->lines.removeAt(at);
}

QStringList IniText::sectionLines(const QString &section) const
{
    const Section *s = findSection(section.trimmed());
    return s ? s->lines : QStringList();
}

// The lines are stored as given. Callers must pass single lines without breaks, and one that
// starts with "[" would be read back as a new header.
bool IniText::setSectionLines(const QString &section, const QStringList &lines)
{
    if (!isWritableSectionName(section))
        return false;
    ensureSection(section.trimmed()).lines = lines;
    return true;
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

// Ignores the result of loadForWrite, so an unreadable file looks empty here. Code that saves the
// text afterwards has to call loadForWrite and stop on false.
IniText IniFile::load() const
{
    IniText ini;
    loadForWrite(&ini);
    return ini;
}

bool IniFile::loadForWrite(IniText *ini) const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Missing is empty; present but unreadable must not be overwritten with a blank file.
        *ini = IniText();
        // The file's absence makes this true, which lets a first write create it.
        return !f.exists();
    }
    *ini = IniText::parse(cp1251::toUnicode(f.readAll()));
    return true;
}

bool IniFile::save(const IniText &text) const
{
    QSaveFile f(m_path);
    // A folder that forbids new files but holds a writable file: write the file in place.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = cp1251::fromUnicode(text.toText());
    // After a short write the commit must not happen, or a truncated file would replace the good
    // one.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    if (!QFileInfo::exists(m_path))
        return def;
    return load().readString(section, key, def);
}

// Loads the whole file, edits it in memory and saves it. If the load or the edit is refused, the
// file is not touched.
bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    IniText ini;
    if (!loadForWrite(&ini) || !ini.writeString(section, key, value))
        return false;
    return save(ini);
}

bool IniFile::sectionExists(const QString &section) const
{
    return load().sectionExists(section);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return load().valueExists(section, key);
}

QStringList IniFile::sections() const
{
    return load().sections();
}

QStringList IniFile::keys(const QString &section) const
{
    return load().keys(section);
}

bool IniFile::eraseSection(const QString &section)
{
    IniText ini;
    if (!loadForWrite(&ini))
        return false;
    // Nothing to erase counts as success and skips the save, so a missing file is not created and
    // an existing one is not rewritten.
    if (!ini.sectionExists(section))
        return true;
    ini.eraseSection(section);
    return save(ini);
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    IniText ini;
    if (!loadForWrite(&ini))
        return false;
    // As in eraseSection, a key that is already absent is success without a rewrite.
    if (!ini.valueExists(section, key))
        return true;
    ini.deleteKey(section, key);
    return save(ini);
}

} // namespace vellumix
