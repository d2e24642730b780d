// The workspace scan, the catalog list and renaming.

#include "catalogfixture.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogtree.h"
#include "catalogs/workspace.h"
#include "platform/messages.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Follows a catalog from a folder on disk to a request to open it. scan() picks out the folders
// that hold the expected files and reads name and picture, CatalogTree shows the entries as rows,
// and choosing a row or a combo item emits openRequested. init() prepares an empty workspace,
// which the tests fill with fixture catalogs before calling scan() or rebuild(). Messages go to a
// ScriptedMessages object, whose list shows whether a failure was reported and how often. Rows
// count from 0 and IDs from 1, so row 1 is catalog "2".
class TestWorkspace final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void missingWorkspace();
    void emptyWorkspace();
    void recognisesCatalogs_data();
    void recognisesCatalogs();
    void sortedByName();
    void damagedCatalogIsSkipped_data();
    void damagedCatalogIsSkipped();
    void namesAndPictures();
    void scanLeavesOpenConnectionAlone();
    void renameWritesOnlyInfo();
    void renameFailures();
    void treeIdsAndOpening();
    void treeScrollOpens();
    void barSelection();
    void pickFromCombo();
    void renameThroughTree();
    void missingWorkspaceKeepsList();
    void uniqueFolders();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, so tests append folder names directly and compare entry paths with the
    // same concatenation.
    QString m_work;
};

void TestWorkspace::initTestCase()
{
    // Keeps standard paths away from the user's real settings and data during the run.
    QStandardPaths::setTestModeEnabled(true);
}

void TestWorkspace::init()
{
    // The old temporary folder is deleted with its contents when the new one takes its place.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_work = m_dir->path() + u"/WorkSpace/"_s;
    QDir().mkpath(m_work);
}

void TestWorkspace::missingWorkspace()
{
    ScriptedMessages messages;
    const auto list = workspace::scan(m_dir->path() + u"/nowhere/"_s, messages);
    // A false result means that there is no workspace. An existing workspace without catalogs
    // gives a valid, empty list instead, as emptyWorkspace() checks.
    QVERIFY(!list);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].text, u"Каталог базы данных указан неверно"_s);
    QCOMPARE(messages.shown()[0].caption, u"ВНИМАНИЕ"_s);
    QCOMPARE(messages.shown()[0].icon, MessageSink::Icon::Error);

    // A file where the folder should be is no workspace either.
    QFile f(m_dir->path() + u"/file"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(!workspace::scan(f.fileName(), messages));
    QVERIFY(!workspace::scan(QString(), messages));
    // One message for each of the three failed scans: a missing folder, a plain file and an empty
    // path.
    QCOMPARE(messages.shown().size(), 3);
}

void TestWorkspace::emptyWorkspace()
{
    ScriptedMessages messages;
    // Has a Data folder but none of the files, so it is passed over without a message.
    QDir().mkpath(m_work + u"just a folder/Data"_s);
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QVERIFY(list->isEmpty());
    QVERIFY(messages.shown().isEmpty());
}

void TestWorkspace::recognisesCatalogs_data()
{
    // The first four columns are paths inside the catalog folder. Each row expected to fail has
    // one of them misplaced or misnamed, so the refusal can be traced to that file.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("readme");
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<bool>("listed");
    QTest::newRow("as written") << u"Data/database.edb"_s << u"Data/image.bmp"_s << u"Data/readme.rtf"_s
                                << u"Layouts/Layouts.ini"_s << true;
    QTest::newRow("lower-case layouts.ini") << u"Data/database.edb"_s << u"Data/image.bmp"_s
                                            << u"Data/readme.rtf"_s << u"Layouts/layouts.ini"_s << true;
    // Folder and file names are both in capitals, which a direct path lookup would miss on a file
    // system that tells case apart.
    QTest::newRow("every name in capitals") << u"DATA/DATABASE.EDB"_s << u"DATA/IMAGE.BMP"_s
                                            << u"DATA/README.RTF"_s << u"LAYOUTS/LAYOUTS.INI"_s << true;
    QTest::newRow("no layouts") << u"Data/database.edb"_s << u"Data/image.bmp"_s << u"Data/readme.rtf"_s
                                << u"Other/Layouts.ini"_s << false;
    QTest::newRow("no readme") << u"Data/database.edb"_s << u"Data/image.bmp"_s << u"Data/readme.txt"_s
                               << u"Layouts/Layouts.ini"_s << false;
    QTest::newRow("no picture") << u"Data/database.edb"_s << u"Data/image.png"_s << u"Data/readme.rtf"_s
                                << u"Layouts/Layouts.ini"_s << false;
    QTest::newRow("database elsewhere") << u"database.edb"_s << u"Data/image.bmp"_s << u"Data/readme.rtf"_s
                                        << u"Layouts/Layouts.ini"_s << false;
}

