#pragma once
// The printed grid: the title on the first page, page header and footer texts in three parts
// (left, centre, right), column captions repeated on every page, then the lines of the export
// walk (groups, rows, detail tables). It paints into any paged device (a printer, a PDF
// writer), so the preview and the tests draw the same pages. The settings travel as key/value
// text so a print template can keep them.

#include "gridwalk.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace vellumix {

struct ReportSettings
{
    QString title = QStringLiteral("Новый отчет");
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
    QMarginsF margins{15, 15, 15, 15}; // millimetres
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool fitToWidth = true;
    bool gridLines = true;

    // Placeholders in header and footer texts: [Page], [Pages], [Date], [Time].
    QString expand(const QString &text, int page, int pages) const;
    // Replaces every "[" + name + "]" in the six header and footer parts.
    void replacePlaceholders(const QList<QPair<QString, QString>> &values);

    QString toText() const;
    static ReportSettings fromText(const QString &text);
    bool operator==(const ReportSettings &o) const = default;
};

class GridReport final
{
public:
    GridReport(GridWalkInput input, ReportSettings settings);

    // Paints every page; returns the number of pages (0 when the device cannot be painted).
    int print(QPagedPaintDevice *device);
    int pageCount() const { return m_pages; }

private:
    GridWalkInput m_input;
    ReportSettings m_settings;
    int m_pages = 0;
};

} // namespace vellumix
