// Report pagination and painting in points (1/72 inch) on any paged device.
#include "gridreport.h"

#include "griddatasource.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vellumix {

// Prints a grid in three passes: the lines of the grid walk are copied into plain records, the
// records are split into page ranges, and each range is painted with its header, footer and
// repeated captions. The ranges must be complete before painting starts, because any header or
// footer text may show the page total. Settings travel as Key=value lines through toText and
// fromText. Placeholders are filled at two moments: replacePlaceholders changes the stored texts
// for good, while expand works on a copy for each page drawn.
QString ReportSettings::expand(const QString &text, int page, int pages) const
{
    QString t = text;
    // The closing bracket is part of the match, so this step leaves [Pages] alone.
    // "[Page]/[Pages]" on page 2 of 5 becomes "2/5".
    t.replace(u"[Page]"_s, QString::number(page), Qt::CaseInsensitive);
    t.replace(u"[Pages]"_s, QString::number(pages), Qt::CaseInsensitive);
    t.replace(u"[Date]"_s, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat),
              Qt::CaseInsensitive);
    t.replace(u"[Time]"_s, QLocale().toString(QTime::currentTime(), QLocale::ShortFormat),
              Qt::CaseInsensitive);
    return t;
}

// Names match with their exact letter case here, unlike in expand. Pairs are applied in list
// order, so a value that itself contains a later name in brackets is filled in as well. The title
// is not touched.
void ReportSettings::replacePlaceholders(const QList<QPair<QString, QString>> &values)
{
    for (QString *part :
         {&headerLeft, &headerCenter, &headerRight, &footerLeft, &footerCenter, &footerRight}) {
        for (const auto &kv : values)
            part->replace(u'[' + kv.first + u']', kv.second);
    }
}

namespace {

// The backslash is doubled before line breaks are replaced; the other way round, the backslash of
// each new \n would be doubled too. The argument is a copy, so the caller's text stays unchanged.
QString esc(QString s)
{
    return s.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s);
}

// Reads escapes in a single pass, because two replace calls would take the end of an escaped
// backslash plus a following n for a line break. Any other escaped character stands for itself,
// and a lone backslash at the end is kept.
QString unesc(const QString &s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            ++i;
            out += s[i] == u'n' ? QChar(u'\n') : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

QString ReportSettings::toText() const
{
    QStringList l;
    // QString::number writes a decimal point whatever the locale, so the commas in Margins can
    // only be separators. fromText reads the four numbers by position: left, top, right, bottom.
    l << u"Title="_s + esc(title) << u"HeaderLeft="_s + esc(headerLeft)
      << u"HeaderCenter="_s + esc(headerCenter) << u"HeaderRight="_s + esc(headerRight)
      << u"FooterLeft="_s + esc(footerLeft) << u"FooterCenter="_s + esc(footerCenter)
      << u"FooterRight="_s + esc(footerRight)
      << u"Margins="_s + QString::number(margins.left()) + u',' + QString::number(margins.top()) + u',' +
             QString::number(margins.right()) + u',' + QString::number(margins.bottom())
      << u"Orientation="_s + (orientation == QPageLayout::Landscape ? u"Landscape"_s : u"Portrait"_s)
      << u"FitToWidth="_s + (fitToWidth ? u"True"_s : u"False"_s)
      << u"GridLines="_s + (gridLines ? u"True"_s : u"False"_s);
    return l.join(u'\n') + u'\n';
}

ReportSettings ReportSettings::fromText(const QString &text)
{
    // Starts from the defaults, so a key missing from the text keeps its default, while a key with
    // an empty value clears a text part. Unknown keys are ignored. The two switches are on for
    // anything but "False".
    ReportSettings s;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Splits at the first '=', so a value may contain more of them.
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString k = line.left(eq).trimmed().toLower();
        const QString v = unesc(line.mid(eq + 1));
        if (k == u"title"_s)
            s.title = v;
        else if (k == u"headerleft"_s)
            s.headerLeft = v;
        else if (k == u"headercenter"_s)
            s.headerCenter = v;
        else if (k == u"headerright"_s)
            s.headerRight = v;
        else if (k == u"footerleft"_s)
            s.footerLeft = v;
        else if (k == u"footercenter"_s)
            s.footerCenter = v;
        else if (k == u"footerright"_s)
            s.footerRight = v;
        else if (k == u"orientation"_s)
            s.orientation = v.compare(u"Landscape"_s, Qt::CaseInsensitive) == 0 ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait;
        else if (k == u"fittowidth"_s)
            s.fitToWidth = v.compare(u"False"_s, Qt::CaseInsensitive) != 0;
        else if (k == u"gridlines"_s)
            s.gridLines = v.compare(u"False"_s, Qt::CaseInsensitive) != 0;
        else if (k == u"margins"_s) {
            // Anything but four parts leaves the default margins; a part that is not a number
            // reads as 0.
            const QStringList p = v.split(u',');
            if (p.size() == 4)
                s.margins = QMarginsF(p[0].toDouble(), p[1].toDouble(), p[2].toDouble(), p[3].toDouble());
        }
    }
    return s;
}

