// The main window state: the title rule and the command-line argument rule.

#include "core/mainstate.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks two plain rules without opening a window: how the caption is put together and which
// command-line argument counts as an archive. titleRule fills a MainWindowState from a data row
// and compares the whole caption, blanks included, while titleParts calls the form that takes the
// names directly. The last test fixes the values a new state starts with. The tests share nothing,
// so their order does not matter.
class TestMainState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleRule_data()
    {
        QTest::addColumn<QString>("catalogPath");
        QTest::addColumn<QString>("catalogName");
        QTest::addColumn<QString>("viewFile");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<QString>("title");
        QTest::newRow("no catalog yet")
            << QString() << QString() << QString() << QString() << u"Quorbeline Vellumix"_s;
        // Without a view the caption ends in one blank; with a view, four blanks stand before its
        // label. The caption without any catalog has no blank at the end.
        QTest::newRow("catalog, no view")
            << u"/w/a/"_s << u"Ткани"_s << QString() << QString() << u"[Ткани] - Quorbeline Vellumix "_s;
        QTest::newRow("catalog and view")
            << u"/w/a/"_s << u"Ткани"_s << u"/w/a/Layouts/frm1.ini"_s << u"Основной"_s
            << u"[Ткани] - Quorbeline Vellumix    Вид: Основной"_s;
        // The name of a view that is no longer applied does not stay in the title.
        QTest::newRow("view name without view file")
            << u"/w/a/"_s << u"Ткани"_s << QString() << u"Старый"_s << u"[Ткани] - Quorbeline Vellumix "_s;
        // A refused password leaves the catalog's name in the caption.
        QTest::newRow("name only") << QString() << u"Закрытый"_s << QString() << QString()
                                   << u"[Закрытый] - Quorbeline Vellumix "_s;
        // Either a path or a name is enough for the bracketed form. Here only the path is set, so
        // the brackets stay empty.
        QTest::newRow("empty name of an open catalog")
            << u"/w/a/"_s << QString() << QString() << QString() << u"[] - Quorbeline Vellumix "_s;
    }

    void titleRule()
    {
        QFETCH(QString, catalogPath);
        QFETCH(QString, catalogName);
        QFETCH(QString, viewFile);
        QFETCH(QString, viewName);
        QFETCH(QString, title);
        MainWindowState state;
        state.CatalogPath = catalogPath;
        state.CatalogName = catalogName;
        state.ViewFile = viewFile;
        state.ViewName = viewName;
        QCOMPARE(mainWindowTitle(state), title);
    }

    void titleParts()
    {
        QCOMPARE(mainWindowTitle(u"A"_s), u"[A] - Quorbeline Vellumix "_s);
        QCOMPARE(mainWindowTitle(u"A"_s, u"B"_s), u"[A] - Quorbeline Vellumix    Вид: B"_s);
    }

    void archiveArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("archive");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{u"/home/u/Ткани.vlx"_s} << u"/home/u/Ткани.vlx"_s;
        // An argument counts only when it stands alone. With two, neither is taken, not even the
        // first.
        QTest::newRow("two are ignored") << QStringList{u"a.vlx"_s, u"b.vlx"_s} << QString();
        QTest::newRow("three are ignored") << QStringList{u"a.vlx"_s, u"b"_s, u"c"_s} << QString();
    }

    void archiveArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, archive);
        // The qualifier is needed: inside this class the plain name finds the test slot, which
        // hides the function.
        QCOMPARE(vellumix::archiveArgument(arguments), archive);
    }

    void freshState()
    {
        const MainWindowState state;
        QVERIFY(!state.hasCatalog());
        QVERIFY(!state.LoadingCatalog);
        QVERIFY(!state.ProtectedUnlocked);
        QVERIFY(state.ComboValueLists.isEmpty());
        QVERIFY(state.ComboImageLists.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMainState)
#include "tst_mainstate.moc"