void TestWorkspace::recognisesCatalogs()
{
    QFETCH(QString, database);
    QFETCH(QString, picture);
    QFETCH(QString, readme);
    QFETCH(QString, layouts);
    QFETCH(bool, listed);
    // The values go in by position: database, picture, readme, layouts.
    fixture::CatalogFiles files{database, picture, readme, layouts};
    const QString path =
        fixture::makeCatalog(m_work, u"Каталог"_s, u"Ткани"_s, fixture::defaultTableXml(), files);
    // isCatalog() and scan() must agree on the same folder.
    QCOMPARE(catalogfolder::isCatalog(path), listed);
    ScriptedMessages messages;
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QCOMPARE(list->size(), listed ? 1 : 0);
    // A folder that is no catalog is skipped in silence. A catalog with damaged contents is
    // reported, see damagedCatalogIsSkipped().
    QVERIFY(messages.shown().isEmpty());
    // first() needs a non-empty list, so it is read for listed rows alone.
    if (listed) {
        QCOMPARE(list->first().name, u"Ткани"_s);
        QCOMPARE(list->first().path, m_work + u"Каталог/"_s);
    }
}

void TestWorkspace::sortedByName()
{
    // Created out of order on purpose. "c10" comes before "c9" because "1" is less than "9":
    // digits are not read as numbers. The Cyrillic pair shows that case is folded first:
    // lower-case U+0451 follows U+0430, whereas the capitals U+0401 and U+0410 would sort the
    // other way round.
    for (const QString &folder : {u"b"_s, u"A"_s, u"c10"_s, u"c9"_s, u"Ёлка"_s, u"Ананас"_s})
        fixture::makeCatalog(m_work, folder, u"name of "_s + folder);
    ScriptedMessages messages;
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QStringList folders;
    QList<int> ids;
    for (const CatalogEntry &e : *list) {
        folders.append(QDir(e.path).dirName());
        ids.append(e.id);
    }
    // Letter case aside, character by character, whatever the locale.
    QCOMPARE(folders, (QStringList{u"A"_s, u"b"_s, u"c10"_s, u"c9"_s, u"Ананас"_s, u"Ёлка"_s}));
    // IDs are given after sorting, so they follow the order of the list and not that of creation.
    QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TestWorkspace::damagedCatalogIsSkipped_data()
{
    QTest::addColumn<QString>("spoilt");
    QTest::newRow("database not a database") << u"Data/database.edb"_s;
    QTest::newRow("picture not a picture") << u"Data/image.bmp"_s;
    // A table name and not a path: the file remains a valid database but loses the table that
    // holds the documents.
    QTest::newRow("database without documents") << u"tblXml"_s;
}

void TestWorkspace::damagedCatalogIsSkipped()
{
    QFETCH(QString, spoilt);
    fixture::makeCatalog(m_work, u"1 first"_s, u"Первый"_s);
    // Placed between two good catalogs, so the test shows that the scan goes on after the damage
    // and that numbering closes the gap.
    const QString bad = fixture::makeCatalog(m_work, u"2 damaged"_s, u"Испорченный"_s);
    fixture::makeCatalog(m_work, u"3 third"_s, u"Третий"_s);
    if (spoilt == u"tblXml") {
        // The connection closes at the end of this block, before the scan opens the same file.
        SQLite::Database db(QString(bad + u"Data/database.edb"_s).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE tblXml");
    } else {
        fixture::spoil(bad + spoilt);
    }
    ScriptedMessages messages;
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    QCOMPARE(list->at(0).name, u"Первый"_s);
    QCOMPARE(list->at(1).name, u"Третий"_s);
    QCOMPARE(list->at(1).id, 2); // IDs stay without gaps
    // One damaged catalog gives one message, even though the scan as a whole succeeds.
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(messages.shown()[0].text.contains(u"WorkSpace/2 damaged/"_s),
             qPrintable(messages.shown()[0].text));
    QCOMPARE(messages.shown()[0].caption, u"ОШИБКА"_s);
    QCOMPARE(messages.shown()[0].icon, MessageSink::Icon::Error);
}

void TestWorkspace::namesAndPictures()
{
    // These characters have to be escaped in XML and must come back unchanged in the name.
    const QString a = fixture::makeCatalog(m_work, u"a"_s, u"Мебель & <свет>"_s);
    const QString b = fixture::makeCatalog(m_work, u"b"_s, QString());
    // An empty info document is not damage: the catalog stays in the list with an empty name.
    fixture::writeDocument(b + u"Data/database.edb"_s, u"info.xml"_s, QString()); // no info at all
    const QString c = fixture::makeCatalog(m_work, u"c"_s, u"x"_s);
    // Differs in two ways: the document name is in capitals and the root element is not Info. The
    // name must be found all the same.
    fixture::writeDocument(c + u"Data/database.edb"_s, u"INFO.XML"_s,
                           u"<Other><Name>Регистр имени</Name></Other>"_s); // found without case
    ScriptedMessages messages;
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->at(0).name, u"Мебель & <свет>"_s);
    QCOMPARE(list->at(1).name, QString());
    QCOMPARE(list->at(2).name, u"Регистр имени"_s);
    QCOMPARE(list->at(0).title, QString());
    for (const CatalogEntry &e : *list) {
        QCOMPARE(e.picture.size(), QSize(24, 24));
        // The size alone would also fit a blank image. A pixel from the middle shows that the
        // picture's content arrived.
        QCOMPARE(QColor(e.picture.pixel(12, 12)), QColor(Qt::darkCyan));
    }
    QVERIFY(messages.shown().isEmpty());
    Q_UNUSED(a);
}

void TestWorkspace::scanLeavesOpenConnectionAlone()
{
    const QString path = fixture::makeCatalog(m_work, u"open"_s, u"Открытый"_s);
    // Plays the part of a program that has the catalog open while the workspace is scanned.
    SQLite::Database open(QString(path + u"Data/database.edb"_s).toStdString(), SQLite::OPEN_READWRITE);
    // Declared after the connection, so it is destroyed first. If a check fails before the commit,
    // its destructor rolls the change back.
    SQLite::Transaction tx(open);
    // The update takes SQLite's write lock and stays uncommitted, so the scan has to read beside
    // an active writer and must not see the new name.
    open.exec("UPDATE tblXml SET Xml = '<Info><Name>Не сохранено</Name></Info>' WHERE Name = 'info.xml'");
    ScriptedMessages messages;
    const auto list = workspace::scan(m_work, messages);
    QVERIFY(list);
    QCOMPARE(list->size(), 1);
    QCOMPARE(list->first().name, u"Открытый"_s); // the committed name
    // Would throw if the scan had left a lock on the database that blocks writing.
    tx.commit();                                 // the open connection goes on working
    QCOMPARE(workspace::scan(m_work, messages)->first().name, u"Не сохранено"_s);
    QVERIFY(messages.shown().isEmpty());
}

void TestWorkspace::renameWritesOnlyInfo()
{
    const QString path = fixture::makeCatalog(m_work, u"folder"_s, u"Старое"_s);
    const QString db = path + u"Data/database.edb"_s;
    // Taken before the rename, so that the later comparison shows this document was left alone.
    const QString table = fixture::readDocument(db, u"table.xml"_s);
    QVERIFY(workspace::renameCatalog(path, u"Новое имя"_s));
    QCOMPARE(workspace::readDisplayName(db), u"Новое имя"_s);
    QCOMPARE(fixture::readDocument(db, u"table.xml"_s), table);
    // The rename changes the display name inside the database. The folder stays where it was.
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(fixture::readDocument(db, u"info.xml"_s)
                .startsWith(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>"_s));
}

// Three failures at growing depth: no folder, a database whose info document does not parse, and a
// file that is no database. The last step ruins the file, so the check of the stored text has to
// come before it.
void TestWorkspace::renameFailures()
{
    QVERIFY(!workspace::renameCatalog(m_dir->path() + u"/none/"_s, u"x"_s));
    const QString path = fixture::makeCatalog(m_work, u"bad"_s, u"Имя"_s);
    const QString db = path + u"Data/database.edb"_s;
    fixture::writeDocument(db, u"info.xml"_s, u"<Info><Name>"_s);
    QVERIFY(!workspace::renameCatalog(path, u"x"_s));
    QCOMPARE(fixture::readDocument(db, u"info.xml"_s), u"<Info><Name>"_s); // left as it was
    fixture::spoil(db);
    QVERIFY(!workspace::renameCatalog(path, u"x"_s));
}

void TestWorkspace::treeIdsAndOpening()
{
    const QString p1 = fixture::makeCatalog(m_work, u"1"_s, u"Один"_s);
    const QString p2 = fixture::makeCatalog(m_work, u"2"_s, u"Два"_s);
    const QString p3 = fixture::makeCatalog(m_work, u"3"_s, u"Три"_s);
    CatalogTree tree;
    // Watches the model from here on and reports broken model rules as test failures. It is
    // declared after the tree and therefore destroyed before it.
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ScriptedMessages messages;
    QVERIFY(tree.rebuild(m_work, messages));
    QCOMPARE(tree.rowCount(), 3);
    QVERIFY(tree.treeScrollOpens());
    for (int row = 0; row < 3; ++row) {
        const QModelIndex i = tree.index(row);
        // IDs run from 1 in row order, so row 0 has ID 1.
        QCOMPARE(tree.data(i, CatalogTree::IdRole).toInt(), row + 1);
        QCOMPARE(tree.data(i, Qt::DecorationRole).value<QImage>().size(), QSize(24, 24));
    }
    QCOMPARE(tree.data(tree.index(1), Qt::DisplayRole).toString(), u"Два"_s);
    QCOMPARE(tree.data(tree.index(2), CatalogTree::PathRole).toString(), p3);
    QCOMPARE(tree.headerData(0, Qt::Horizontal).toString(), u"Название"_s);

    QSignalSpy opened(&tree, &CatalogTree::openRequested);
    QVERIFY(tree.openByPath(p2));
    // Opening by row change is switched on at this point, and openByPath() also moves the current
    // row. Together they must still give one signal, not two.
    QCOMPARE(opened.size(), 1);
    // The signal carries the whole entry, so a receiver need not ask the tree for it.
    QCOMPARE(opened.last().at(0).value<CatalogEntry>().path, p2);
    QCOMPARE(tree.currentRow(), 1);
    // The same row again is still opened (once).
    QVERIFY(tree.openByPath(QDir::toNativeSeparators(p2)));
    QCOMPARE(opened.size(), 2);
    // A path no row has opens the first catalog.
    QVERIFY(tree.openByPath(m_work + u"gone/"_s));
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened.last().at(0).value<CatalogEntry>().path, p1);
    QVERIFY(tree.openById(u"3"_s));
    QCOMPARE(opened.last().at(0).value<CatalogEntry>().name, u"Три"_s);
    QCOMPARE(opened.size(), 4);
    // Unlike a path, an unknown ID has no fallback. Both calls return false, and the signal count
    // below stays at 4.
    QVERIFY(!tree.openById(u"4"_s));
    QVERIFY(!tree.openById(u"x"_s));
    QCOMPARE(opened.size(), 4);
}

void TestWorkspace::treeScrollOpens()
{
    fixture::makeCatalog(m_work, u"1"_s, u"Один"_s);
    fixture::makeCatalog(m_work, u"2"_s, u"Два"_s);
    CatalogTree tree;
    ScriptedMessages messages;
    // Attached before rebuild(), so signals sent while the list is being filled would be counted.
    QSignalSpy opened(&tree, &CatalogTree::openRequested);
    QVERIFY(tree.rebuild(m_work, messages));
    QCOMPARE(opened.size(), 0); // listing opens nothing
    tree.setCurrentRow(1);
    QCOMPARE(opened.size(), 1);
    // With the switch off the current row still moves, but no request goes out.
    tree.setTreeScrollOpens(false);
    tree.setCurrentRow(0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(tree.currentRow(), 0);
    // Switched on again so that the silence of the next call is due to returnToCatalog() and not
    // to the setting. The last check makes sure that the setting is still on afterwards.
    tree.setTreeScrollOpens(true);
    tree.returnToCatalog(u"2"_s); // a walk back to the open catalog opens nothing
    QCOMPARE(tree.currentRow(), 1);
    QCOMPARE(opened.size(), 1);
    QVERIFY(tree.treeScrollOpens());
}

void TestWorkspace::barSelection()
{
    fixture::makeCatalog(m_work, u"1"_s, u"Ткани"_s);
    fixture::makeCatalog(m_work, u"2"_s, u"Мебель"_s);
    // The same name as the first catalog except for case, so a search by name cannot tell the two
    // apart.
    fixture::makeCatalog(m_work, u"3"_s, u"ТКАНИ"_s);
    CatalogTree tree;
    ScriptedMessages messages;
    QVERIFY(tree.rebuild(m_work, messages));
    // Two catalogs of one name: the combo box marks the first, whichever is open.
    CatalogTree::BarSelection s = tree.barSelection(u"ткани"_s, u"3"_s);
    QCOMPARE(s.items, (QStringList{u"Ткани"_s, u"Мебель"_s, u"ТКАНИ"_s}));
    QCOMPARE(s.comboIndex, 0);
    // The combo box goes by name and the tree by ID. "ткани" matches row 0 first, while ID "3"
    // leads to row 2.
    QCOMPARE(s.treeRow, 2);
    s = tree.barSelection(u"Старое имя"_s, u"2"_s); // renamed open catalog: nothing marked
    QCOMPARE(s.comboIndex, -1);
    QCOMPARE(s.treeRow, 1);
    // With no catalog open both positions are -1, which means no selection.
    s = tree.barSelection(QString(), QString());
    QCOMPARE(s.comboIndex, -1);
    QCOMPARE(s.treeRow, -1);
}

void TestWorkspace::pickFromCombo()
{
    fixture::makeCatalog(m_work, u"1"_s, u"Один"_s);
    fixture::makeCatalog(m_work, u"2"_s, u"Два"_s);
    CatalogTree tree;
    ScriptedMessages messages;
    QVERIFY(tree.rebuild(m_work, messages));
    QSignalSpy opened(&tree, &CatalogTree::openRequested);
    // The second argument is the ID of the open catalog. Index 0 has ID 1, so this pick would
    // reopen what is already open and is refused without a signal.
    QVERIFY(!tree.pickFromCombo(0, u"1"_s));  // the open one
    QVERIFY(!tree.pickFromCombo(-1, u"1"_s)); // nothing selected
    QCOMPARE(opened.size(), 0);
    QVERIFY(tree.pickFromCombo(1, u"1"_s));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.last().at(0).value<CatalogEntry>().id, 2);
}

void TestWorkspace::renameThroughTree()
{
    const QString p1 = fixture::makeCatalog(m_work, u"1"_s, u"Один"_s);
    fixture::makeCatalog(m_work, u"2"_s, u"Два"_s);
    CatalogTree tree;
    ScriptedMessages messages;
    QVERIFY(tree.rebuild(m_work, messages));
    QSignalSpy opened(&tree, &CatalogTree::openRequested);
    QVERIFY(tree.renameAt(0, u"Первый"_s, messages));
    // Read without another rebuild, so renameAt() has to update the list in memory as well as the
    // database.
    QCOMPARE(tree.barSelection(QString(), QString()).items, (QStringList{u"Первый"_s, u"Два"_s}));
    QCOMPARE(tree.entries().first().path, p1); // the folder keeps its name
    // There are two rows, so row 5 does not exist and the call must return false.
    QVERIFY(!tree.renameAt(5, u"x"_s, messages));
    // A rename sends no request to open, even for the row that was changed.
    QCOMPARE(opened.size(), 0);
}

void TestWorkspace::missingWorkspaceKeepsList()
{
    fixture::makeCatalog(m_work, u"1"_s, u"Один"_s);
    CatalogTree tree;
    ScriptedMessages messages;
    QVERIFY(tree.rebuild(m_work, messages));
    // A failed rebuild returns false and keeps both the earlier list and the earlier folder, so
    // the user still has the catalogs found before.
    QVERIFY(!tree.rebuild(m_dir->path() + u"/gone"_s, messages));
    QCOMPARE(tree.count(), 1);
    QCOMPARE(tree.workDir(), m_work);
    QCOMPARE(messages.shown().size(), 1);
}

void TestWorkspace::uniqueFolders()
{
    const QString a = catalogfolder::makeUniqueFolder(m_work);
    // The second call runs with the first folder already in place and must choose another name.
    const QString b = catalogfolder::makeUniqueFolder(m_work);
    QVERIFY(!a.isEmpty());
    QVERIFY(a != b);
    // One to four upper-case hexadecimal digits after the prefix, as in "bf_3A7". Lower-case
    // letters would not match.
    static const QRegularExpression form(u"^bf_[0-9A-F]{1,4}$"_s);
    QVERIFY2(form.match(QDir(a).dirName()).hasMatch(), qPrintable(a));
    QVERIFY(form.match(QDir(b).dirName()).hasMatch());
    QVERIFY(a.endsWith(u'/'));
    // The folder is created by the call, not merely named, so a caller can write into it at once.
    QVERIFY(QFileInfo(a).isDir());
}

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