GridReport::GridReport(GridWalkInput input, ReportSettings settings)
    : m_input(std::move(input)), m_settings(std::move(settings))
{}

// Runs walk, pagination and painting in that order. The count is reset first, so pageCount() gives
// 0 after a call that could not paint.
int GridReport::print(QPagedPaintDevice *device)
{
    m_pages = 0;
    if (!device || !m_input.master || !m_input.masterSource)
        return 0;
    QPageLayout layout = device->pageLayout();
    // The unit is set before the margins because setMargins reads its numbers in the layout's
    // current unit. All of this comes before painter.begin, so the first page already has the
    // layout.
    layout.setOrientation(m_settings.orientation);
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(m_settings.margins);
    device->setPageLayout(layout);

    // Collect the lines once; detail tables are kept alive by re-asking the provider while
    // painting, so lines hold only what the walk gives: copy what we need now.
    struct PLine
    {
        GridLine::Kind kind;
        bool detail;
        int depth;
        QStringList cells;
        QList<Qt::Alignment> align;
        QList<double> widths;
        QString text;
        QList<QPair<QString, double>> bands; // band captions over the column captions
    };
    std::vector<PLine> lines;
    double widest = 0;
    // Called once for each grid line. Column widths and the texts to print are copied, so painting
    // needs neither the view nor the data source again.
    walkGrid(m_input, [&](const GridLine &l) {
        PLine p{l.kind, l.detail, l.depth, {}, {}, {}, {}, {}};
        const QList<GridColumn *> cols = l.view->columnsByPosition(true);
        double w = 0;
        for (const GridColumn *c : cols) {
            p.widths << c->width() * 0.75; // screen pixels at 96 dpi to points
            w += c->width() * 0.75;
            if (l.kind == GridLine::Kind::Row) {
                // A column without a matching field gets an invalid value, which prints as an
                // empty box in a check box column.
                const int f = l.source->fieldIndex(c->fieldName());
                const QVariant v = f >= 0 ? l.source->value(l.row, f) : QVariant();
                QString t = c->displayText(v, m_input.locale);
                if (c->kind() == GridEditorKind::CheckBox)
                    t = v.toBool() || v.toString() == u"-1"_s ||
                                v.toString().compare(u"True"_s, Qt::CaseInsensitive) == 0
                            ? u"☑"_s
                            : u"☐"_s;
                p.cells << t;
                p.align << (c->kind() == GridEditorKind::CheckBox ? Qt::AlignHCenter : c->alignment());
            } else {
                p.cells << c->caption();
                p.align << Qt::AlignHCenter;
            }
        }
        // Group rows are painted from this text; the column captions gathered above for them are
        // not drawn.
        if (l.kind == GridLine::Kind::Group)
            p.text = l.rows->groupText(l.group, m_input.locale);
        if ((l.kind == GridLine::Kind::Header || l.kind == GridLine::Kind::DetailHeader) &&
            l.view->options().bandHeaders && l.view->bandCount() > 1) {
            // Neighbouring columns of the same band share one caption cell. Widths 75, 75 and 60
            // in bands 0, 0 and 1 give two cells, 150 and 60 wide.
            for (int i = 0; i < cols.size(); ++i) {
                const double w = cols[i]->width() * 0.75;
                if (i > 0 && cols[i - 1]->bandIndex() == cols[i]->bandIndex())
                    p.bands.last().second += w;
                else
                    p.bands.append({l.view->band(cols[i]->bandIndex()).caption, w});
            }
        }
        // The indent of 12 points per level counts too, so a deep detail table can decide the
        // scale for the whole report.
        widest = qMax(widest, w + l.depth * 12.0);
        lines.push_back(std::move(p));
    });

    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const double dpi = device->logicalDpiX();
    // From here on one painter unit is one point: at 1200 dpi the factor is 16.67, and 72 units
    // cover 1200 device pixels, or one inch.
    painter.scale(dpi / 72.0, dpi / 72.0);
    // Moves the printable area to start at 0,0, so the code below uses just its width and height.
    const QRectF page = device->pageLayout()
                            .paintRect(QPageLayout::Point)
                            .translated(-device->pageLayout().paintRect(QPageLayout::Point).topLeft());
    const double scale = (m_settings.fitToWidth && widest > page.width()) ? page.width() / widest : 1.0;
    // The painter works in points (scaled by k); fonts are sized for the device, so their point
    // sizes are divided by k, and their device metrics are then lengths in points.
    const double k = dpi / 72.0;
    // At 1200 dpi a 9 point font is created with 0.54 points. Its metrics on the device are then
    // about 9 units, and the painter's scaling brings it back to 9 points on paper.
    auto sized = [&](double points, bool isBold) {
        QFont f(u"DejaVu Sans"_s);
        f.setPointSizeF(points / k);
        f.setBold(isBold);
        return f;
    };
    auto height = [&](const QFont &f) { return QFontMetricsF(f, device).height(); };
    auto elided = [&](const QFont &f, const QString &text, double width) {
        return QFontMetricsF(f, device).elidedText(text, Qt::ElideRight, width);
    };
    // Text shrinks with the columns but not below 4 points: scale 0.5 gives 4.5 and scale 0.25
    // gives 4. Longer texts are elided.
    const QFont base = sized(qMax(4.0, 9.0 * scale), false);
    const QFont bold = sized(qMax(4.0, 9.0 * scale), true);
    const QFont titleFont = sized(14, true);
    const QFont small = sized(8, false);
    const double lineH = height(base) + 4;
    const double smallH = height(small) + 2;
    const double headerZone = smallH * 1.5;
    const double footerZone = smallH * 1.5;
    const double titleH = m_settings.title.isEmpty() ? 0 : height(titleFont) + 8;

    // Captions with bands take two rows. Pagination and painting both use this height, so they
    // must keep agreeing on it.
    auto heightOf = [&](const PLine &p) { return p.bands.isEmpty() ? lineH : 2 * lineH; };
    // Pagination first, so [Pages] is known on every page.
    std::vector<std::pair<size_t, size_t>> pages;
    {
        const double masterHeaderH =
            (!lines.empty() && lines[0].kind == GridLine::Kind::Header) ? heightOf(lines[0]) : 0;
        size_t i = 0;
        bool first = true;
        // The test on first gives an empty grid one page, which still carries title, header and
        // footer.
        while (i < lines.size() || first) {
            double y = headerZone + (first ? titleH : 0) + masterHeaderH; // the master header repeats
            const double bottom = page.height() - footerZone;
            size_t start = i;
            // The height of the master header is already in y, so its line is stepped over without
            // being counted twice.
            if (i < lines.size() && lines[i].kind == GridLine::Kind::Header)
                ++i;
            // With a page height of 700, both zones 15, a caption row of 15 and rows of 15, y
            // starts at 30 and bottom is 685, so 43 rows fit.
            while (i < lines.size() && y + heightOf(lines[i]) <= bottom) {
                y += heightOf(lines[i]);
                ++i;
            }
            // A group row or a detail header does not end a page: it goes with its rows.
            while (i < lines.size() && i > start + 1 &&
                   (lines[i - 1].kind == GridLine::Kind::Group ||
                    lines[i - 1].kind == GridLine::Kind::DetailHeader))
                --i;
            // Without this step a line taller than the space left would never be taken and the
            // loop would not end.
            if (i == start && i < lines.size())
                ++i; // a page holds at least one line
            // The range is half open: the second index is the first line of the next page.
            pages.emplace_back(start, i);
            first = false;
        }
    }
    m_pages = int(pages.size());
    // The pointer stays valid because lines no longer grows after the walk.
    const PLine *masterHeader =
        (!lines.empty() && lines[0].kind == GridLine::Kind::Header) ? &lines[0] : nullptr;
    const QColor gridColor(0xB0, 0xB0, 0xB0);

    // Draws one row of cells at y, preceded by its band row if it is a header with bands. It
    // doesn't move the caller's y, which must advance by heightOf afterwards.
    auto drawCells = [&](const PLine &p, double y, bool header) {
        const double x0 = p.depth * 12.0 * scale;
        if (header && !p.bands.isEmpty()) {
            double bx = x0;
            for (const auto &band : p.bands) {
                const QRectF r(bx, y, band.second * scale, lineH);
                painter.fillRect(r, p.detail ? QColor(0xE4, 0xE4, 0xE4) : QColor(0xCF, 0xD9, 0xE6));
                painter.setPen(gridColor);
                painter.drawRect(r);
                painter.setPen(Qt::black);
                painter.setFont(bold);
                // The text width is 4 less than the cell, matching the 2 point inset on both
                // sides.
                painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                                 elided(bold, band.first, r.width() - 4));
                bx += band.second * scale;
            }
            y += lineH;
        }
        double x = x0;
        for (int c = 0; c < p.cells.size(); ++c) {
            const QRectF r(x, y, p.widths[c] * scale, lineH);
            if (header)
                painter.fillRect(r, p.detail ? QColor(0xEE, 0xEE, 0xEE) : QColor(0xDD, 0xE4, 0xEE));
            if (m_settings.gridLines || header) {
                painter.setPen(gridColor);
                painter.drawRect(r);
            }
            painter.setPen(Qt::black);
            painter.setFont(header ? bold : base);
            const QRectF tr = r.adjusted(2, 0, -2, 0);
            // Only the horizontal part of the column's alignment is used; cells are centred
            // vertically.
            painter.drawText(tr, int(p.align[c] & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                             elided(painter.font(), p.cells[c], tr.width()));
            x += p.widths[c] * scale;
        }
    };

    for (size_t pi = 0; pi < pages.size(); ++pi) {
        // painter.begin has already opened the first page, so a new one is asked for from the
        // second on.
        if (pi > 0)
            device->newPage();
        const int pageNo = int(pi) + 1;
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QRectF hdr(0, 0, page.width(), smallH);
        painter.drawText(hdr, Qt::AlignLeft | Qt::AlignVCenter,
                         m_settings.expand(m_settings.headerLeft, pageNo, m_pages));
        painter.drawText(hdr, Qt::AlignHCenter | Qt::AlignVCenter,
                         m_settings.expand(m_settings.headerCenter, pageNo, m_pages));
        painter.drawText(hdr, Qt::AlignRight | Qt::AlignVCenter,
                         m_settings.expand(m_settings.headerRight, pageNo, m_pages));
        // Sits on the bottom edge. The footer zone is 1.5 text lines high, which leaves half a
        // line free above it.
        const QRectF ftr(0, page.height() - smallH, page.width(), smallH);
        painter.drawText(ftr, Qt::AlignLeft | Qt::AlignVCenter,
                         m_settings.expand(m_settings.footerLeft, pageNo, m_pages));
        painter.drawText(ftr, Qt::AlignHCenter | Qt::AlignVCenter,
                         m_settings.expand(m_settings.footerCenter, pageNo, m_pages));
        painter.drawText(ftr, Qt::AlignRight | Qt::AlignVCenter,
                         m_settings.expand(m_settings.footerRight, pageNo, m_pages));
        double y = headerZone;
        // The title takes space on the first page only, as in the pagination.
        if (pi == 0 && titleH > 0) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(0, y, page.width(), titleH), Qt::AlignHCenter | Qt::AlignVCenter,
                             m_settings.title);
            y += titleH;
        }
        if (masterHeader) {
            drawCells(*masterHeader, y, true);
            y += heightOf(*masterHeader);
        }
        for (size_t i = pages[pi].first; i < pages[pi].second; ++i) {
            const PLine &p = lines[i];
            // Already painted above as the repeated header, so it is skipped without moving y.
            if (p.kind == GridLine::Kind::Header)
                continue;
            if (p.kind == GridLine::Kind::Group) {
                // A group row runs from its indent to the right edge of the page, however wide the
                // columns are.
                const QRectF r(p.depth * 12.0 * scale, y, page.width() - p.depth * 12.0 * scale, lineH);
                painter.fillRect(r, QColor(0xF2, 0xF2, 0xF2));
                painter.setPen(Qt::black);
                painter.setFont(bold);
                painter.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, p.text);
            } else {
                drawCells(p, y, p.kind == GridLine::Kind::DetailHeader);
            }
            y += heightOf(p);
        }
    }
    painter.end();
    return m_pages;
}

} // namespace vellumix
