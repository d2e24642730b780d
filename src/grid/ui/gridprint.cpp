// Print preview and the report settings dialog.
#include "gridprint.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace vellumix {

// Sends a grid report to a printer or an interactive preview. print() builds a GridReport for a
// single run, and preview() calls it on each paint request, so paper and screen share one path.
// The caller's ReportSettings ties the steps together: editSettings() changes its texts on OK, the
// next paint reads them, and preview() stores the final page orientation there.
int GridPrint::print(QPrinter *printer, const GridWalkInput &input, const ReportSettings &settings)
{
    GridReport report(input, settings);
    return report.print(printer);
}

bool GridPrint::editSettings(QWidget *parent, ReportSettings &settings)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(u"Заголовок и колонтитулы"_s);
    auto *form = new QFormLayout(&dlg);
    auto line = [&](const QString &label, const QString &text) {
        auto *e = new QLineEdit(text, &dlg);
        form->addRow(label, e);
        return e;
    };
    QLineEdit *title = line(u"Заголовок отчёта:"_s, settings.title);
    QLineEdit *hl = line(u"Верхний колонтитул слева:"_s, settings.headerLeft);
    QLineEdit *hc = line(u"… по центру:"_s, settings.headerCenter);
    QLineEdit *hr = line(u"… справа:"_s, settings.headerRight);
    QLineEdit *fl = line(u"Нижний колонтитул слева:"_s, settings.footerLeft);
    QLineEdit *fc = line(u"… по центру:"_s, settings.footerCenter);
    QLineEdit *fr = line(u"… справа:"_s, settings.footerRight);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(u"ОК"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    // The fields are copied back only after OK, so cancelling leaves the caller's settings
    // untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    settings.title = title->text();
    settings.headerLeft = hl->text();
    settings.headerCenter = hc->text();
    settings.headerRight = hr->text();
    settings.footerLeft = fl->text();
    settings.footerCenter = fc->text();
    settings.footerRight = fr->text();
    return true;
}

void GridPrint::preview(QWidget *parent, const GridWalkInput &input, ReportSettings &settings)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(settings.orientation);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(u"Предварительный просмотр"_s);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        // The page can be turned inside the preview, so each paint takes the orientation from the
        // printer it is given. Working on a copy leaves the caller's settings alone until the
        // dialog closes.
        ReportSettings s = settings;
        s.orientation = p->pageLayout().orientation();
        print(p, input, s);
    });
    // The toolbar is looked up among the dialog's children; if none is found, the preview opens
    // without the extra action.
    if (auto *bar = dlg.findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(u"Колонтитулы..."_s, &dlg, [&] {
            if (editSettings(&dlg, settings)) {
                // Updating the preview requests a new paint, whose handler reads the edited texts
                // through the captured reference.
                if (auto *w = dlg.findChild<QPrintPreviewWidget *>())
                    w->updatePreview();
            }
        });
    }
    dlg.exec();
    // Runs however the dialog was closed, so a turned page is remembered.
    settings.orientation = printer.pageLayout().orientation();
}

} // namespace vellumix
