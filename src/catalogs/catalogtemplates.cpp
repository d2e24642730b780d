// Creating a catalog from a template.

#include "catalogs/catalogtemplates.h"

#include "catalogs/catalogfolder.h"
#include "core/documentstore.h"
#include "platform/xml.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix::catalogtemplates {

// Finds the templates and turns one into a new catalog. create checks the template, obtains a
// fresh folder, copies the tree into it and then has writeName change "info.xml" inside the copied
// database, which is why the copy must come first. Both steps report failure as text, and a
// non-empty text leads to one shared cleanup.
QString templatesFolder(const QString &programFolder)
{
    return catalogfolder::withSeparator(programFolder) + u"Templates/Databases/"_s;
}

QStringList names(const QString &programFolder)
{
    // A missing templates folder gives an empty list.
    QStringList out = QDir(templatesFolder(programFolder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(out.begin(), out.end(), catalogfolder::lessByName);
    return out;
}

namespace {

// Returns "" on success. Exceptions become error text, so that create still gets to remove the
// folder.
QString writeName(const QString &folder, const QString &name)
{
    try {
        // Opened without the create flag, so a missing database file is an error and no empty one
        // appears. db is declared before store and therefore outlives it.
        SQLite::Database db(QDir::toNativeSeparators(catalogfolder::databaseFile(folder)).toStdString(),
                            SQLite::OPEN_READWRITE);
        DocumentStore store(&db);
        const QString text = store.read(u"info.xml"_s);
        QDomDocument doc;
        if (!text.isEmpty()) {
            QString error;
            doc = xml::parse(text, &error);
            if (doc.isNull())
                return u"документ info.xml шаблона повреждён: "_s + error;
        }
        QDomElement root = doc.documentElement();
        // A root that exists is used whatever its name; "Info" is asked for only when the document
        // has none, as with an empty "info.xml".
        if (root.isNull())
            root = xml::child(doc, u"Info"_s);
        xml::setChildText(root, u"Name"_s, name);
        store.write(u"info.xml"_s, xml::toText(doc));
        return {};
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

Created create(const QString &workDir, const QString &templateFolder, const QString &name)
{
    Created result;
    if (!catalogfolder::isCatalog(templateFolder)) {
        result.error = u"Шаблон \""_s + templateFolder + u"\" не является папкой каталога"_s;
        return result;
    }
    const QString folder = catalogfolder::makeUniqueFolder(workDir);
    if (folder.isEmpty()) {
        result.error = u"Не удалось создать папку каталога в \""_s + workDir + u'"';
        return result;
    }
    QString error;
    if (!catalogfolder::copyTree(templateFolder, folder))
        error = u"Не удалось скопировать шаблон \""_s + templateFolder + u'"';
    else
        error = writeName(folder, name);
    if (!error.isEmpty()) {
        // writeName's database object is already gone here, so its file is closed before the
        // folder is deleted.
        QDir(folder).removeRecursively();
        result.error = error;
        return result;
    }
    result.folder = folder;
    return result;
}

} // namespace vellumix::catalogtemplates
