#pragma once
// Printing the grid: straight to a printer (or a PDF file through QPrinter), or through Qt's
// print preview, where the title and the page header/footer texts can be edited.

#include "grid/gridreport.h"

class QPrinter;
class QWidget;

namespace vellumix {

class GridPrint final
{
public:
    // Returns the number of pages printed.
    static int print(QPrinter *printer, const GridWalkInput &input, const ReportSettings &settings);
    // Shows the preview modally; settings changed there are written back.
    static void preview(QWidget *parent, const GridWalkInput &input, ReportSettings &settings);
    // The small dialog for title and header/footer texts; false when cancelled.
    static bool editSettings(QWidget *parent, ReportSettings &settings);
};

} // namespace vellumix
