// The printed report: pagination over many rows, header/footer placeholders and settings text.
#include "gridtables.h"

#include "grid/gridreport.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

class TestGridReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsRoundTrip();
    void placeholders();
    void printsPagesToPdf();
    void emptyGridPrintsOnePage();
};

void TestGridReport::settingsRoundTrip()
{
    ReportSettings s;
    // The line break and non-Latin letters in the title, and the fractional margin below, check
    // that the text form loses nothing.
    s.title = u"Каталог\nвторая строка"_s;
    s.headerLeft = u"Клиент: [Клиент]"_s;
    s.footerRight = u"[Page] / [Pages]"_s;
    s.margins = QMarginsF(10, 12.5, 10, 20);
    s.orientation = QPageLayout::Landscape;
    s.fitToWidth = false;
    QCOMPARE(ReportSettings::fromText(s.toText()), s);
    // Empty text, as when nothing has been stored, must give the default settings.
    QCOMPARE(ReportSettings::fromText(QString()), ReportSettings());
}

void TestGridReport::placeholders()
{
    ReportSettings s;
    s.headerLeft = u"Клиент: [Клиент]"_s;
    s.footerCenter = u"[Клиент] [Клиент]"_s;
    // Names are passed without their brackets. The settings are changed in place, and repeated
    // occurrences in one field are all replaced.
    s.replacePlaceholders({{u"Клиент"_s, u"Иванов"_s}});
    QCOMPARE(s.headerLeft, u"Клиент: Иванов"_s);
    QCOMPARE(s.footerCenter, u"Иванов Иванов"_s);
    // Page and Pages are filled in separately, with the page number and total passed for each
    // call.
    QCOMPARE(s.expand(u"Стр. [Page] из [Pages]"_s, 2, 5), u"Стр. 2 из 5"_s);
}

void TestGridReport::printsPagesToPdf()
{
    QString text = u"ID:i|Name|Price:f\n"_s;
    for (int i = 1; i <= 300; ++i)
        text += QString::number(i) + u"|item " + QString::number(i) + u'|' + QString::number(i * 1.5) + u'\n';
    auto source = test::table(text);
    auto view = test::viewFor(*source);
    GridWalkInput in;
    in.master = view.get();
    in.masterSource = source.get();
    ReportSettings s;
    s.footerCenter = u"[Page] / [Pages]"_s;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.pdf"_s);
    int pages = 0;
    {
        // The inner scope destroys the writer before the file is read, because the PDF is
        // completed only then.
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        GridReport report(in, s);
        pages = report.print(&pdf);
        QCOMPARE(report.pageCount(), pages);
    }
    // 300 lines of about 15 points on pages of about 760 points of rows.
    QVERIFY2(pages >= 5 && pages <= 8, qPrintable(QString::number(pages)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = f.readAll();
    QVERIFY(pdfBytes.startsWith("%PDF"));
    // The character after "/Page" is part of each search so that the "/Pages" tree node is not
    // counted.
    QCOMPARE(pdfBytes.count("/Type /Page\n") + pdfBytes.count("/Type /Page\r") +
                 pdfBytes.count("/Type /Page "),
             qsizetype(pages));
    // Landscape holds fewer rows per page.
    const QString path2 = dir.filePath(u"l.pdf"_s);
    QPdfWriter pdf2(path2);
    s.orientation = QPageLayout::Landscape;
    GridReport landscape(in, s);
    // The test never turns this writer itself, so the orientation can come only from the report
    // settings.
    QVERIFY(landscape.print(&pdf2) > pages);
}

void TestGridReport::emptyGridPrintsOnePage()
{
    auto source = test::table(u"ID:i|Name"_s);
    auto view = test::viewFor(*source);
    GridWalkInput in;
    in.master = view.get();
    in.masterSource = source.get();
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(u"e.pdf"_s));
    GridReport report(in, ReportSettings());
    // Without rows there is still one page, not an empty document.
    QCOMPARE(report.print(&pdf), 1);
}

// Laying out text needs fonts, hence the application with GUI support.
QTEST_MAIN(TestGridReport)
#include "tst_gridreport.moc"
