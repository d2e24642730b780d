// grid-demo: a catalog-like table with bands, a grouping and expanded detail rows, to see the
// grid as a user does. "--rows N" sets the number of master rows; "--shot FILE" saves a
// screenshot of the window and exits; "--sheet NAME" applies a style sheet, "--filter TEXT" a filter,
// "--notes" shows a second band row; "--pdf FILE" prints the grid to a PDF file and exits.
#include "grid/memorygridsource.h"
#include "grid/ui/gridcontrol.h"
#include "grid/ui/gridprint.h"

#include <QApplication>
#include <QDate>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

QImage dot(const QColor &c)
{
    QImage img(12, 12, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(c.darker(130));
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int rowsWanted = 60;
    QString shot;
    QString style;
    QString filter;
    QString pdf;
    bool notes = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--rows"_s)
            rowsWanted = args[i + 1].toInt();
        if (args[i] == u"--shot"_s)
            shot = args[i + 1];
        if (args[i] == u"--sheet"_s)
            style = args[i + 1];
        if (args[i] == u"--filter"_s)
            filter = args[i + 1];
        if (args[i] == u"--pdf"_s)
            pdf = args[i + 1];
    }
    notes = args.contains(u"--notes"_s);

    const QStringList fields{u"ID"_s,   u"Name"_s,    u"Category"_s, u"Supplier"_s, u"Price"_s,
                             u"Cost"_s, u"Arrived"_s, u"InStock"_s,  u"Status"_s,   u"Notes"_s};
    MemoryGridSource master(fields);
    MemoryDetailProvider details({u"ID"_s, u"CurrentID"_s, u"Item"_s, u"Color"_s, u"Qty"_s, u"Price"_s});
    const QStringList names{u"Ваза напольная"_s, u"Светильник"_s, u"Ковёр шерстяной"_s, u"Кресло"_s,
                            u"Зеркало"_s,        u"Комод"_s,      u"Штора льняная"_s,   u"Стол обеденный"_s};
    const QStringList categories{u"Декор"_s, u"Мебель"_s, u"Текстиль"_s, u"Свет"_s};
    const QStringList suppliers{u"Альфа"_s, u"Северный двор"_s, u"Мастерская Н"_s};
    const QStringList colors{u"белый"_s, u"графит"_s, u"олива"_s, u"песок"_s};
    QRandomGenerator rng(7);
    std::vector<QVariantList> rows;
    int detailId = 1;
    for (int i = 1; i <= rowsWanted; ++i) {
        const double price = 500 + rng.bounded(150000) / 10.0;
        rows.push_back(QVariantList{i, QString(names[i % names.size()] + u' ' + QString::number(100 + i)),
                                    categories[i % categories.size()], suppliers[i % suppliers.size()], price,
                                    price * 0.62, QDate(2024, 1, 1).addDays(int(rng.bounded(300))),
                                    i % 3 != 0, i % 3,
                                    i % 4 == 0 ? u"Под заказ, срок поставки две недели"_s : QString()});
        const int n = int(rng.bounded(4));
        for (int k = 0; k < n; ++k)
            details.table(i).appendRow(QVariantList{
                detailId++, i, QString(u"Позиция "_s + QString::number(k + 1)),
                colors[(i + k) % colors.size()], 1 + int(rng.bounded(9)), 100 + rng.bounded(5000) / 10.0});
    }
    master.setRows(std::move(rows));

    QMainWindow window;
    window.setWindowTitle(u"Vellumix — таблица"_s);
    auto *grid = new GridControl(&window);
    window.setCentralWidget(grid);
    BandedView *v = grid->masterView();
    v->beginUpdate();
    const int prices = v->addBand(u"Цены"_s);
    const int supply = v->addBand(u"Поставка"_s);
    auto add = [&](const QString &field, const QString &caption, int width) {
        GridColumn *c = v->addColumn(u"tblCurrent_"_s + field, field);
        c->setCaption(caption);
        c->setWidth(width);
        return c;
    };
    add(u"ID"_s, u"№"_s, 44)->setAlignment(Qt::AlignRight);
    add(u"Name"_s, u"Наименование"_s, 190)->setKind(GridEditorKind::ButtonText);
    GridColumn *category = add(u"Category"_s, u"Раздел"_s, 90);
    GridColumn *status = add(u"Status"_s, u"Статус"_s, 110);
    status->setKind(GridEditorKind::ImageCombo);
    status->setImages(
        {dot(QColor(0x3C, 0xA5, 0x5C)), dot(QColor(0xE0, 0xA1, 0x2B)), dot(QColor(0xC8, 0x4B, 0x4B))});
    status->setComboItems({{0, u"В наличии"_s, 0}, {1, u"Ожидается"_s, 1}, {2, u"Снят"_s, 2}});
    GridColumn *price = add(u"Price"_s, u"Цена"_s, 96);
    price->setKind(GridEditorKind::Currency);
    price->setDisplayFormat(u",0.00;-,0.00"_s);
    price->setAlignment(Qt::AlignRight);
    GridColumn *cost = add(u"Cost"_s, u"Себестоимость"_s, 110);
    cost->setKind(GridEditorKind::Currency);
    cost->setDisplayFormat(u",0.00;-,0.00"_s);
    cost->setAlignment(Qt::AlignRight);
    v->moveColumn(price, prices, 0, 0);
    v->moveColumn(cost, prices, 0, 1);
    GridColumn *supplier = add(u"Supplier"_s, u"Поставщик"_s, 120);
    GridColumn *arrived = add(u"Arrived"_s, u"Поступление"_s, 96);
    arrived->setKind(GridEditorKind::Date);
    GridColumn *stock = add(u"InStock"_s, u"Склад"_s, 52);
    stock->setKind(GridEditorKind::CheckBox);
    stock->setAlignment(Qt::AlignCenter);
    v->moveColumn(supplier, supply, 0, 0);
    v->moveColumn(arrived, supply, 0, 1);
    v->moveColumn(stock, supply, 0, 2);
    GridColumn *noteColumn = add(u"Notes"_s, u"Примечание"_s, 200);
    noteColumn->setVisible(notes);
    if (notes)
        v->moveColumn(noteColumn, supply, 1, 0); // a second band row under the supply columns
    for (const GridStyleSheet &sheet : GridStyleSheet::predefined()) {
        if (sheet.caption() == style) {
            v->setStyleSheet(sheet);
            grid->detailView()->setStyleSheet(sheet);
        }
    }
    if (!filter.isEmpty()) {
        if (auto f = GridFilter::fromText(filter))
            v->setFilter(*f);
    }
    v->setGroupSummaries({GridSummaryItem{u"tblCurrent_ID"_s, SummaryKind::Count, u"Всего 0"_s}});
    v->setFooterSummaries({GridSummaryItem{u"tblCurrent_ID"_s, SummaryKind::Count, u"0"_s},
                           GridSummaryItem{u"tblCurrent_Price"_s, SummaryKind::Sum, u",0.00"_s}});
    GridViewOptions o = v->options();
    o.footer = true;
    v->setOptions(o);
    v->groupBy(category);
    v->endUpdate();

    BandedView *d = grid->detailView();
    auto addD = [&](const QString &field, const QString &caption, int width) {
        GridColumn *c = d->addColumn(u"tblDetails_"_s + field, field);
        c->setCaption(caption);
        c->setWidth(width);
        return c;
    };
    addD(u"Item"_s, u"Позиция"_s, 150);
    addD(u"Color"_s, u"Цвет"_s, 90);
    addD(u"Qty"_s, u"Кол-во"_s, 70)->setAlignment(Qt::AlignRight);
    GridColumn *dprice = addD(u"Price"_s, u"Цена"_s, 90);
    dprice->setKind(GridEditorKind::Currency);
    dprice->setDisplayFormat(u",0.00;-,0.00"_s);
    dprice->setAlignment(Qt::AlignRight);
    GridViewOptions dopt = d->options();
    dopt.groupByBox = false;
    dopt.bandHeaders = false;
    d->setOptions(dopt);

    grid->setGridLocale(QLocale(QLocale::Russian));
    grid->setDataSource(&master);
    grid->setDetailProvider(&details);
    // Expand the first two records that have details.
    int expanded = 0;
    for (int r : grid->rows(grid->masterRef())->order()) {
        if (details.table(master.rowId(r)).rowCount() > 1 && expanded < 2) {
            grid->setExpanded(r, true);
            ++expanded;
        }
    }
    window.resize(1180, 720);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    const std::vector<int> &order = grid->rows(grid->masterRef())->order();
    if (order.size() > 3) {
        grid->setFocusedColumn(v->column(u"tblCurrent_Name"_s));
        grid->setFocusedRow(grid->masterRef(), order[2]);
        grid->selectRows(grid->masterRef(), {order[2], order[3]});
    }
    if (!pdf.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ReportSettings settings;
        settings.headerLeft = u"Vellumix"_s;
        settings.headerRight = u"[Date]"_s;
        settings.footerCenter = u"Страница [Page] из [Pages]"_s;
        return GridPrint::print(&printer, grid->walkInput(), settings) > 0 ? 0 : 1;
    }
    if (!shot.isEmpty()) {
        QTimer::singleShot(400, &window, [&] {
            window.grab().save(shot);
            app.quit();
        });
    }
    return app.exec();
}
