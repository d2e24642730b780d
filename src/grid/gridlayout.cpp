// Ordered sections of key/value pairs with INI text conversion.
#include "gridlayout.h"

using namespace Qt::StringLiterals;

namespace vellumix {

// Keeps named sections of key/value pairs in the order they were added, and turns them into INI
// text and back. Lookups are linear scans that ignore letter case, so the first match wins. Writes
// go through section() and Section::setValue, which change an existing entry in place or append a
// new one. fromIniText fills a layout through the same two methods, so repeated sections or keys
// in a text merge, and the last value stays.
QString GridLayout::Section::value(const QString &key, const QString &def) const
{
    for (const auto &kv : values) {
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return kv.second;
    }
    return def;
}

bool GridLayout::Section::contains(const QString &key) const
{
    for (const auto &kv : values) {
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An update keeps the pair's position and its first spelling: setting "width" where "Width" exists
// changes the value alone.
void GridLayout::Section::setValue(const QString &key, const QString &value)
{
    for (auto &kv : values) {
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
            kv.second = value;
            return;
        }
    }
    values.append({key, value});
}

QStringList GridLayout::sectionNames() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

// The pointer looks into m_sections, so don't keep it across a call that adds or removes sections.
const GridLayout::Section *GridLayout::find(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

GridLayout::Section &GridLayout::section(const QString &name)
{
    for (Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

void GridLayout::removeSection(const QString &name)
{
    m_sections.removeIf([&](const Section &s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QString GridLayout::value(const QString &section, const QString &key, const QString &def) const
{
    // A missing section and a missing key both end in def.
    const Section *s = find(section);
    return s ? s->value(key, def) : def;
}

void GridLayout::setValue(const QString &sectionName, const QString &key, const QString &value)
{
    section(sectionName).setValue(key, value);
}

QString GridLayout::toIniText() const
{
    QString out;
    for (const Section &s : m_sections) {
        out += u'[' + s.name + u"]\n"_s;
        for (const auto &kv : s.values) {
            // Values are one line in INI files: line breaks travel as \n.
            QString v = kv.second;
            // Backslashes go first; doubled last, they would also double the ones added for line
            // breaks. A real line break becomes \n, while a typed backslash and n become \\n, so
            // the reader can tell them apart.
            v.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
            out += kv.first + u'=' + v + u'\n';
        }
        out += u'\n';
    }
    return out;
}

GridLayout GridLayout::fromIniText(const QString &text)
{
    GridLayout layout;
    // Points into the layout's own list. Appending a section may move that list, but the header
    // line that does so also sets this pointer anew.
    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            current = &layout.section(t.mid(1, t.size() - 2));
            continue;
        }
        const int eq = line.indexOf(u'=');
        // Drops lines without '=' or with nothing before it, and pairs above the first section
        // header, which have no section to go to.
        if (eq <= 0 || !current)
            continue;
        QString raw = line.mid(eq + 1);
        QString v;
        // One pass from left to right, so \\n gives a backslash and an n, not a line break. A lone
        // backslash at the end stays as it is.
        for (int i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                const QChar n = raw[++i];
                v += n == u'n' ? QChar(u'\n') : (n == u'r' ? QChar(u'\r') : n);
            } else {
                v += raw[i];
            }
        }
        // Only the key is trimmed: "A = b" stores key "A" with value " b".
        current->setValue(line.left(eq).trimmed(), v);
    }
    return layout;
}

// Stricter than the lookups: letter case and the order of sections and pairs both count.
bool GridLayout::operator==(const GridLayout &other) const
{
    if (m_sections.size() != other.m_sections.size())
        return false;
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name != other.m_sections[i].name ||
            m_sections[i].values != other.m_sections[i].values)
            return false;
    }
    return true;
}

} // namespace vellumix
