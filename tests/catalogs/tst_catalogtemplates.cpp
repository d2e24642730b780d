// Creating catalogs from templates and replacing the catalog picture.

#include "catalogfixture.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogpicture.h"
#include "catalogs/catalogtemplates.h"
#include "catalogs/workspace.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Works on real files in a temporary program folder that init() rebuilds for each test, with two
// template catalogs and an empty workspace. Creating a catalog copies a template into a new
// workspace folder and gives the copy its own display name; the results are checked by reading the
// copy's files and by scanning the workspace. The picture tests replace the image file inside a
// catalog. In both areas a failure must leave what was there before untouched.
class TestCatalogTemplates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends standard locations to separate test folders, so the user's own settings and
    // data stay out of the run. It has to be on before any code asks for such a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void listTemplates();
    void createTwiceGivesTwoFolders();
    void notATemplate();
    void replacePicture();
    void replacePictureFailureKeepsOld();

private:
    // Replaced in init(); destroying the old object deletes the previous test's folder tree.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_work;
};

void TestCatalogTemplates::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Both paths end with a slash because names are appended to them directly.
    m_program = m_dir->path() + u"/program/"_s;
    m_work = m_program + u"WorkSpace/"_s;
    QDir().mkpath(m_work);
    fixture::makeCatalog(m_program + u"Templates/Databases"_s, u"Ткани"_s, u"Шаблон тканей"_s);
    fixture::makeCatalog(m_program + u"Templates/Databases"_s, u"Мебель"_s, u"Шаблон мебели"_s);
    QFile extra(m_program + u"Templates/Databases/Мебель/Data/Img/a_1.bmp"_s);
    QDir().mkpath(QFileInfo(extra).path());
    QVERIFY(extra.open(QIODevice::WriteOnly));
    // Not a real bitmap. The file lies several folders deep and serves only to show that a copy
    // takes nested files along.
    extra.write("thumb");
}

void TestCatalogTemplates::listTemplates()
{
    // The templates were made in the opposite order, so the names come back sorted. A missing
    // folder gives an empty list and no error.
    QCOMPARE(catalogtemplates::names(m_program), (QStringList{u"Мебель"_s, u"Ткани"_s}));
    QCOMPARE(catalogtemplates::names(m_dir->path() + u"/none"_s), QStringList());
}

void TestCatalogTemplates::createTwiceGivesTwoFolders()
{
    const QString tpl = catalogtemplates::templatesFolder(m_program) + u"Мебель"_s;
    const auto a = catalogtemplates::create(m_work, tpl, u"Мой каталог"_s);
    // Repeats the same template and the same name on purpose: display names may be shared, folders
    // may not.
    const auto b = catalogtemplates::create(m_work, tpl, u"Мой каталог"_s);
    QVERIFY2(!a.folder.isEmpty(), qPrintable(a.error));
    QVERIFY2(!b.folder.isEmpty(), qPrintable(b.error));
    QVERIFY(a.folder != b.folder);
    QVERIFY(QDir(a.folder).dirName().startsWith(u"bf_"_s));
    QVERIFY(catalogfolder::isCatalog(a.folder));
    QVERIFY(QFile::exists(a.folder + u"Data/Img/a_1.bmp"_s)); // every file at every depth
    // The display name is read from the copy's database, so it is independent of the generated
    // folder name.
    QCOMPARE(workspace::readDisplayName(catalogfolder::databaseFile(a.folder)), u"Мой каталог"_s);
    QCOMPARE(workspace::readDisplayName(catalogfolder::databaseFile(b.folder)), u"Мой каталог"_s);
    // The template itself keeps its name.
    QCOMPARE(workspace::readDisplayName(catalogfolder::databaseFile(tpl)), u"Шаблон мебели"_s);
    // Both are listed under the one name.
    ScriptedMessages messages;
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    QCOMPARE(list->at(0).name, u"Мой каталог"_s);
    QCOMPARE(list->at(1).name, u"Мой каталог"_s);
}

void TestCatalogTemplates::notATemplate()
{
    // Has the Data folder but no database in it, so it does not qualify as a template. The
    // workspace must still be empty after the attempt.
    QDir().mkpath(m_program + u"Templates/Databases/Пусто/Data"_s);
    const auto r = catalogtemplates::create(m_work, m_program + u"Templates/Databases/Пусто"_s, u"x"_s);
    QVERIFY(r.folder.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(QDir(m_work).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // A template whose database is damaged leaves no half-made folder behind.
    const QString bad = fixture::makeCatalog(m_program + u"Templates/Databases"_s, u"Плохой"_s, u"x"_s);
    // Here the database file exists but is damaged, unlike the case above where it is absent.
    fixture::spoil(bad + u"Data/database.edb"_s);
    const auto r2 = catalogtemplates::create(m_work, bad, u"x"_s);
    QVERIFY(r2.folder.isEmpty());
    QCOMPARE(QDir(m_work).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestCatalogTemplates::replacePicture()
{
    const QString cat = fixture::makeCatalog(m_work, u"c"_s, u"c"_s);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = m_dir->path() + u"/new.png"_s;
    QVERIFY(red.save(png, "PNG"));
    // The PNG bytes land unchanged in a file named image.bmp. Reading it back must therefore go by
    // the content and not by the extension, which the red pixel below confirms.
    QVERIFY(catalogpicture::replace(cat, png));
    QFile a(png), b(cat + u"Data/image.bmp"_s);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll()); // copied whatever its format
    QCOMPARE(QColor(workspace::listPicture(cat + u"Data/image.bmp"_s).pixel(3, 3)), QColor(Qt::red));
    // Choosing the picture itself changes nothing.
    QVERIFY(catalogpicture::replace(cat, cat + u"Data/image.bmp"_s));
    // Source and target are the same file here; emptying the target before copying would destroy
    // the picture.
    QVERIFY(QFileInfo(cat + u"Data/image.bmp"_s).size() > 0);
}

void TestCatalogTemplates::replacePictureFailureKeepsOld()
{
    const QString cat = fixture::makeCatalog(m_work, u"c"_s, u"c"_s);
    QFile old(cat + u"Data/image.bmp"_s);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    // Closed before the replace calls, since an open file can block replacement on Windows. The
    // same object is opened again below and then reads whatever is at that path.
    old.close();
    QVERIFY(!catalogpicture::replace(cat, m_dir->path() + u"/missing.jpg"_s));
    QVERIFY(!catalogpicture::replace(cat, m_dir->path())); // a folder is no picture
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    QVERIFY(catalogfolder::isCatalog(cat));
}

QTEST_GUILESS_MAIN(TestCatalogTemplates)
#include "tst_catalogtemplates.moc"
