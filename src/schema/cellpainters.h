#pragma once
// The custom-painted cells of the catalog grid: the "Wizard" column, which shows the order picture
// for a record that has a guide, and the picture columns, which show the record's thumbnail from
// the image store. Both paint with QPainter only, so they work on any paint device.

#include "grid/gridcolumn.h"

#include <QImage>
#include <QString>

#include <functional>

namespace vellumix::cellpainters {

// cxWizardDrawCell: the cell filled white; the picture at its top-left corner when the value is
// a non-empty text. The default drawing is always left out.
CellPainter wizardPainter(QImage orderPicture);
// The order picture the main window shows in "Wizard" cells (imgOrder), 16x16.
QImage defaultOrderPicture();

// Where the thumbnail of a cell lives: field name and image key in, the file (any letter case
// resolved) out; "" when there is none.
using ThumbnailLocator = std::function<QString(const QString &fieldName, const QString &imageKey)>;

// cxTableCustomDrawCell: for a column whose field name contains "TImage", the thumbnail of the
// cell's image key (the cell's text, or the record's "ID" when that is empty) is read from disk
// on every paint and drawn unscaled on white, centred when smaller than the cell and from its
// top-left corner, cut at the border, when larger. Without a thumbnail file the grid paints the
// cell its default way.
CellPainter imagePainter(ThumbnailLocator locate);

// The offset of a picture of `picture` pixels in a cell of `cell` pixels: half the free room,
// halves rounded to even; 0 when the picture is larger.
int centredOffset(int cell, int picture);

} // namespace vellumix::cellpainters
