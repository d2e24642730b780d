// The "Wizard" and picture cell painters.

#include "schema/cellpainters.h"

#include "grid/griddatasource.h"
#include "schema/columntype.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace vellumix::cellpainters {

// Builds the callbacks that paint guide and picture cells; each factory moves its image or locator
// into the lambda it returns. A callback answers true when it has painted the cell and false to
// leave it to the default drawing. The picture callback gets its file from the locator and its
// position from centredOffset().
CellPainter wizardPainter(QImage orderPicture)
{
    return [picture = std::move(orderPicture)](const CellPaintContext &ctx) {
        if (!ctx.painter)
            return false;
        ctx.painter->fillRect(ctx.rect, Qt::white);
        // Without a value or a picture the cell stays plain white, and the result is still true,
        // so the value's text is not drawn.
        if (ctx.value.isValid() && !ctx.value.toString().isEmpty() && !picture.isNull()) {
            ctx.painter->save();
            ctx.painter->setClipRect(ctx.rect);
            ctx.painter->drawImage(ctx.rect.topLeft(), picture);
            ctx.painter->restore();
        }
        return true;
    };
}

QImage defaultOrderPicture()
{
    // A small order form: a sheet with lines and a green tick.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x60, 0x70), 1));
    p.setBrush(QColor(0xFF, 0xFB, 0xE8));
    // Half coordinates put the one-pixel pen exactly on a pixel row or column, which keeps the
    // edges sharp under antialiasing.
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(0x8A, 0x96, 0xA8), 1));
    for (int y = 4; y <= 10; y += 3)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(10.5, y + 0.5));
    QPainterPath tick;
    tick.moveTo(7.5, 11);
    tick.lineTo(10, 13.5);
    tick.lineTo(15, 7.5);
    p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath() would otherwise fill the open tick with the sheet's colour.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return img;
}

int centredOffset(int cell, int picture)
{
    const int free = cell - qMin(picture, cell);
    int half = free / 2;
    // A free room of 5 gives 2.5 and stays at 2; 7 gives 3.5, where the odd 3 moves up to 4.
    if (free % 2 != 0 && half % 2 != 0) // x.5 goes to the even neighbour
        ++half;
    return half;
}

CellPainter imagePainter(ThumbnailLocator locate)
{
    return [locate = std::move(locate)](const CellPaintContext &ctx) {
        if (!ctx.painter || !ctx.column || !locate)
            return false;
        const QString field = ctx.column->fieldName();
        if (!isImageFieldName(field))
            return false;
        QString key = ctx.value.isValid() ? ctx.value.toString() : QString();
        // An empty cell falls back to the record's ID as image key.
        if (key.isEmpty() && ctx.source)
            key = ctx.source->rowId(ctx.row).toString();
        if (key.isEmpty())
            return false;
        const QString file = locate(field, key);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return false;
        // Read anew on every paint: a thumbnail written by any command shows at the next repaint.
        const QImage picture(file);
        // A file that cannot be decoded gives a null image. All refusals come before the first
        // fill, so the default drawing finds the cell untouched.
        if (picture.isNull())
            return false;
        const QRect r = ctx.rect;
        ctx.painter->fillRect(r, Qt::white);
        ctx.painter->save();
        // Keeps a picture larger than the cell out of its neighbours; restore() lifts the clip
        // again.
        ctx.painter->setClipRect(r);
        ctx.painter->drawImage(QPoint(r.left() + centredOffset(r.width(), picture.width()),
                                      r.top() + centredOffset(r.height(), picture.height())),
                               picture);
        ctx.painter->restore();
        return true;
    };
}

} // namespace vellumix::cellpainters
