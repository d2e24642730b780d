// Catalog folders for tests.

#include "catalogfixture.h"

#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace Qt::StringLiterals;

namespace vellumix::fixture {

// Builds complete catalog folders on disk and lets tests read, replace or damage single pieces of
// them afterwards. makeCatalog writes the database with its two XML documents first, then the
// picture and the two text files, making parent folders on the way. The document helpers work
// through a connection that lasts for one call. A file that cannot be opened for writing, or a
// picture that cannot be saved, ends the test program through qFatal.
QString defaultTableXml()
{
    return uR"(<?xml version="1.0" encoding="windows-1251"?>
<Table>
  <General/>
  <Fields>
    <Field><Name>ID</Name><Caption>Код</Caption><Type>Integer</Type></Field>
    <Field><Name>tblCurrent1</Name><Caption>Название</Caption><Visible>-1</Visible><Protected>0</Protected><Type>varchar</Type></Field>
  </Fields>
  <Details><Fields/></Details>
</Table>
)"_s;
}

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QString makeCatalog(const QString &workDir, const QString &folder, const QString &displayName,
                    const QString &tableXml, const CatalogFiles &files)
{
    // "/w" and "/w/" both lead to "/w/" plus the folder, whichever separator the platform uses.
    QString base = QDir::fromNativeSeparators(workDir);
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString path = base + folder + u'/';
    QDir().mkpath(path);
    const QString db = path + files.database;
    QDir().mkpath(QFileInfo(db).path());
    {
        // The block closes this connection before the path is returned, so the caller can open or
        // overwrite the file at once.
        SQLite::Database d(db.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        DocumentStore::ensureTable(d);
        DocumentStore store(&d);
        store.write(u"info.xml"_s, u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Info><Name>"_s +
                                       displayName.toHtmlEscaped() + u"</Name></Info>\n"_s);
        store.write(u"table.xml"_s, tableXml);
    }
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QDir().mkpath(QFileInfo(path + files.picture).path());
    // The format is given by name, so the picture's file name may have any extension or letter
    // case.
    if (!picture.save(path + files.picture, "BMP"))
        qFatal("cannot write picture");
    writeFile(path + files.readme, "{\\rtf1\\ansi Description\\par}");
    writeFile(path + files.layouts, "[Default]\r\nIniFile=\r\n");
    return path;
}

void spoil(const QString &file)
{
    // 31 bytes repeated 64 times give 1984 bytes, and the truncating write leaves nothing of the
    // old header.
    writeFile(file, QByteArray("this is not what it should be, ").repeated(64));
}

QString readDocument(const QString &databaseFile, const QString &name)
{
    SQLite::Database d(databaseFile.toStdString(), SQLite::OPEN_READONLY);
    return DocumentStore(&d).read(name);
}

void writeDocument(const QString &databaseFile, const QString &name, const QString &text)
{
    SQLite::Database d(databaseFile.toStdString(), SQLite::OPEN_READWRITE);
    DocumentStore(&d).write(name, text);
}

} // namespace vellumix::fixture
