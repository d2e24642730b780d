// Building catalog folders from template sources.

#include "catalogs/templatebuilder.h"

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogfolder.h"
#include "catalogs/rtftext.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/xml.h"
#include "schema/columnstorage.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace vellumix::templatebuilder {
namespace {

// Turns a folder of text sources into a catalog folder. build checks both paths, lets buildInto
// fill a staging folder and renames that into place. The helpers report trouble by throwing
// BuildError, which build catches and turns into Result.error. buildInto reads the documents first
// because the schema comes from one of them; the database then receives documents, columns and
// values, and the picture, readme and layouts follow as files.
class BuildError final : public std::runtime_error
{
public:
    explicit BuildError(const QString &m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BuildError(u"не удалось прочитать "_s + path + u": "_s + f.errorString());
    return f.readAll();
}

// Parent folders are made on the way, so callers can name a file in a subfolder that does not
// exist yet.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw BuildError(u"не удалось записать "_s + path);
}

// A guide whose "Description" is plain text gets it as RTF, as the guide window stores it.
void descriptionToRtf(QDomDocument &doc)
{
    QDomElement description = doc.documentElement().firstChildElement(u"Description"_s);
    if (description.isNull())
        return;
    const QString text = description.text();
    // Text that is RTF already must stay as it is; converting it again would escape its
    // backslashes and braces and show the markup as text.
    if (text.trimmed().isEmpty() || text.trimmed().startsWith(u"{\\rtf"_s))
        return;
    // Line breaks of the stream as bare LF: a CR would be written as "&#xd;" in the document.
    QString rtf = QString::fromLatin1(rtftext::fromPlainText(text.trimmed(), false));
    rtf.replace(u"\r\n"_s, u"\n"_s);
    xml::setChildText(doc.documentElement(), u"Description"_s, rtf);
}

QList<QPair<QString, QString>> readDocuments(const QString &sourceDir)
{
    QList<QPair<QString, QString>> docs;
    QStringList names = QDir(sourceDir).entryList({u"*.xml"_s}, QDir::Files, QDir::Name);
    // info.xml and table.xml first: a reader of the store finds them in the order of a catalog.
    for (const QString &first : {u"table.xml"_s, u"info.xml"_s}) {
        // The comparison is exact, so a file named "Info.xml" does not count as "info.xml" and the
        // build fails.
        if (names.removeAll(first) == 0)
            throw BuildError(u"в шаблоне нет документа "_s + first);
        // Each name goes to the very front, so the last of the loop ends up first. With
        // plugin_table.xml and wizard.xml present the order is info.xml, table.xml,
        // plugin_table.xml, wizard.xml.
        names.prepend(first);
    }
    for (const QString &name : names) {
        QString error;
        QDomDocument doc = xml::parseBytes(readFile(sourceDir + name), &error);
        if (doc.isNull())
            throw BuildError(u"документ "_s + name + u" не разбирается: "_s + error);
        // Comments beside the root explain the source file; the catalog does not need them.
        for (QDomNode n = doc.firstChild(); !n.isNull();) {
            // Taken before the removal, since a removed node no longer leads to its siblings.
            const QDomNode next = n.nextSibling();
            if (n.isComment())
                doc.removeChild(n);
            n = next;
        }
        descriptionToRtf(doc);
        docs.append({name, xml::toText(doc)});
    }
    return docs;
}

QByteArray swatch(const QColor &colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    // The frame is drawn over the fill, which leaves 14x14 pixels of the colour itself.
    for (int i = 0; i < 16; ++i) {
        image.setPixelColor(i, 0, Qt::darkGray);
        image.setPixelColor(i, 15, Qt::darkGray);
        image.setPixelColor(0, i, Qt::darkGray);
        image.setPixelColor(15, i, Qt::darkGray);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void addFields(CatalogDatabase &database, const TableSchema &schema)
{
    SQLite::Database &db = database.db();
    {
        // The master table is changed as a whole in memory and takes effect with save, unlike the
        // details table below, whose fields are added directly through its open dataset.
        MemoryDataset master(catalogtables::Current);
        master.load(db);
        for (const FieldEntry &f : schema.findFields(FieldLevel::Master).entries()) {
            // hasField keeps a column that the new database already has from being added a second
            // time; system fields are skipped altogether.
            if (!f.isSystemField() && !master.hasField(f.name()))
                master.addField(columntypes::fieldDef(f.name(), f.type()));
        }
        master.save(db);
    }
    TableDataset details(db, catalogtables::Details);
    details.open();
    for (const FieldEntry &f : schema.findFields(FieldLevel::Details).entries()) {
        if (!f.isSystemField() && !details.hasField(f.name()))
            details.addField(columntypes::fieldDef(f.name(), f.type()));
    }
}

void addValues(CatalogDatabase &database, const QString &file)
{
    // The value lists are optional: a template without the file gets none.
    if (!QFileInfo::exists(file))
        return;
    const QStringList lines = QString::fromUtf8(readFile(file)).split(u'\n');
    SQLite::Database &db = database.db();
    TableDataset combo(db, catalogtables::Combo);
    combo.open();
    // One transaction covers the whole file. A BuildError thrown for a bad line leaves before
    // commit, and the destructor then rolls back the rows added so far.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Trimming comes before splitting, so a line with a field, a tab and nothing more has one
        // part and is refused. An empty value between two tabs still passes.
        const QStringList parts = lines[i].trimmed().split(u'\t');
        // The number in the message starts at 1 and counts blank and comment lines too, as an
        // editor shows it.
        if (parts.size() < 2 || parts[0].isEmpty())
            throw BuildError(file + u':' + QString::number(i + 1) + u": ожидается \"поле<TAB>значение\""_s);
        combo.append();
        combo.setValue(u"ColumnName"_s, parts[0]);
        combo.setValue(u"Value"_s, parts[1]);
        if (parts.size() > 2) {
            // QColor also understands colour names, so "red" works as well as "#ff0000".
            const QColor colour = QColor::fromString(parts[2].trimmed());
            if (!colour.isValid())
                throw BuildError(file + u':' + QString::number(i + 1) + u": неверный цвет "_s + parts[2]);
            combo.setValue(u"Image"_s, swatch(colour));
        }
        combo.post();
    }
    transaction.commit();
}

void writePicture(const QString &sourceDir, const QString &target)
{
    QString source;
    // With several candidates the first by name wins: image.bmp comes before image.xpm.
    for (const QString &name : QDir(sourceDir).entryList({u"image.*"_s}, QDir::Files, QDir::Name)) {
        source = sourceDir + name;
        break;
    }
    if (source.isEmpty())
        throw BuildError(u"в шаблоне нет картинки image.*"_s);
    QImageReader reader(source);
    const QImage image = reader.read();
    if (image.isNull())
        throw BuildError(u"картинка "_s + source + u" не читается: "_s + reader.errorString());
    QDir().mkpath(QFileInfo(target).path());
    // RGB32 has no alpha channel, so the stored picture is opaque whatever the source had.
    if (!image.convertToFormat(QImage::Format_RGB32).save(target, "BMP"))
        throw BuildError(u"не удалось записать "_s + target);
}

// Both paths must end in a separator, because file names are appended to them directly; build sees
// to that.
void buildInto(const QString &src, const QString &out)
{
    const QList<QPair<QString, QString>> documents = readDocuments(src);
    QString schemaText;
    for (const auto &d : documents) {
        // The schema is read from the converted text that goes into the store, not from the source
        // file again, so columns and stored document agree.
        if (d.first == TableSchema::documentName())
            schemaText = d.second;
    }
    const TableSchema schema = TableSchema::fromText(schemaText);
    {
        // The database object lives only in this block. It must be gone before build renames the
        // folder, since Windows refuses to rename a folder with an open file in it.
        std::unique_ptr<CatalogDatabase> database =
            CatalogDatabase::create(out + catalogfolder::databaseRelative());
        DocumentStore store(&database->db());
        for (const auto &d : documents)
            store.write(d.first, d.second);
        addFields(*database, schema);
        addValues(*database, src + u"values.txt"_s);
    }
    writePicture(src, out + catalogfolder::pictureRelative());
    // A ready readme.rtf takes precedence over readme.txt when both exist. The text form gets its
    // first line in bold, the default of fromPlainText.
    if (QFileInfo::exists(src + u"readme.rtf"_s))
        writeFile(out + catalogfolder::readmeRelative(), readFile(src + u"readme.rtf"_s));
    else if (QFileInfo::exists(src + u"readme.txt"_s))
        writeFile(out + catalogfolder::readmeRelative(),
                  rtftext::fromPlainText(QString::fromUtf8(readFile(src + u"readme.txt"_s))));
    else
        throw BuildError(u"в шаблоне нет описания readme.txt"_s);
    if (QFileInfo(src + u"Layouts"_s).isDir() &&
        !catalogfolder::copyTree(src + u"Layouts"_s, out + u"Layouts"_s))
        throw BuildError(u"не удалось скопировать папку Layouts"_s);
    // Asked after the copy, so a layouts file brought by the template is kept and the default one
    // fills the gap.
    if (catalogfolder::findNoCase(out, catalogfolder::layoutsRelative()).isEmpty())
        writeFile(out + catalogfolder::layoutsRelative(), "[Default]\r\nIniFile=\r\n");
    QDir().mkpath(out + u"Data/Img"_s);
    QDir().mkpath(out + u"Data/Original"_s);
}

} // namespace

Result build(const QString &sourceDir, const QString &outDir)
{
    Result result;
    const QString src = catalogfolder::withSeparator(sourceDir);
    const QString out = catalogfolder::withSeparator(outDir);
    if (!QFileInfo(src).isDir()) {
        result.error = u"нет папки шаблона "_s + sourceDir;
        return result;
    }
    // A target may be missing, empty or a catalog. Anything else is refused here because the
    // folder is deleted with all its contents further down.
    if (QFileInfo::exists(out) && !catalogfolder::isCatalog(out) && !QDir(out).isEmpty()) {
        result.error = u"папка "_s + outDir + u" занята и не является каталогом"_s;
        return result;
    }
    // Built beside the target, then put in its place.
    const QString staging = out.chopped(1) + u".building/"_s;
    // Removes what an interrupted build may have left, so that old files do not mix with new ones.
    // For the target "Work/Fabrics/" the staging folder is "Work/Fabrics.building/".
    QDir(staging).removeRecursively();
    try {
        buildInto(src, staging);
        // The old folder is deleted only once buildInto has succeeded, and before the rename,
        // which needs the name to be free.
        if (QFileInfo::exists(out) && !QDir(out).removeRecursively())
            throw BuildError(u"не удалось заменить папку "_s + outDir);
        if (!QDir().rename(staging.chopped(1), out.chopped(1)))
            throw BuildError(u"не удалось создать папку "_s + outDir);
    } catch (const BuildError &e) {
        QDir(staging).removeRecursively();
        result.error = e.message;
        return result;
    } catch (const std::exception &e) {
        // Exceptions of the libraries, such as those of SQLiteCpp, end here. BuildError is a
        // std::runtime_error too, so its handler has to stand first to keep its QString message.
        QDir(staging).removeRecursively();
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace vellumix::templatebuilder
